#pragma once

#include "server/FaceMeasures.h"

#include <opencv2/core.hpp>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace refserver {

// One brow shape as made by make_templates.py: a grey mask (white is brow) drawn as the brow right
// of the nose in the photo, head on the left, and five points along its middle from head to tail.
struct BrowTemplate {
    std::string id;
    cv::Mat mask;
    cv::Mat hairFlow;  // which way its hairs lie: hairFlowOf(mask)
    std::array<cv::Point2f, 5> spine;
    BrowShape shape;
};

// The masks of every template in the table, read once at start.
class BrowTemplates {
public:
    // Fails, with the reason in `error`, unless the folder holds a mask for every template id.
    static std::optional<BrowTemplates> load(const std::string& folder, std::string& error);

    const BrowTemplate* find(std::string_view id) const;
    std::vector<const BrowTemplate*> all() const;

private:
    std::map<std::string, BrowTemplate, std::less<>> templates_;
};

}  // namespace refserver
