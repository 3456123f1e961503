#pragma once

#include <mutex>

namespace platform {

// A shared library opened the first time one of its functions is needed, so that the libraries it
// pulls in cost nothing to a process that never needs them. Each failure (the library or a function
// missing) writes one line to the system log saying what it was needed for; the caller then takes
// its usual path for "not available". The library stays loaded for the life of the process, since
// objects it made may outlive any owner. Thread-safe, and with nothing to destroy: a thread may
// still call through a module kept in a static while the process exits.
class LoadableModule {
public:
    // `file` is a path, or a library name the dynamic linker looks up; `neededFor` completes
    // "cannot load ... to <neededFor>" in the log. Both are kept as given, so they must last as
    // long as the module (literals do).
    LoadableModule(const char* file, const char* neededFor);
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

    const char* const file_;
    const char* const neededFor_;
    std::mutex mutex_;
    bool opened_ = false;
    void* handle_ = nullptr;
};

}  // namespace platform
