#include "server/TemplateTable.h"

#include <algorithm>
#include <array>

namespace refserver {

namespace {

// Flat brows suit long faces and arched or lifted ones round and square faces; brows set high above
// the eyes take the flatter, fuller shapes.
constexpr std::array womanTemplates{
    TemplateProfile{"B004", 1.06, 0.25},  // willow leaf: suits most faces
    TemplateProfile{"P003", 0.96, 0.28},  // flat: long faces
    TemplateProfile{"B001", 1.08, 0.24},  // standard
    TemplateProfile{"A002", 1.20, 0.22},  // lifted: round faces
    TemplateProfile{"S005", 1.14, 0.23},  // crescent: square faces
    TemplateProfile{"Y006", 0.94, 0.30},  // straight: long faces
};

constexpr std::array manTemplates{
    TemplateProfile{"NJ001", 1.08, 0.22},  // sword
    TemplateProfile{"NJ002", 0.98, 0.27},  // flat straight
    TemplateProfile{"NJ003", 1.16, 0.24},  // thick
    TemplateProfile{"NJ004", 1.12, 0.20},  // rising
};

}  // namespace

std::optional<Gender> genderFromField(std::string_view sex) {
    if (sex == "woman") {
        return Gender::Woman;
    }
    if (sex == "man") {
        return Gender::Man;
    }
    return std::nullopt;
}

std::span<const TemplateProfile> templateProfiles(Gender gender) {
    if (gender == Gender::Woman) {
        return womanTemplates;
    }
    return manTemplates;
}

const TemplateProfile* findTemplateProfile(Gender gender, std::string_view id) {
    const auto table = templateProfiles(gender);
    const auto found =
        std::find_if(table.begin(), table.end(), [&](const TemplateProfile& profile) { return profile.id == id; });
    return found == table.end() ? nullptr : &*found;
}

}  // namespace refserver
