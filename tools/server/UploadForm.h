#pragma once

#include "server/Refusal.h"
#include "server/TemplateTable.h"

#include <httplib.h>

#include <string>
#include <variant>

namespace refserver {

// The photo upload: a multipart form of exactly the text part "sex" and the JPEG file part "upfile".
struct UploadForm {
    Gender gender;
    std::string photo;
};

std::variant<UploadForm, Refusal> readUploadForm(const httplib::Request& request);

}  // namespace refserver
