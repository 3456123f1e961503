/*
 * Checks the makeover form against a session's gender and turns it into a template profile and a
 * brow style, or into a 400 refusal with its reason. The checks run in a fixed order: where the
 * form came from, then its field names, then the template, colour, size and density. A form with
 * several faults is refused for the first one found.
 */
#include "server/MakeoverForm.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace refserver {

namespace {

constexpr std::array<std::string_view, 4> fieldNames{"templateID", "browSize", "density", "color"};

Refusal badRequest(std::string reason) { return Refusal{400, std::move(reason)}; }

}  // namespace

std::variant<MakeoverForm, Refusal> readMakeoverForm(const httplib::Request& request, Gender gender) {
    // The library reads fields from the query string too: the form must come in the body alone.
    if (!request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded")) {
        return badRequest("the makeover form is not URL-encoded in the body");
    }
    // Any '?' in the target is refused, even with an empty query, because the library would merge
    // query fields into params.
    if (request.target.find('?') != std::string::npos) {
        return badRequest("the makeover form came in the query string");
    }
    // Unknown names are refused first. The loop below then catches a missing field and a repeated
    // one, since params can hold a name twice.
    for (const auto& [name, value] : request.params) {
        if (std::find(fieldNames.begin(), fieldNames.end(), name) == fieldNames.end()) {
            return badRequest("the form has a field besides the four of a makeover");
        }
    }
    for (const std::string_view name : fieldNames) {
        if (request.params.count(std::string(name)) != 1) {
            return badRequest("the form needs one field " + std::string(name));
        }
    }
    const std::string& templateId = request.params.find("templateID")->second;
    const std::string& color = request.params.find("color")->second;
    // The style stays empty until every field has been read. The raw "color" text is kept because
    // result names are built from it.
    MakeoverForm form{findTemplateProfile(gender, templateId), {}, color};
    if (form.profile == nullptr) {
        return badRequest("\"templateID\" names no template of this session's gender");
    }
    const auto colour = colourFromField(color);
    const auto size = sizeFromField(request.params.find("browSize")->second);
    const auto density = densityFromField(request.params.find("density")->second);
    if (!colour) {
        return badRequest("\"color\" is neither \"black\" nor \"brown1\"");
    }
    if (!size) {
        return badRequest("\"browSize\" is none of S, M and L");
    }
    // For a man, "S" is refused even though it reads as a valid size.
    if (gender == Gender::Man && *size == BrowSize::Small) {
        return badRequest("\"browSize\" S is not offered to a man");
    }
    if (!density) {
        return badRequest("\"density\" is no number from 0 to 1");
    }
    form.style = BrowStyle{*colour, *density, *size};
    return form;
}

}  // namespace refserver
