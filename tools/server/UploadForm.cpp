/*
 * Reads a photo upload in two steps. readOrderedParts collects the multipart parts through the
 * route's content reader in the order they arrive. readUploadForm checks that list against the
 * form's rules and yields the gender and the photo bytes. A refusal from the first step passes
 * through the second unchanged, so one's result can be handed straight to the other.
 */
#include "server/UploadForm.h"

namespace refserver {

namespace {

// Every broken form rule answers 400.
Refusal badRequest(std::string reason) { return Refusal{400, std::move(reason)}; }

}  // namespace

std::variant<OrderedParts, Refusal> readOrderedParts(const httplib::Request& request,
                                                     const httplib::ContentReader& reader,
                                                     const httplib::Response& response) {
    if (!request.is_multipart_form_data()) {
        return badRequest("the upload is not a multipart form");
    }
    OrderedParts parts;
    // The header callback opens a new part and the content callback appends to the last one
    // opened, so this relies on the reader announcing each part before any of its content.
    const bool read = reader(
        [&parts](const httplib::MultipartFormData& header) {
            parts.push_back(header);
            return true;
        },
        [&parts](const char* data, std::size_t length) {
            parts.back().content.append(data, length);
            return true;
        });
    if (!read) {
        // A status the library already set, such as 413, is kept; otherwise the refusal is 400.
        return Refusal{response.status >= 400 ? response.status : 400, "the form's body cannot be read"};
    }
    return parts;
}

std::variant<UploadForm, Refusal> readUploadForm(const std::variant<OrderedParts, Refusal>& body) {
    if (const auto* refusal = std::get_if<Refusal>(&body)) {
        return *refusal;
    }
    const OrderedParts* parts = &std::get<OrderedParts>(body);
    // Names are checked first, so a stray part is reported before a wrong count.
    for (const auto& part : *parts) {
        if (part.name != "sex" && part.name != "upfile") {
            return badRequest("the form has a part besides \"sex\" and \"upfile\"");
        }
    }
    // Once names are limited to the two, two parts with different names means exactly one of each;
    // a pair like two "sex" parts is refused here.
    if (parts->size() != 2 || (*parts)[0].name == (*parts)[1].name) {
        return badRequest("the form needs one part \"sex\" and one part \"upfile\"");
    }
    if ((*parts)[0].name != "sex") {
        return badRequest("the part \"upfile\" comes before \"sex\"");
    }
    const httplib::MultipartFormData& sex = (*parts)[0];
    const httplib::MultipartFormData& upfile = (*parts)[1];

    const auto gender = genderFromField(sex.content);
    // A "sex" part sent as a file is refused even when its text is valid.
    if (!sex.filename.empty() || !gender) {
        return badRequest("\"sex\" is neither \"woman\" nor \"man\"");
    }
    if (upfile.filename.empty()) {
        return badRequest("\"upfile\" has no file name");
    }
    // The type must match "image/jpeg" exactly; the bytes themselves are not examined here.
    if (upfile.content_type != "image/jpeg") {
        return badRequest("\"upfile\" is not of type image/jpeg");
    }
    return UploadForm{*gender, upfile.content};
}

}  // namespace refserver
