#include "server/RequestLog.h"

#include <chrono>
#include <cstdio>

namespace refserver {

namespace {

// A request is routed, handled and logged on one worker thread.
struct RequestNote {
    std::chrono::steady_clock::time_point start;
    std::string refusal;
    std::string remark;
};

thread_local RequestNote currentRequest;

// The request target is the client's text, and an error's text may span lines: keep either from
// breaking the line.
std::string printable(const std::string& text) {
    std::string shown = text;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return shown;
}

}  // namespace

void logEveryRequest(httplib::Server& server, LogSink sink) {
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        currentRequest = RequestNote{std::chrono::steady_clock::now(), {}};
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger([sink = std::move(sink)](const httplib::Request& request, const httplib::Response& response) {
        // A request too malformed to be routed was never timed.
        char timing[32] = "-";
        if (currentRequest.start != std::chrono::steady_clock::time_point{}) {
            const auto elapsed = std::chrono::steady_clock::now() - currentRequest.start;
            std::snprintf(timing, sizeof timing, "%.1fms", std::chrono::duration<double, std::milli>(elapsed).count());
        }
        std::string line = request.method + " " + printable(request.target) + " " + std::to_string(response.status) +
                           " " + std::to_string(response.body.size()) + "B " + timing;
        if (!currentRequest.remark.empty()) {
            line += " " + printable(currentRequest.remark);
        }
        if (!currentRequest.refusal.empty()) {
            line += " refused: " + printable(currentRequest.refusal);
        }
        currentRequest = RequestNote{};
        sink(line);
    });
}

void noteRefusal(const std::string& reason) { currentRequest.refusal = reason; }

void noteRemark(const std::string& remark) { currentRequest.remark = remark; }

}  // namespace refserver
