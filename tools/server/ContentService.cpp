/*
 * Serves the files of one folder over HTTP under the content prefix. open canonicalises the folder
 * once, so fileNamed can compare every requested path with it element by element. route registers
 * serve for GETs, and serve checks the query, the name, the file's kind and then its size before
 * reading the whole file. It answers with a type chosen from the file's name. Every refusal goes
 * through refuse, which logs the reason and sends it as the plain-text body.
 */
#include "server/ContentService.h"

#include "server/RequestLog.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace refserver {

namespace {

constexpr const char* textType = "text/plain; charset=utf-8";

// Notes the reason in the request log before answering, so each refusal is both logged and sent to
// the client with its status.
void refuse(httplib::Response& response, int status, const std::string& reason) {
    noteRefusal(reason);
    response.status = status;
    response.set_content(reason, textType);
}

std::string contentType(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    if (extension == ".html" || extension == ".htm") {
        return "text/html; charset=utf-8";
    }
    if (extension == ".css") {
        return "text/css; charset=utf-8";
    }
    if (extension == ".js") {
        return "text/javascript; charset=utf-8";
    }
    if (extension == ".png") {
        return "image/png";
    }
    if (extension == ".jpg" || extension == ".jpeg") {
        return "image/jpeg";
    }
    // Checked after the extensions: "cache.manifest" has the extension ".manifest", which none of
    // them match.
    if (file.filename() == "cache.manifest") {
        return "text/cache-manifest; charset=utf-8";
    }
    return "application/octet-stream";
}

// Splits on '/' and compares each part whole, so "a/../b" and a trailing ".." are caught while
// "a..b" or "..x" pass; an empty name yields one empty part and false.
bool hasParentPart(std::string_view name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

ContentService::ContentService(std::filesystem::path root, std::size_t maxFileBytes)
    : root_(std::move(root)), maxFileBytes_(maxFileBytes) {}

std::unique_ptr<ContentService> ContentService::open(const std::filesystem::path& folder, std::size_t maxFileBytes,
                                                     std::string& error) {
    std::error_code failure;
    // A canonical root keeps fileNamed's prefix comparison consistent with the weakly_canonical,
    // link-resolved paths it compares against.
    const std::filesystem::path root = std::filesystem::canonical(folder, failure);
    if (failure || !std::filesystem::is_directory(root, failure)) {
        error = "no content folder " + folder.string();
        return nullptr;
    }
    return std::unique_ptr<ContentService>(new ContentService(root, maxFileBytes));
}

void ContentService::route(httplib::Server& server) {
    server.Get(R"(/content/(.*))",
               [this](const httplib::Request& request, httplib::Response& response) { serve(request, response); });
}

std::optional<std::filesystem::path> ContentService::fileNamed(std::string_view name) const {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos || hasParentPart(name)) {
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path file = std::filesystem::weakly_canonical(root_ / std::filesystem::path(name), error);
    if (error) {
        return std::nullopt;
    }
    // Compares path elements, not characters, so a sibling folder "content2" beside "content" does
    // not pass. A name that resolves to the root itself leaves fileAt at the end and is refused
    // too.
    const auto [rootEnd, fileAt] = std::mismatch(root_.begin(), root_.end(), file.begin(), file.end());
    if (rootEnd != root_.end() || fileAt == file.end()) {
        return std::nullopt;
    }
    return file;
}

void ContentService::serve(const httplib::Request& request, httplib::Response& response) const {
    if (!request.params.empty()) {
        refuse(response, 400, "a content request carries no query");
        return;
    }
    const std::optional<std::filesystem::path> file = fileNamed(request.matches[1].str());
    if (!file) {
        refuse(response, 400, "the name leads outside the content folder");
        return;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(*file, error)) {
        refuse(response, 404, "no such content file");
        return;
    }
    // An error while reading the size is answered like an oversized file, with 403.
    const std::uintmax_t size = std::filesystem::file_size(*file, error);
    if (error || size > maxFileBytes_) {
        refuse(response, 403, "the content file is too large to serve");
        return;
    }
    std::ifstream in(*file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        refuse(response, 500, "the content file cannot be read");
        return;
    }
    response.set_content(bytes, contentType(*file).c_str());
}

}  // namespace refserver
