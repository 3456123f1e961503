// velorin-server: the reference server that the app, its tests and the demo talk to.
//   velorin-server [--port N] [--data-dir DIR] [--content DIR] [--templates-dir DIR] [--shape-predictor FILE]
//                  [--store-version V] [--memory-budget MIB]
// Its first line on standard output is "listening on 127.0.0.1:<port>"; one line per request goes to
// standard error. It runs until SIGINT or SIGTERM.

#include "server/ReferenceServer.h"

#include <sys/stat.h>

#include <csignal>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace {

struct Arguments {
    int port = 0;
    refserver::ServerOptions options;
};

std::optional<int> portFrom(std::string_view text) {
    int port = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

// A whole number of mebibytes, from 1 to a mebibyte short of what a size can count.
std::optional<std::size_t> mebibytesFrom(std::string_view text) {
    std::size_t mebibytes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mebibytes);
    if (error != std::errc() || end != text.data() + text.size() || mebibytes == 0 ||
        mebibytes > (SIZE_MAX >> 20) - 1) {
        return std::nullopt;
    }
    return mebibytes << 20;
}

std::optional<Arguments> parse(int argc, char** argv) {
    Arguments arguments;
    arguments.options.dataDir = refserver::defaultDataDir().value_or("");
    arguments.options.templatesDir = VELORIN_SERVER_TEMPLATES;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--port") {
            const auto port = portFrom(value);
            if (!port) {
                return std::nullopt;
            }
            arguments.port = *port;
        } else if (name == "--data-dir") {
            arguments.options.dataDir = value;
        } else if (name == "--content") {
            arguments.options.contentDir = value;
        } else if (name == "--templates-dir") {
            arguments.options.templatesDir = value;
        } else if (name == "--shape-predictor") {
            arguments.options.shapePredictorPath = value;
        } else if (name == "--store-version") {
            arguments.options.storeVersion = value;
        } else if (name == "--memory-budget") {
            const auto budget = mebibytesFrom(value);
            if (!budget) {
                return std::nullopt;
            }
            arguments.options.memoryBudget = *budget;
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0) {
        return std::nullopt;
    }
    return arguments;
}

}  // namespace

constexpr const char* kUsage =
    "usage: velorin-server [--port N] [--data-dir DIR] [--content DIR] [--templates-dir DIR] "
    "[--shape-predictor FILE] [--store-version V] [--memory-budget MIB]\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    auto arguments = parse(argc, argv);
    if (!arguments) {
        std::cerr << kUsage;
        return 2;
    }
    if (arguments->options.dataDir.empty()) {
        std::cerr << "velorin-server: no data folder: give --data-dir, or set HOME or XDG_DATA_HOME\n";
        return 2;
    }
    // Uploaded faces are personal data: whatever the server writes is the user's alone.
    ::umask(0077);
    arguments->options.log = [](const std::string& line) { std::cerr << line << '\n'; };

    // Signals wait for a thread of their own, so that stopping runs outside a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::string error;
    const auto server = refserver::ReferenceServer::create(arguments->options, error);
    if (!server) {
        std::cerr << "velorin-server: " << error << '\n';
        return 1;
    }
    const int port = server->bind(arguments->port);
    if (port == 0) {
        std::cerr << "velorin-server: cannot listen on 127.0.0.1:" << arguments->port << '\n';
        return 1;
    }
    std::cout << "listening on 127.0.0.1:" << port << std::endl;

    std::thread stopper([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        server->stop();
    });
    server->run();
    // run() may also end by itself (the socket failed); then the waiting thread is woken to finish.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}
