/*
 * Runs one reference server for the whole test binary and lets tests count its requests and point
 * a configuration at it. shared() builds the instance once, starting the server thread on a
 * temporary data folder with a log callback that appends to a mutex-guarded list. requestLog
 * copies that list and requestsTo counts its lines by prefix. takeOverAddresses swaps the
 * configuration's upload origin for this server's base URL under the name localhost.
 */
#include "InProcessReferenceServer.h"

#include "UploadScreenHarness.h"
#include "config/ParameterTable.h"

namespace uploadscreen {

namespace {

// "http://host:port" of an address.
std::string originOf(const std::string& address) {
    const auto pathStart = address.find('/', address.find("//") + 2);
    return address.substr(0, pathStart);
}

}  // namespace

InProcessReferenceServer* InProcessReferenceServer::shared(std::string& error) {
    // Static, so every later call reports the reason from the one start attempt.
    static std::string startError;
    // The static initializer runs once, so the server starts at most once per process.
    static const std::unique_ptr<InProcessReferenceServer> instance = [] {
        std::unique_ptr<InProcessReferenceServer> server(new InProcessReferenceServer);
        refserver::ServerOptions options;
        options.dataDir = server->data_.path();
        options.templatesDir = VELORIN_SERVER_TEMPLATES;
        // The callback holds a raw pointer; the header's member order stops the server before the
        // log it writes into goes.
        options.log = [raw = server.get()](const std::string& line) { raw->log(line); };
        server->server_ = refserver::ServerThread::start(options, startError);
        // On failure the instance stays null for good, and each later call returns null with the
        // first error.
        return server->server_ ? std::move(server) : std::unique_ptr<InProcessReferenceServer>();
    }();
    error = startError;
    return instance.get();
}

void InProcessReferenceServer::log(const std::string& line) {
    const std::lock_guard lock(logMutex_);
    logLines_.push_back(line);
}

std::vector<std::string> InProcessReferenceServer::requestLog() const {
    const std::lock_guard lock(logMutex_);
    return logLines_;
}

std::size_t InProcessReferenceServer::requestsTo(const std::string& methodAndPath) const {
    std::size_t count = 0;
    // requestLog returns a copy taken under the lock, so the count runs without holding it.
    for (const std::string& line : requestLog()) {
        // rfind at position 0 is a prefix test; the added space keeps "POST /makeover/makeup" from
        // matching "POST /makeover/makeupX".
        count += line.rfind(methodAndPath + " ", 0) == 0 ? 1 : 0;
    }
    return count;
}

void InProcessReferenceServer::takeOverAddresses(platform::Map& parameters) const {
    // The process keeps one cookie store and cookies ignore ports: under a host name of its own the
    // server's session cookie stays out of the other tests' requests to 127.0.0.1.
    std::string origin = baseUrl();
    origin.replace(origin.find("127.0.0.1"), std::string_view("127.0.0.1").size(), "localhost");
    rewriteAddresses(parameters, originOf(velorin::addressNamed(parameters, "upLoadImageURL").value_or("")), origin);
}

}  // namespace uploadscreen
