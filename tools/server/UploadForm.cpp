#include "server/UploadForm.h"

namespace refserver {

namespace {

Refusal badRequest(std::string reason) { return Refusal{400, std::move(reason)}; }

}  // namespace

std::variant<UploadForm, Refusal> readUploadForm(const httplib::Request& request) {
    if (!request.is_multipart_form_data()) {
        return badRequest("the upload is not a multipart form");
    }
    for (const auto& [name, part] : request.files) {
        if (name != "sex" && name != "upfile") {
            return badRequest("the form has a part besides \"sex\" and \"upfile\"");
        }
    }
    if (request.files.count("sex") != 1 || request.files.count("upfile") != 1) {
        return badRequest("the form needs one part \"sex\" and one part \"upfile\"");
    }
    const httplib::MultipartFormData& sex = request.files.find("sex")->second;
    const httplib::MultipartFormData& upfile = request.files.find("upfile")->second;

    const auto gender = genderFromField(sex.content);
    if (!sex.filename.empty() || !gender) {
        return badRequest("\"sex\" is neither \"woman\" nor \"man\"");
    }
    if (upfile.content_type != "image/jpeg") {
        return badRequest("\"upfile\" is not of type image/jpeg");
    }
    return UploadForm{*gender, upfile.content};
}

}  // namespace refserver
