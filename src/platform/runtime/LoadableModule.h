#pragma once

#include <mutex>
#include <string>

namespace platform {

// A shared library opened the first time one of its functions is needed, so that the libraries it
// pulls in cost nothing to a process that never needs them. Each failure (the library or a function
// missing) writes one line to the system log saying what it was needed for; the caller then takes
// its usual path for "not available". The library stays loaded for the life of the process, since
// objects it made may outlive any owner. Thread-safe.
class LoadableModule {
public:
    // `file` is a path, or a library name the dynamic linker looks up; `neededFor` completes
    // "cannot load ... to <neededFor>" in the log.
    LoadableModule(std::string file, std::string neededFor);
    LoadableModule(const LoadableModule&) = delete;
    LoadableModule& operator=(const LoadableModule&) = delete;

    // The exported function of that name, or null.
    template <class Function>
    Function* function(const char* name) {
        return reinterpret_cast<Function*>(address(name));
    }

private:
    void* address(const char* name);
    void* handle();

    const std::string file_;
    const std::string neededFor_;
    std::mutex mutex_;
    bool opened_ = false;
    void* handle_ = nullptr;
};

}  // namespace platform
