/*
 * Encodes form parts into the two body formats: percent-encoded key=value pairs, or a multipart
 * body with a random boundary whose file parts come from memory or are read whole from disk.
 * Quoted header parameters are escaped so a name cannot end its header early. Content types are
 * guessed from a short list of extensions.
 */
#include "platform/net/FormEncoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/net/HttpHeaders.h"

namespace platform {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool isUnreserved(unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

void append(Bytes& bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// In-memory bytes come back as a copy. A path is read whole in 64 KiB chunks. An open or read
// failure becomes FileError naming the path.
std::variant<Bytes, HttpError> readContents(const FormFile& file) {
    if (const auto* bytes = std::get_if<Bytes>(&file.contents)) {
        return *bytes;
    }
    const std::string& path = std::get<FormFilePath>(file.contents).path;
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        return HttpError{HttpError::FileError,
                         "Cannot open the file to upload at " + path + ": " + std::strerror(errno)};
    }
    Bytes contents;
    std::array<std::uint8_t, 64 * 1024> chunk;
    std::size_t length = 0;
    while ((length = std::fread(chunk.data(), 1, chunk.size(), stream)) > 0) {
        contents.insert(contents.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(length));
    }
    // fread returns 0 both at end of file and on an error, so ferror tells them apart; the stream
    // is closed in either case.
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (failed) {
        return HttpError{HttpError::FileError, "Cannot read the file to upload at " + path};
    }
    return contents;
}

}  // namespace

std::string percentEncode(std::string_view text) {
    std::string encoded;
    encoded.reserve(text.size());
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            // High nibble, then low nibble: a space (0x20) becomes "%20", and byte 0xE9 becomes
            // "%E9".
            encoded += hexDigits[c >> 4];
            encoded += hexDigits[c & 0x0F];
        }
    }
    return encoded;
}

std::string urlEncodedForm(const std::vector<FormPart>& parts) {
    std::string form;
    for (const auto& part : parts) {
        const auto* field = std::get_if<FormValue>(&part);
        // File parts are skipped before the separator is added, so they leave no empty pair or
        // stray '&'.
        if (field == nullptr) {
            continue;
        }
        if (!form.empty()) {
            form += '&';
        }
        form += percentEncode(field->key) + '=' + percentEncode(field->value);
    }
    return form;
}

std::string makeMultipartBoundary() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::string boundary = "----FormBoundary";
    for (int word = 0; word < 2; ++word) {
        const auto bits = generator();
        // Shifts from 60 down to 0 in steps of 4 give 16 hex digits per 64-bit word, so 32 random
        // digits follow the prefix.
        for (int shift = 60; shift >= 0; shift -= 4) {
            boundary += hexDigits[(bits >> shift) & 0x0F];
        }
    }
    return boundary;
}

std::string escapedParameter(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"':
                escaped += "%22";
                break;
            case '\r':
                escaped += "%0D";
                break;
            case '\n':
                escaped += "%0A";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string contentTypeForFileName(std::string_view fileName) {
    // Only the text after the last dot counts. "photo.JPG" lowers to "jpg" and gives image/jpeg.
    // "a.tar.gz" gives "gz" and falls to the octet-stream default.
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos) {
        return "application/octet-stream";
    }
    std::string extension(fileName.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "jpg" || extension == "jpeg") {
        return "image/jpeg";
    }
    if (extension == "png") {
        return "image/png";
    }
    if (extension == "txt" || extension == "log") {
        return "text/plain";
    }
    return "application/octet-stream";
}

// Each part opens with "--boundary" and CRLF and ends with CRLF; the closing "--boundary--" line
// follows. An empty list therefore yields just that closing line.
std::variant<Bytes, HttpError> multipartForm(const std::vector<FormPart>& parts, const std::string& boundary) {
    Bytes body;
    for (const auto& part : parts) {
        append(body, "--" + boundary + "\r\n");
        if (const auto* field = std::get_if<FormValue>(&part)) {
            append(body, "Content-Disposition: form-data; name=\"" + escapedParameter(field->key) + "\"\r\n\r\n");
            append(body, field->value);
        } else {
            const auto& file = std::get<FormFile>(part);
            // A file is read before its headers are written. The first unreadable file fails the
            // whole body, and everything built so far is dropped.
            auto contents = readContents(file);
            if (auto* error = std::get_if<HttpError>(&contents)) {
                return std::move(*error);
            }
            append(body, "Content-Disposition: form-data; name=\"" + escapedParameter(file.key) + "\"; filename=\"" +
                             escapedParameter(file.fileName) + "\"\r\n");
            append(body, "Content-Type: " + withoutLineBreaks(file.contentType) + "\r\n\r\n");
            const auto& bytes = std::get<Bytes>(contents);
            body.insert(body.end(), bytes.begin(), bytes.end());
        }
        append(body, "\r\n");
    }
    append(body, "--" + boundary + "--\r\n");
    return body;
}

}  // namespace platform
