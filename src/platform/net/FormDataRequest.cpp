/*
 * Builds a POST request's form body from fields and files kept in the order they were added. The
 * add methods fill in default file names and content types. prepareBody, called while the transfer
 * setup is made, picks the URL-encoded or multipart format. The multipart body is left to a
 * function stored in the setup, so files named by path are read only when that function runs.
 */
#include "platform/net/FormDataRequest.h"

#include <algorithm>
#include <filesystem>

namespace platform {

namespace {

std::string fileNameOrDefault(std::string fileName, const std::string& fallback) {
    return fileName.empty() ? fallback : fileName;
}

std::string contentTypeOrGuess(std::string contentType, const std::string& fileName) {
    return contentType.empty() ? contentTypeForFileName(fileName) : contentType;
}

}  // namespace

std::shared_ptr<FormDataRequest> FormDataRequest::requestWithURL(std::string url) {
    return std::shared_ptr<FormDataRequest>(new FormDataRequest(std::move(url)));
}

// Forms start as POST; a later setRequestMethod call can still change this before the start.
FormDataRequest::FormDataRequest(std::string url) : HttpRequest(std::move(url)) { setRequestMethod("POST"); }

void FormDataRequest::addPostValue(std::string key, std::string value) {
    parts_.emplace_back(FormValue{std::move(key), std::move(value)});
}

void FormDataRequest::addData(Bytes data, std::string fileName, std::string contentType, std::string key) {
    fileName = fileNameOrDefault(std::move(fileName), "file");
    contentType = contentTypeOrGuess(std::move(contentType), fileName);
    parts_.emplace_back(FormFile{std::move(key), std::move(fileName), std::move(contentType), std::move(data)});
}

void FormDataRequest::addFile(std::string path, std::string fileName, std::string contentType, std::string key) {
    // An empty name with path "/tmp/a.png" gives "a.png", which then also picks image/png below.
    fileName = fileNameOrDefault(std::move(fileName), std::filesystem::path(path).filename().string());
    contentType = contentTypeOrGuess(std::move(contentType), fileName);
    parts_.emplace_back(
        FormFile{std::move(key), std::move(fileName), std::move(contentType), FormFilePath{std::move(path)}});
}

bool FormDataRequest::isMultipart() const {
    return postFormat_ == PostFormat::Multipart ||
           std::any_of(parts_.begin(), parts_.end(), [](const FormPart& part) {
               return std::holds_alternative<FormFile>(part);
           });
}

void FormDataRequest::prepareBody(TransferSetup& setup) const {
    std::string contentType;
    if (isMultipart()) {
        std::string boundary = makeMultipartBoundary();
        contentType = "multipart/form-data; charset=utf-8; boundary=" + boundary;
        // The lambda holds its own copy of the parts, so add calls made after setup cannot change
        // this body. Each setup gets a fresh boundary.
        setup.body = [parts = parts_, boundary = std::move(boundary)] { return multipartForm(parts, boundary); };
        // True only when some file part holds a path instead of bytes, so the transfer knows the
        // body function opens files.
        setup.bodyReadsFiles = std::any_of(parts_.begin(), parts_.end(), [](const FormPart& part) {
            const auto* file = std::get_if<FormFile>(&part);
            return file != nullptr && std::holds_alternative<FormFilePath>(file->contents);
        });
    } else {
        const std::string form = urlEncodedForm(parts_);
        contentType = "application/x-www-form-urlencoded; charset=utf-8";
        // URL-encoding cannot fail, so the body is built now and the function just hands back the
        // bytes.
        setup.body = [body = Bytes(form.begin(), form.end())]() -> std::variant<Bytes, HttpError> { return body; };
    }
    // A Content-Type the caller already added, in any letter case, wins over the one derived here.
    if (!hasHeader(setup.headers, "Content-Type")) {
        setup.headers.emplace_back("Content-Type", std::move(contentType));
    }
}

}  // namespace platform
