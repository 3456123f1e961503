// The reference server's makeover work on a selfie of 1080 x 1440 or 12 MP (the astronaut's face, cropped
// and enlarged), over real HTTP on 127.0.0.1 and, for the parts of a render, called directly.
#include <benchmark/benchmark.h>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <malloc.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "server/BrowRemoval.h"
#include "server/BrowRenderer.h"
#include "server/BrowTemplates.h"
#include "server/FaceLandmarker.h"
#include "server/ServerThread.h"
#include "server/TryOnCanvas.h"
#include "SideBySide.h"
#include "support/TempDir.h"

namespace {

const std::string shapePredictor = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

// The astronaut's head and shoulders, as a selfie at arm's length frames them; a close-up fills
// the frame with her face, so that her brows are as long as a phone's front camera makes them.
const cv::Rect selfieFrame(130, 30, 192, 256);
const cv::Rect closeUpFrame(164, 52, 126, 168);

cv::Mat astronautSelfie(cv::Size size, cv::Rect frame = selfieFrame) {
    const cv::Mat astronaut = cv::imread(VELORIN_SOURCE_RESOURCES "/../tests/fixtures/astronaut.png", cv::IMREAD_COLOR);
    if (astronaut.empty()) {
        throw std::runtime_error("the astronaut fixture is missing");
    }
    cv::Mat selfie;
    cv::resize(astronaut(frame), selfie, size, 0, 0, cv::INTER_CUBIC);
    return selfie;
}

std::string jpegOf(const cv::Mat& picture) {
    std::vector<unsigned char> bytes;
    cv::imencode(".jpg", picture, bytes, {cv::IMWRITE_JPEG_QUALITY, 90});
    return std::string(bytes.begin(), bytes.end());
}

class RunningServer {
public:
    RunningServer() {
        refserver::ServerOptions options;
        options.dataDir = dataDir_.path();
        options.templatesDir = VELORIN_SERVER_TEMPLATES;
        std::string error;
        server_ = refserver::ServerThread::start(options, error);
        if (!server_) {
            throw std::runtime_error("the reference server does not start: " + error);
        }
    }

    httplib::Client client() const { return httplib::Client("127.0.0.1", server_->port()); }

private:
    testsupport::TempDir dataDir_;
    std::unique_ptr<refserver::ServerThread> server_;
};

httplib::Result upload(httplib::Client& client, const std::string& photo) {
    return client.Post("/makeover/upload", httplib::MultipartFormDataItems{
                                               {"sex", "woman", "", ""}, {"upfile", photo, "bench(x)", "image/jpeg"}});
}

void requireSuccess(const httplib::Result& result, benchmark::State& state) {
    if (!result || result->status != 200 ||
        nlohmann::json::parse(result->body, nullptr, false).value("header", "") != "success") {
        state.SkipWithError("the server refused the request");
    }
}

// Upload answer: parse, decode, find the face and its landmarks, hash, store, rank.
void uploadAnswer(benchmark::State& state) {
    RunningServer server;
    auto client = server.client();
    const std::string photo = jpegOf(astronautSelfie(cv::Size(int(state.range(0)), int(state.range(1)))));
    for (auto _ : state) {
        requireSuccess(upload(client, photo), state);
    }
    state.counters["photo_kib"] = double(photo.size()) / 1024.0;
}
BENCHMARK(uploadAnswer)->Args({1080, 1440})->Args({3024, 4032})->Unit(benchmark::kMillisecond)->UseRealTime();

// A session of the running server, opened by uploading a selfie.
class UploadedSession {
public:
    UploadedSession(httplib::Client& client, const std::string& photo, benchmark::State& state) : client_(client) {
        const auto uploaded = upload(client, photo);
        requireSuccess(uploaded, state);
        const std::string setCookie = uploaded ? uploaded->get_header_value("Set-Cookie") : "";
        headers_ = {{"Cookie", setCookie.substr(0, setCookie.find(';'))}};
    }

    httplib::Result makeUp(const std::string& density) {
        return client_.Post(
            "/makeover/makeup", headers_,
            httplib::Params{{"templateID", "A002"}, {"browSize", "L"}, {"density", density}, {"color", "brown1"}});
    }

private:
    httplib::Client& client_;
    httplib::Headers headers_;
};

double millisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A makeover request after the session's first (draw, encode and store both pictures, answer)
// beside one encoding of the whole photo, work of the same kind that the load of the machine slows
// alike. The first makeover of a session, which also paints the user's own brows away, is timed
// on fresh sessions, its ratio over the same yardstick.
void makeoverAnswer(benchmark::State& state) {
    RunningServer server;
    auto client = server.client();
    const cv::Mat selfie = astronautSelfie(cv::Size(int(state.range(0)), int(state.range(1))));
    const std::string photo = jpegOf(selfie);
    constexpr int firstMakeovers = 3;
    double firstMilliseconds = 0;
    double encodeMilliseconds = 0;
    for (int session = 0; session < firstMakeovers; ++session) {
        // Each session its own photo, so that no first makeover is answered from the store.
        UploadedSession fresh(client, photo + std::string(std::size_t(session + 1), '\0'), state);
        firstMilliseconds += millisecondsOf([&] { requireSuccess(fresh.makeUp("0.70"), state); });
        encodeMilliseconds += millisecondsOf([&] { benchmark::DoNotOptimize(jpegOf(selfie)); });
    }
    UploadedSession session(client, photo, state);
    requireSuccess(session.makeUp("0.70"), state);
    int step = 0;
    besideEachOther(
        state, "rendered", "wholeEncode",
        [&] {
            char density[8];
            std::snprintf(density, sizeof density, "%.2f", 0.01 * (step++ % 100));
            requireSuccess(session.makeUp(density), state);
        },
        [&] { benchmark::DoNotOptimize(jpegOf(selfie)); });
    state.counters["first_ms"] = firstMilliseconds / firstMakeovers;
    state.counters["first_ratio"] = firstMilliseconds / encodeMilliseconds;
}
BENCHMARK(makeoverAnswer)->Args({1080, 1440})->Args({3024, 4032})->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(30);

double residentBytes() {
    ::malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE));
}

// The memory the server keeps for each session after an upload and two makeovers, beside the
// photo decoded.
void sessionMemory(benchmark::State& state) {
    // Large blocks always go back to the system when freed, so that the resident memory counts
    // what is kept rather than what the allocator holds on to.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const cv::Size size(int(state.range(0)), int(state.range(1)));
    const std::string photo = jpegOf(astronautSelfie(size));
    constexpr int sessions = 6;
    double perSession = 0;
    for (auto _ : state) {
        RunningServer server;
        auto client = server.client();
        UploadedSession(client, photo, state).makeUp("0.70");  // the first, in a warm process
        const double before = residentBytes();
        for (int session = 0; session < sessions; ++session) {
            UploadedSession kept(client, photo + std::string(std::size_t(session + 1), '\0'), state);
            requireSuccess(kept.makeUp("0.70"), state);
            requireSuccess(kept.makeUp("0.50"), state);
        }
        perSession = (residentBytes() - before) / sessions;
    }
    const double photoBytes = double(size.area()) * 3;
    state.counters["session_mib"] = perSession / double(1 << 20);
    state.counters["photo_mib"] = photoBytes / double(1 << 20);
    state.counters["ratio"] = perSession / photoBytes;
}
BENCHMARK(sessionMemory)->Args({1080, 1440})->Args({3024, 4032})->Unit(benchmark::kMillisecond)->Iterations(1);

struct RenderInputs {
    cv::Mat photo;
    refserver::FaceLandmarks landmarks;
    std::optional<refserver::BrowTemplates> templates;
};

// Argument 0: the selfie; 1: the close-up; both 1080 x 1440; 2: the selfie at 12 MP.
const RenderInputs& renderInputs(std::int64_t framing) {
    static const std::array<RenderInputs, 3> inputs = [] {
        const auto landmarker = refserver::FaceLandmarker::load(shapePredictor);
        const std::array<std::pair<cv::Size, cv::Rect>, 3> framings{
            {{{1080, 1440}, selfieFrame}, {{1080, 1440}, closeUpFrame}, {{3024, 4032}, selfieFrame}}};
        std::array<RenderInputs, 3> made;
        for (std::size_t which = 0; which < made.size(); ++which) {
            made[which].photo = astronautSelfie(framings[which].first, framings[which].second);
            const auto landmarks = landmarker ? landmarker->find(made[which].photo) : std::nullopt;
            std::string error;
            made[which].templates = refserver::BrowTemplates::load(VELORIN_SERVER_TEMPLATES, error);
            if (!landmarks || !made[which].templates) {
                throw std::runtime_error("no face or no templates for the render benchmarks");
            }
            made[which].landmarks = *landmarks;
        }
        return made;
    }();
    return inputs.at(std::size_t(framing));
}

// The first makeover of a session also paints the user's own brows away, once.
void removeBrows(benchmark::State& state) {
    const RenderInputs& inputs = renderInputs(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(refserver::removeBrows(inputs.photo, inputs.landmarks));
    }
    state.counters["brow_px"] = refserver::browLength(inputs.landmarks);
}
BENCHMARK(removeBrows)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void renderTryOn(benchmark::State& state) {
    const RenderInputs& inputs = renderInputs(state.range(0));
    const cv::Mat browless = refserver::removeBrows(inputs.photo, inputs.landmarks);
    const refserver::BrowStyle style{refserver::BrowColour::Brown, 0.7, refserver::BrowSize::Large};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            refserver::renderTryOn(inputs.photo, browless, inputs.landmarks, *inputs.templates->find("A002"), style));
    }
    state.counters["brow_px"] = refserver::browLength(inputs.landmarks);
}
BENCHMARK(renderTryOn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A later makeover's drawing and encoding, called directly, beside one encoding of the whole photo;
// the memory that the session keeps for its makeovers.
void tryOnCanvasRender(benchmark::State& state) {
    const auto landmarker = refserver::FaceLandmarker::load(shapePredictor);
    const cv::Mat photo = astronautSelfie(cv::Size(int(state.range(0)), int(state.range(1))));
    const auto landmarks = landmarker ? landmarker->find(photo) : std::nullopt;
    std::string error;
    const auto templates = refserver::BrowTemplates::load(VELORIN_SERVER_TEMPLATES, error);
    if (!landmarks || !templates) {
        state.SkipWithError("no face or no templates");
        return;
    }
    const auto canvas = refserver::TryOnCanvas::make(photo, *landmarks, *templates, 90);
    const refserver::BrowStyle style{refserver::BrowColour::Brown, 0.7, refserver::BrowSize::Large};
    besideEachOther(
        state, "render", "wholeEncode",
        [&] { benchmark::DoNotOptimize(canvas->render(*landmarks, *templates->find("A002"), style)); },
        [&] { benchmark::DoNotOptimize(jpegOf(photo)); });
    state.counters["canvas_mib"] = double(canvas->footprint()) / double(1 << 20);
}
BENCHMARK(tryOnCanvasRender)->Args({1080, 1440})->Args({3024, 4032})->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
