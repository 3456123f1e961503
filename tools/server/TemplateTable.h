#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace refserver {

enum class Gender { Woman, Man };

// The upload's "sex" field: "woman" or "man".
std::optional<Gender> genderFromField(std::string_view sex);

// The face each template suits best, in the measures of FaceMeasures.
struct TemplateProfile {
    std::string_view id;
    double faceRatio;
    double browEyeRatio;
};

// Every template of a gender, in the order the app's tables list them.
std::span<const TemplateProfile> templateProfiles(Gender gender);

// The profile of a template of that gender; null for any other id.
const TemplateProfile* findTemplateProfile(Gender gender, std::string_view id);

}  // namespace refserver
