/*
 * Draws a label's text by copying its font, colour, alignment, line count, shrink settings and
 * line spacing into a TextStyle and handing that to the context's TextPainter with the bounds. A
 * TypewriterLabel also passes its revealed byte count and effect colour as the style's leading
 * bytes and colour.
 */
#include "platform/render/ContentDrawers.h"
#include "platform/ui/TypewriterLabel.h"
#include "platform/ui/UILabel.h"

namespace platform {

void drawLabelContent(const UILabel& label, const Rect& bounds, DrawContext& context) {
    TextStyle style;
    style.font = label.font();
    style.color = label.textColor();
    style.alignment = label.textAlignment();
    style.numberOfLines = label.numberOfLines();
    style.shrinksToFit = label.adjustsFontSizeToFitWidth();
    style.minimumScaleFactor = label.minimumScaleFactor();
    style.lineSpacing = label.lineSpacing();
    if (const auto* typewriter = dynamic_cast<const TypewriterLabel*>(&label)) {
        style.leadingBytes = typewriter->revealedByteCount();
        style.leadingColor = typewriter->effectColor();
    }
    context.text.draw(context.cairo, label.text(), style, bounds);
}

}  // namespace platform
