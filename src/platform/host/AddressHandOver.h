#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace platform {

// How the desktop's address handler (`velorin URL`, started by the desktop for a scheme the app
// declares) reaches an app that already runs: through a Unix socket of the user's own in
// $XDG_RUNTIME_DIR. Only a peer of the same user is heard, and only an address of at most
// kLongestHandedAddress bytes with a scheme and no control characters.
inline constexpr std::size_t kLongestHandedAddress = 64 * 1024;

// "$XDG_RUNTIME_DIR/<name>.socket"; nothing when the variable is unset or not an absolute path.
std::optional<std::string> handOverSocketPath(const std::string& name);

// Whether the address is one that may be handed over: a scheme, at most kLongestHandedAddress
// bytes and no control character.
bool isHandableAddress(const std::string& address);

// Hands the address to the app listening on the socket; true once that app has taken it. False at
// once when nothing listens there (no app runs, or a stale socket file).
bool handAddressToRunningApp(const std::string& socketPath, const std::string& address);

// Listens on the socket while alive and gives every address handed over to `receive` on the main
// run loop. A socket file that nothing listens on any more is replaced; one that another app
// still listens on is left alone, and this listener then hears nothing (listening() is false).
class AddressListener {
public:
    using Receiver = std::function<void(const std::string& address)>;

    AddressListener(std::string socketPath, Receiver receive);
    ~AddressListener();
    AddressListener(const AddressListener&) = delete;
    AddressListener& operator=(const AddressListener&) = delete;

    bool listening() const { return socket_ >= 0; }

private:
    void serve();
    void serveOne(int connection);

    std::string socketPath_;
    Receiver receive_;
    int socket_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace platform
