#pragma once

#include "server/RequestLog.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace refserver {

struct ServerOptions {
    std::string dataDir;  // stored photos and results, the account database and the uploaded logs
    std::string templatesDir;
    std::string shapePredictorPath = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
    std::size_t maxPhotoBytes = 8u << 20;
    std::size_t maxPhotoPixels = 40'000'000;
    // The pixels of the photos that uploads hold decoded at once (a few bytes each): two of the largest.
    std::size_t decodingPixels = 80'000'000;
    std::size_t maxBodyBytes = 16u << 20;  // larger requests get 413 before they are read
    // The memory the sessions' photos may take: past it the least recently used session goes.
    std::size_t memoryBudget = 512u << 20;
    // The disk budget of the stored pictures: past it the least recently used go.
    std::uint64_t maxPictureBytes = 1ull << 30;
    // Slow clients are dropped when a read or a write waits this long, and enough workers serve
    // that a few of them never make the others wait.
    int ioTimeOutSeconds = 5;
    std::size_t workers = 64;
    // The HTML bundle that the content route serves: the app's own by default.
    std::string contentDir = VELORIN_SERVER_CONTENT;
    std::size_t maxContentFileBytes = 16u << 20;
    std::size_t maxLogFileBytes = 4u << 20;
    std::size_t maxAccountSessions = 4096;
    // The version the store lookup announces: the app's own by default, so that the app finds no
    // newer one.
    std::string storeVersion = VELORIN_APP_VERSION;
    LogSink log;
};

// The data folder when none is given: "velorin-server" in the user's data home ($XDG_DATA_HOME,
// else ~/.local/share); nothing when neither is known.
std::optional<std::string> defaultDataDir();

// Every peer that the app talks to, on 127.0.0.1. The face models and templates load once, when
// it is created.
class ReferenceServer {
public:
    // Null, with the reason in `error`, when a model, the templates, the content folder or the data
    // folder is missing, the account database cannot be opened, or the store version is not plain.
    static std::unique_ptr<ReferenceServer> create(const ServerOptions& options, std::string& error);
    ~ReferenceServer();
    ReferenceServer(const ReferenceServer&) = delete;
    ReferenceServer& operator=(const ReferenceServer&) = delete;

    // Binds 127.0.0.1 on the port, or on a free one for 0, and returns it; 0 when it cannot.
    int bind(int port);
    // Serves until stop(), from any thread, ends it.
    void run();
    void stop();

    // "http://127.0.0.1:<port>" once bound.
    std::string baseUrl() const;

private:
    struct Parts;
    explicit ReferenceServer(std::unique_ptr<Parts> parts);

    std::unique_ptr<Parts> parts_;
};

}  // namespace refserver
