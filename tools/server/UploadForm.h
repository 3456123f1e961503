#pragma once

#include "server/Refusal.h"
#include "server/TemplateTable.h"

#include <httplib.h>

#include <string>
#include <vector>
#include <variant>

namespace refserver {

// The photo upload: a multipart form of exactly the text part "sex" and then the JPEG file part
// "upfile" with a file name, in that order.
struct UploadForm {
    Gender gender;
    std::string photo;
};

// The parts of a multipart body in the order they came.
using OrderedParts = std::vector<httplib::MultipartFormData>;

// Reads the body through the route's content reader, keeping the parts in their order. A request
// that is no multipart form is a bad request; a body the library would not read keeps the status
// it gave (413 past the body limit).
std::variant<OrderedParts, Refusal> readOrderedParts(const httplib::Request& request,
                                                     const httplib::ContentReader& reader,
                                                     const httplib::Response& response);

std::variant<UploadForm, Refusal> readUploadForm(const std::variant<OrderedParts, Refusal>& body);

}  // namespace refserver
