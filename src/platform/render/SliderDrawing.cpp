/*
 * Draws a slider: a 2-point track split at the thumb's centre, tinted to its left and grey to its
 * right, then a shadow circle with a white thumb over it.
 */
#include "platform/render/ContentDrawers.h"
#include "platform/render/Shapes.h"
#include "platform/render/SystemColors.h"
#include "platform/ui/UISlider.h"

namespace platform {

void drawSliderContent(const UISlider& slider, const Rect& bounds, DrawContext& context) {
    constexpr double kTrackHeight = 2;
    constexpr double kThumbRadius = 14;
    const Rect thumb = slider.thumbRect();
    // Moves the thumb's centre from the slider's bounds into the drawing bounds. A thumb at 50 in
    // bounds starting at 0, drawn at 100, lands at 150.
    const double thumbX = thumb.midX() - slider.bounds().minX() + bounds.minX();
    const double trackTop = bounds.midY() - kTrackHeight / 2;
    fillRoundedRect(context, Rect(bounds.minX(), trackTop, thumbX - bounds.minX(), kTrackHeight), kTrackHeight / 2,
                    systemColors::tint());
    fillRoundedRect(context, Rect(thumbX, trackTop, bounds.maxX() - thumbX, kTrackHeight), kTrackHeight / 2,
                    systemColors::track());
    fillCircle(context, {thumbX, bounds.midY() + 1}, kThumbRadius + 0.5, systemColors::shadow());
    fillCircle(context, {thumbX, bounds.midY()}, kThumbRadius, UIColor::white());
}

}  // namespace platform
