#pragma once

#include "server/BrowRenderer.h"
#include "server/BrowTemplates.h"
#include "server/FaceLandmarks.h"
#include "server/McuJpeg.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace refserver {

// A try-on's two pictures as JPEG files.
struct EncodedTryOn {
    std::string result;
    std::string browLine;
};

// What every makeover of one photo draws on, made once: the photo without its brows and the light
// copy, each encoded whole, and their pixels only where some template at some size can change
// them. A makeover then draws and encodes that small part alone, and its files decode to exactly
// what renderTryOn's pictures encoded whole decode to.
class TryOnCanvas {
public:
    // Removes the brows and encodes; absent when the encoder fails.
    static std::optional<TryOnCanvas> make(const cv::Mat& photo, const FaceLandmarks& landmarks,
                                           const BrowTemplates& templates, int quality);

    // Absent when the encoder fails.
    std::optional<EncodedTryOn> render(const FaceLandmarks& landmarks, const BrowTemplate& brow,
                                       const BrowStyle& style) const;

    // The memory it keeps.
    std::size_t footprint() const;

private:
    TryOnCanvas(BrowSetting setting, McuJpeg browless, McuJpeg lightCopy, PicturePart browlessPart,
                PicturePart lightPart, PicturePart photoPart);

    BrowSetting setting_;
    McuJpeg browless_;
    McuJpeg lightCopy_;
    PicturePart browlessPart_;
    PicturePart lightPart_;
    PicturePart photoPart_;
};

}  // namespace refserver
