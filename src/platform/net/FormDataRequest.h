#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/net/FormEncoding.h"
#include "platform/net/HttpRequest.h"

namespace platform {

enum class PostFormat { UrlEncoded, Multipart };

// A POST request that sends form fields and files. Parts go in the body in the order they were
// added. The body is URL-encoded ("application/x-www-form-urlencoded; charset=utf-8") unless the
// request has a file part or is told to be multipart ("multipart/form-data; charset=utf-8"), and
// is built in full before the transfer starts. A file part whose path cannot be read fails the
// request with HttpError::FileError. The post body of HttpRequest is not used.
class FormDataRequest : public HttpRequest {
public:
    static std::shared_ptr<FormDataRequest> requestWithURL(std::string url);

    void addPostValue(std::string key, std::string value);
    // An empty file name becomes "file"; an empty content type is guessed from the file name.
    void addData(Bytes data, std::string fileName, std::string contentType, std::string key);
    // The file is read when the request starts. An empty file name becomes the path's last
    // component; an empty content type is guessed from the file name.
    void addFile(std::string path, std::string fileName, std::string contentType, std::string key);

    // URL-encoding cannot carry files, so a request with a file part is multipart whatever is set.
    void setPostFormat(PostFormat format) { postFormat_ = format; }
    PostFormat postFormat() const { return postFormat_; }

protected:
    void prepareBody(TransferSetup& setup) const override;

private:
    explicit FormDataRequest(std::string url);
    bool isMultipart() const;

    std::vector<FormPart> parts_;
    PostFormat postFormat_ = PostFormat::UrlEncoded;
};

}  // namespace platform
