#pragma once

#include <string>

namespace platform {

// Why a request failed. The codes are stable: app code compares against them.
struct HttpError {
    // The server could not be reached or dropped the connection: refused, reset, closed before
    // answering, name not resolved, TLS handshake or certificate refused.
    static constexpr int ConnectionFailure = 1;
    // Connecting took longer than the time-out, no byte moved for the time-out once connected, or
    // the attempt ran past its ceiling.
    static constexpr int TimedOut = 2;
    // cancel() was called before the request came to an end.
    static constexpr int Cancelled = 4;
    // The URL cannot be parsed, or its scheme is neither http nor https.
    static constexpr int BadAddress = 5;
    // Anything else that went wrong inside the client.
    static constexpr int Internal = 6;
    // The download destination cannot be written, or a file to upload cannot be read.
    static constexpr int FileError = 8;
    // More than ten redirects in a row.
    static constexpr int TooManyRedirects = 9;
    // The answer's body or headers passed the request's size limit.
    static constexpr int TooLarge = 10;

    int code = Internal;
    std::string description;
};

}  // namespace platform
