/*
 * Draws a table cell's built-in accessory (a chevron, a checkmark, an info button or a button with
 * a chevron) and its bottom separator. The accessory box comes from the cell and is shifted into
 * the drawing bounds, and a cell with its own accessory view gets none. The accessories are
 * stroked on Cairo directly, while the separator goes through fillRoundedRect.
 */
#include <algorithm>
#include <numbers>

#include "platform/render/ContentDrawers.h"
#include "platform/render/Shapes.h"
#include "platform/render/SystemColors.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"

namespace platform {
namespace {

constexpr double kSeparatorInset = 15;

void strokeChevron(cairo_t* cairo, const Rect& box, const UIColor& color) {
    // The height is capped at 13 and the width is 0.6 of it, so a 44-high box gets a centred
    // chevron 13 tall and 7.8 wide.
    const double height = std::min(box.size.height, 13.0);
    const double width = height * 0.6;
    const double left = box.midX() - width / 2;
    cairo_move_to(cairo, left, box.midY() - height / 2);
    cairo_line_to(cairo, left + width, box.midY());
    cairo_line_to(cairo, left, box.midY() + height / 2);
    setSourceColor(cairo, color);
    cairo_set_line_width(cairo, 2);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cairo);
}

void strokeCheckmark(cairo_t* cairo, const Rect& box) {
    // The three points sit at fractions of a square 0.7 of the box's shorter side, centred in the
    // box.
    const double side = std::min(box.size.width, box.size.height) * 0.7;
    const double left = box.midX() - side / 2, top = box.midY() - side / 2;
    cairo_move_to(cairo, left, top + side * 0.55);
    cairo_line_to(cairo, left + side * 0.38, top + side * 0.9);
    cairo_line_to(cairo, left + side, top + side * 0.1);
    setSourceColor(cairo, systemColors::tint());
    cairo_set_line_width(cairo, 2);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cairo);
}

void drawInfoButton(DrawContext& context, const Rect& box) {
    // Shrunk by 1 point so the 1-wide ring, which spreads half a point each way from the radius,
    // stays inside the box.
    const double radius = std::min(box.size.width, box.size.height) / 2 - 1;
    cairo_new_sub_path(context.cairo);
    cairo_arc(context.cairo, box.midX(), box.midY(), radius, 0, 2 * std::numbers::pi);
    setSourceColor(context.cairo, systemColors::tint());
    cairo_set_line_width(context.cairo, 1);
    cairo_stroke(context.cairo);
    TextStyle style;
    style.font = UIFont::boldSystemFontOfSize(radius * 1.3);
    style.color = systemColors::tint();
    style.alignment = NSTextAlignment::Center;
    context.text.draw(context.cairo, "i", style, box);
}

}  // namespace

void drawTableCellAccessory(const UITableViewCell& cell, const Rect& bounds, DrawContext& context) {
    if (cell.accessoryView()) {
        return;
    }
    Rect box = cell.accessoryRect();
    // Moves the accessory from the cell's own coordinates into the drawing bounds.
    box.origin.x += bounds.minX() - cell.bounds().minX();
    box.origin.y += bounds.minY() - cell.bounds().minY();
    switch (cell.accessoryType()) {
    case UITableViewCellAccessoryType::None:
        return;
    case UITableViewCellAccessoryType::DisclosureIndicator:
        strokeChevron(context.cairo, box, systemColors::chevron());
        return;
    case UITableViewCellAccessoryType::Checkmark:
        strokeCheckmark(context.cairo, box);
        return;
    case UITableViewCellAccessoryType::DetailButton:
        drawInfoButton(context, box);
        return;
    case UITableViewCellAccessoryType::DetailDisclosureButton:
        drawInfoButton(context, box);
        // The chevron goes 4 points to the right of the info button, in an 8-wide box of the same
        // height.
        strokeChevron(context.cairo, Rect(box.maxX() + 4, box.minY(), 8, box.size.height), systemColors::chevron());
        return;
    }
}

// A one-pixel line along the bottom of every row of a table that separates its rows.
void drawTableCellSeparator(const UITableViewCell& cell, const Rect& bounds, DrawContext& context) {
    const auto table = std::dynamic_pointer_cast<const UITableView>(cell.superview());
    if (!table || table->separatorStyle() != UITableViewCellSeparatorStyle::SingleLine) {
        return;
    }
    // One device pixel thick: at scale 2 the line is 0.5 points tall, sits at the very bottom of
    // the bounds and starts 15 points in.
    const double thickness = 1 / context.scale;
    // Drawn as a zero-radius rounded rect, so it goes through fillRoundedRect's empty checks and
    // the shape cache like the other fills.
    fillRoundedRect(context,
                    Rect(bounds.minX() + kSeparatorInset, bounds.maxY() - thickness,
                         bounds.size.width - kSeparatorInset, thickness),
                    0, table->separatorColor());
}

}  // namespace platform
