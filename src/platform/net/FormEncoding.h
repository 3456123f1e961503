#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/net/HttpError.h"
#include "platform/values/Value.h"

namespace platform {

struct FormValue {
    std::string key;
    std::string value;
};

// A file to upload: bytes in memory, or the path of a file read when the request starts.
struct FormFilePath {
    std::string path;
};

struct FormFile {
    std::string key;
    std::string fileName;
    std::string contentType;
    std::variant<Bytes, FormFilePath> contents;
};

using FormPart = std::variant<FormValue, FormFile>;

// Every byte but the unreserved letters, digits and "-._~" as %XX; a space is "%20", never "+".
std::string percentEncode(std::string_view text);

// "key=value&key=value" in the order given. File parts have no place in this format and are left out.
std::string urlEncodedForm(const std::vector<FormPart>& parts);

// A fresh boundary, random enough never to turn up inside a part.
std::string makeMultipartBoundary();

// The whole multipart body, parts in the order given. Fails with HttpError::FileError when a file
// part's path cannot be read.
std::variant<Bytes, HttpError> multipartForm(const std::vector<FormPart>& parts, const std::string& boundary);

// A name or file name made safe inside a quoted header parameter: '"', CR and LF become %22, %0D
// and %0A, as browsers send them, so no name can end the parameter or start a header of its own.
std::string escapedParameter(std::string_view text);

// The content type browsers would give a file of this name, by its extension.
std::string contentTypeForFileName(std::string_view fileName);

}  // namespace platform
