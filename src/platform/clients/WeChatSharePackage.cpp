/*
 * Builds a share package on disk. Each package gets a freshly created folder in the outbox,
 * holding the message's image and thumbnail files and a request.json whose fields name them. Any
 * failed step removes the folder and answers nothing. The folder path is percent-encoded
 * separately, for the address that hands the package on.
 */
#include "platform/clients/WeChatSharePackage.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <variant>

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/FileSystem.h"
#include "platform/values/Json.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

bool startsWith(const Bytes& bytes, std::initializer_list<std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// The file name extension of an image file format; nothing for bytes of another kind.
std::optional<std::string> imageFileExtension(const Bytes& bytes) {
    // Only the leading bytes decide. Data shorter than a prefix, or of any other format, answers
    // nothing and fails the whole share.
    if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) {
        return "jpg";
    }
    if (startsWith(bytes, {0x89, 'P', 'N', 'G'})) {
        return "png";
    }
    if (startsWith(bytes, {'G', 'I', 'F', '8'})) {
        return "gif";
    }
    return std::nullopt;
}

// The text flag wins over any media object. A request with neither answers null, and
// writeWeChatSharePackage refuses it before any folder is made.
const char* kindOf(const WeChatSendRequest& request) {
    if (request.bText) {
        return "text";
    }
    if (std::holds_alternative<WeChatImageObject>(request.message.mediaObject)) {
        return "image";
    }
    if (std::holds_alternative<WeChatWebpageObject>(request.message.mediaObject)) {
        return "webpage";
    }
    return nullptr;
}

// A folder name that sorts by time; the counter keeps packages of the same second apart.
std::optional<std::string> newPackageFolder(const std::string& outbox) {
    // The counter is shared by every call and never reset, so suffixes keep rising across seconds:
    // two packages in second S become "S-1" and "S-2". create_directory fails on an existing name,
    // and at most 100 names are tried.
    static std::atomic<unsigned> counter{0};
    if (!createDirectories(outbox)) {
        return std::nullopt;
    }
    const std::string stamp = formatLocalTime("yyyyMMddHHmmss", now());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string folder = joinPath(outbox, stamp + "-" + std::to_string(++counter));
        std::error_code error;
        if (fs::create_directory(folder, error)) {
            return folder;
        }
    }
    return std::nullopt;
}

// The files of the message; the request's fields name them.
bool writeMessageFiles(const std::string& folder, const WeChatSendRequest& request, Map& fields) {
    const WeChatMediaMessage& message = request.message;
    fields.set("title", message.title);
    fields.set("description", message.description);
    // The thumbnail is always re-encoded as PNG, whatever the source image's format. A failed
    // encoding fails the share.
    if (message.thumbImage) {
        const std::optional<Bytes> png = UIImagePNGRepresentation(*message.thumbImage);
        if (!png || !writeFileAtomically(joinPath(folder, "thumb.png"), *png)) {
            return false;
        }
        fields.set("thumb", "thumb.png");
    }
    // The image branch returns at once with the write's result, so the folder ends up with at most
    // "thumb.png" and one "image.<ext>".
    if (const auto* image = std::get_if<WeChatImageObject>(&message.mediaObject)) {
        const std::optional<std::string> extension = imageFileExtension(image->imageData);
        if (!extension) {
            systemLog("WeChat: the image of a share is in no image format");
            return false;
        }
        const std::string name = "image." + *extension;
        fields.set("image", name);
        return writeFileAtomically(joinPath(folder, name), image->imageData);
    }
    if (const auto* page = std::get_if<WeChatWebpageObject>(&message.mediaObject)) {
        fields.set("webpageUrl", page->webpageUrl);
    }
    return true;
}

}  // namespace

std::optional<std::string> writeWeChatSharePackage(const std::string& outbox, const WeChatSendRequest& request,
                                                   const std::string& appId) {
    const char* kind = kindOf(request);
    if (kind == nullptr) {
        systemLog("WeChat: a share request without text or message");
        return std::nullopt;
    }
    const std::optional<std::string> folder = newPackageFolder(outbox);
    if (!folder) {
        return std::nullopt;
    }
    // The scene is stored as its enum number (0 chat, 1 timeline). The callback "<appId>://"
    // carries the scheme that decodeWeChatResponseAddress later matches.
    Map fields{{"appId", appId},
               {"scene", static_cast<int>(request.scene)},
               {"kind", kind},
               {"callback", appId + "://"}};
    bool written = true;
    if (request.bText) {
        fields.set("text", request.text);
    } else {
        written = writeMessageFiles(*folder, request, fields);
    }
    // The && skips request.json once a message file has failed, so a package never names a file
    // that was not written.
    written = written && writeFileAtomically(joinPath(*folder, "request.json"), std::string_view(toJson(Value(fields))));
    if (!written) {
        std::error_code ignored;
        // Removes the partly written folder; removal errors are ignored and the call still answers
        // nothing.
        fs::remove_all(*folder, ignored);
        return std::nullopt;
    }
    return folder;
}

// Each byte outside the kept set becomes three characters from its high and low nibble. For
// example, "/tmp/a b" becomes "/tmp/a%20b", and the byte 0xE9 becomes "%E9". Slashes stay so the
// path keeps its shape.
std::string percentEncodedPath(const std::string& path) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            encoded.push_back(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += {'%', kDigits[byte >> 4], kDigits[byte & 0x0F]};
        }
    }
    return encoded;
}

}  // namespace platform
