/*
 * Builds the per-photo canvas and draws each makeover on it. make encodes the light copy and the
 * photo on two threads while the brows are removed. It then re-encodes only the MCUs around the
 * removal area into the photo's file to get the brow-free one. It also keeps pixel copies of the
 * MCU-aligned union of every template's try-on area at every size. render is const: it draws on
 * clones of those pixels over one template's area and re-encodes just that area into the stored
 * files.
 */
#include "server/TryOnCanvas.h"

#include "server/BrowRemoval.h"

#include <future>

namespace refserver {

namespace {

constexpr BrowSize everySize[] = {BrowSize::Small, BrowSize::Medium, BrowSize::Large};

// The part of a picture over `area`, a copy of its own: makeovers draw on it side by side.
PicturePart copyOf(const PicturePart& part, cv::Rect area) {
    // Subtracting the part's corner moves the area into the part's own pixels: a part at (100,50)
    // and an area at (120,60) read from column 20, row 10. The clone keeps a makeover's drawing
    // out of the shared part.
    return {area, part.pixels(area - part.area.tl()).clone()};
}

std::size_t pixelBytes(const PicturePart& part) { return part.pixels.total() * part.pixels.elemSize(); }

}  // namespace

TryOnCanvas::TryOnCanvas(BrowSetting setting, McuJpeg browless, McuJpeg lightCopy, PicturePart browlessPart,
                         PicturePart lightPart, PicturePart photoPart)
    : setting_(setting),
      browless_(std::move(browless)),
      lightCopy_(std::move(lightCopy)),
      browlessPart_(std::move(browlessPart)),
      lightPart_(std::move(lightPart)),
      photoPart_(std::move(photoPart)) {}

std::optional<TryOnCanvas> TryOnCanvas::make(const cv::Mat& photo, const FaceLandmarks& landmarks,
                                             const BrowTemplates& templates, int quality) {
    // The light copy and the photo are encoded while the brows are removed: each takes a while on a
    // large photo. The brow-free picture differs from the photo only around the brows, whose MCUs
    // are then encoded again.
    const cv::Mat light = lightCopy(photo);
    // Both lambdas capture by reference; each future is waited on before this function returns, so
    // light and photo stay alive while they are encoded.
    auto encodedLight = std::async(std::launch::async, [&] { return McuJpeg::encode(light, quality); });
    auto encodedPhoto = std::async(std::launch::async, [&] { return McuJpeg::encode(photo, quality); });
    const cv::Mat browless = removeBrows(photo, landmarks);
    auto lightJpeg = encodedLight.get();
    auto photoJpeg = encodedPhoto.get();
    if (!photoJpeg || !lightJpeg) {
        return std::nullopt;
    }
    // With nothing to remove, the photo's own file serves as the brow-free one.
    const cv::Rect removed = photoJpeg->mcuAligned(removalArea(landmarks, photo.size()));
    auto encodedBrowless = removed.empty() ? std::optional<McuJpeg>(std::move(*photoJpeg))
                                           : photoJpeg->patched(removed, browless(removed));
    if (!encodedBrowless) {
        return std::nullopt;
    }

    const BrowSetting setting = browSettingOf(photo, browless, landmarks);
    cv::Rect reach;
    // The union starts from an empty rectangle, so the first area becomes the reach and every
    // later one widens it.
    for (const BrowTemplate* brow : templates.all()) {
        for (const BrowSize size : everySize) {
            reach |= tryOnArea(landmarks, *brow, size, setting);
        }
    }
    const cv::Rect kept = encodedBrowless->mcuAligned(reach);
    return TryOnCanvas(setting, std::move(*encodedBrowless), std::move(*lightJpeg),
                       {kept, browless(kept).clone()}, {kept, light(kept).clone()}, {kept, photo(kept).clone()});
}

std::optional<EncodedTryOn> TryOnCanvas::render(const FaceLandmarks& landmarks, const BrowTemplate& brow,
                                                const BrowStyle& style) const {
    // An empty area means this template draws nothing, so the stored files are returned whole.
    const cv::Rect area = browless_.mcuAligned(tryOnArea(landmarks, brow, style.size, setting_));
    if (area.empty()) {  // no brow to draw: the pictures stay as they are
        return EncodedTryOn{browless_.bytes(), lightCopy_.bytes()};
    }
    // Only pixels inside the kept part can be drawn; an area reaching beyond it yields no result.
    if ((area & browlessPart_.area) != area) {
        return std::nullopt;
    }
    PicturePart result = copyOf(browlessPart_, area);
    PicturePart browLine = copyOf(lightPart_, area);
    if (!drawTryOn(result, browLine, photoPart_, landmarks, brow, style, setting_)) {
        return std::nullopt;
    }
    // Only the drawn area is encoded again, onto a copy of each stored file.
    auto resultFile = browless_.withArea(area, result.pixels);
    auto browLineFile = lightCopy_.withArea(area, browLine.pixels);
    if (!resultFile || !browLineFile) {
        return std::nullopt;
    }
    return EncodedTryOn{std::move(*resultFile), std::move(*browLineFile)};
}

// Counts the object itself, both encoded files and the bytes of the three pixel copies.
std::size_t TryOnCanvas::footprint() const {
    return sizeof(*this) + browless_.footprint() + lightCopy_.footprint() + pixelBytes(browlessPart_) +
           pixelBytes(lightPart_) + pixelBytes(photoPart_);
}

}  // namespace refserver
