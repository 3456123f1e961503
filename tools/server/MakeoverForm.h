#pragma once

#include "server/BrowStyle.h"
#include "server/Refusal.h"
#include "server/TemplateTable.h"

#include <httplib.h>

#include <string>
#include <variant>

namespace refserver {

// The makeover request: a URL-encoded form in the body (the content type says so, the query string
// is empty) of exactly "templateID", "browSize", "density" and "color", in any order, for a
// template of the session's gender; men have no size "S".
struct MakeoverForm {
    const TemplateProfile* profile;
    BrowStyle style;
    std::string colourField;
};

std::variant<MakeoverForm, Refusal> readMakeoverForm(const httplib::Request& request, Gender gender);

}  // namespace refserver
