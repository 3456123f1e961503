/*
 * Turns litehtml's paint requests into Cairo paths and fills: rounded rectangles, stacked clips,
 * colour and picture backgrounds, borders and list bullets. addRoundedRectangle is the shared path
 * builder, and fitted shrinks corner radii that would not fit their box before any path is built.
 * Borders take one of two routes: when every drawn side has the same colour and is unbroken, a
 * single even-odd ring is filled; otherwise each side is painted alone, as a quadrilateral or a
 * dashed centre line. Each painter brackets its work in cairo_save and cairo_restore, so fill
 * rule, dash, source and clip never leak to the next call.
 */
#include "platform/web/WebPainting.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace platform {
namespace {

// Control points at this share of a quarter ellipse's radius make a Bézier curve follow it.
constexpr double kArcHandle = 1 - 0.5523;
// An axis that is not clipped becomes the span from -10,000,000 to 10,000,000, which still fits in
// the int fields of litehtml::position.
constexpr double kOpenClipReach = 1e7;

// litehtml colour channels run from 0 to 255; Cairo wants 0 to 1.
void setColour(cairo_t* cairo, const litehtml::web_color& colour) {
    cairo_set_source_rgba(cairo, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0);
}

// Radii that do not fit the box shrink together, keeping their proportions.
litehtml::border_radiuses fitted(const litehtml::position& box, litehtml::border_radiuses radii) {
    // One shared factor scales all eight radii, so every corner keeps its shape. Example: a box
    // 100 wide with top radii 80 and 60 needs 140, so the factor is 100/140 ≈ 0.714, and the radii
    // become 57 and 42 after truncation.
    double factor = 1;
    const auto limit = [&factor](double available, double needed) {
        // The needed > 0 test keeps a zero sum from ever being used as a divisor.
        if (needed > available && needed > 0) {
            factor = std::min(factor, available / needed);
        }
    };
    limit(box.width, radii.top_left_x + radii.top_right_x);
    limit(box.width, radii.bottom_left_x + radii.bottom_right_x);
    limit(box.height, radii.top_left_y + radii.bottom_left_y);
    limit(box.height, radii.top_right_y + radii.bottom_right_y);
    if (factor < 1) {
        for (int* radius : {&radii.top_left_x, &radii.top_left_y, &radii.top_right_x, &radii.top_right_y,
                            &radii.bottom_right_x, &radii.bottom_right_y, &radii.bottom_left_x,
                            &radii.bottom_left_y}) {
            *radius = static_cast<int>(*radius * factor);
        }
    }
    return radii;
}

bool isRounded(const litehtml::border_radiuses& radii) {
    return radii.top_left_x > 0 || radii.top_right_x > 0 || radii.bottom_right_x > 0 || radii.bottom_left_x > 0 ||
           radii.top_left_y > 0 || radii.top_right_y > 0 || radii.bottom_right_y > 0 || radii.bottom_left_y > 0;
}

bool isDrawn(const litehtml::border& side) {
    return side.width > 0 && side.style != litehtml::border_style_none && side.style != litehtml::border_style_hidden;
}

bool isBroken(const litehtml::border& side) {
    return side.style == litehtml::border_style_dotted || side.style == litehtml::border_style_dashed;
}

bool sameLook(const litehtml::border& a, const litehtml::border& b) {
    return a.color.red == b.color.red && a.color.green == b.color.green && a.color.blue == b.color.blue &&
           a.color.alpha == b.color.alpha && !isBroken(a) && !isBroken(b);
}

// The ring between the border box and the padding box, filled even-odd: rounded corners stay
// rounded on both edges.
void fillBorderRing(cairo_t* cairo, const litehtml::borders& borders, const litehtml::position& box) {
    // The outer radii are fitted first, so the inner ones are derived from what is actually drawn.
    const litehtml::border_radiuses outer = fitted(box, borders.radius);
    // Sides that are not drawn count as zero width, so the ring is open on that side of the box.
    litehtml::margins widths;
    widths.left = isDrawn(borders.left) ? borders.left.width : 0;
    widths.right = isDrawn(borders.right) ? borders.right.width : 0;
    widths.top = isDrawn(borders.top) ? borders.top.width : 0;
    widths.bottom = isDrawn(borders.bottom) ? borders.bottom.width : 0;
    litehtml::position inner = box;
    inner -= widths;
    litehtml::border_radiuses innerRadii = outer;
    // Each inner radius is its outer radius less the adjoining border widths, which keeps the two
    // edges of a rounded corner concentric.
    innerRadii -= widths;

    cairo_save(cairo);
    // The inner path runs in the same direction as the outer one; even-odd, unlike winding, still
    // cancels the inside in that case.
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
    addRoundedRectangle(cairo, box, outer);
    // When the borders fill the whole box there is no hole, and the whole rounded box is painted.
    if (inner.width > 0 && inner.height > 0) {
        addRoundedRectangle(cairo, inner, fitted(inner, innerRadii));
    }
    // Only called when all drawn sides share a colour, so the first drawn side in the order top,
    // right, bottom, left gives it. Left is the last fallback because at least one side is drawn.
    const litehtml::border& visible = isDrawn(borders.top) ? borders.top
                                      : isDrawn(borders.right) ? borders.right
                                      : isDrawn(borders.bottom) ? borders.bottom
                                                                : borders.left;
    setColour(cairo, visible.color);
    cairo_fill(cairo);
    cairo_restore(cairo);
}

// The geometry of one border side, for both ways of painting it.
struct SideGeometry {
    const litehtml::border* side;
    // Four x,y pairs, so eight numbers. The inner corners sit on the neighbouring sides' widths,
    // which makes diagonal joins at the corners.
    std::array<double, 8> corners;  // outer start, outer end, inner end, inner start
    // Start x,y and end x,y of the line through the middle of the side's band.
    std::array<double, 4> centreLine;
};

void paintSide(cairo_t* cairo, const SideGeometry& geometry) {
    const litehtml::border& side = *geometry.side;
    if (!isDrawn(side)) {
        return;
    }
    cairo_save(cairo);
    setColour(cairo, side.color);
    if (isBroken(side)) {
        // A single dash entry gives equal on and off lengths: a dotted side of width 2 paints 2 on
        // and 2 off, and a dashed side paints 6 and 6.
        const double dash = side.style == litehtml::border_style_dotted ? side.width : 3.0 * side.width;
        cairo_set_dash(cairo, &dash, 1, 0);
        // A stroke as wide as the side, along its centre line, covers exactly the band of the
        // border.
        cairo_set_line_width(cairo, side.width);
        cairo_move_to(cairo, geometry.centreLine[0], geometry.centreLine[1]);
        cairo_line_to(cairo, geometry.centreLine[2], geometry.centreLine[3]);
        cairo_stroke(cairo);
    } else {
        const auto& c = geometry.corners;
        // Solid sides fill the quadrilateral built by paintBorders.
        cairo_move_to(cairo, c[0], c[1]);
        cairo_line_to(cairo, c[2], c[3]);
        cairo_line_to(cairo, c[4], c[5]);
        cairo_line_to(cairo, c[6], c[7]);
        cairo_close_path(cairo);
        cairo_fill(cairo);
    }
    cairo_restore(cairo);
}

}  // namespace

void addRoundedRectangle(cairo_t* cairo, const litehtml::position& box, const litehtml::border_radiuses& radii) {
    // Square corners need only cairo_rectangle, which starts its own sub-path.
    if (!isRounded(radii)) {
        cairo_rectangle(cairo, box.x, box.y, box.width, box.height);
        return;
    }
    const litehtml::border_radiuses r = fitted(box, radii);
    const double x = box.x;
    const double y = box.y;
    const double right = box.right();
    const double bottom = box.bottom();
    // kArcHandle is measured back from the box corner, so a radius of 10 puts the handle 4.477
    // from the corner, which is 5.523 along the tangent from where the arc starts.
    const double k = kArcHandle;
    // A new sub-path keeps this shape from being joined to a current point left by earlier path
    // calls, such as the outer ring before the inner one.
    cairo_new_sub_path(cairo);
    // The path runs clockwise, starting just after the top-left arc and ending with that arc.
    cairo_move_to(cairo, x + r.top_left_x, y);
    cairo_line_to(cairo, right - r.top_right_x, y);
    cairo_curve_to(cairo, right - r.top_right_x * k, y, right, y + r.top_right_y * k, right, y + r.top_right_y);
    cairo_line_to(cairo, right, bottom - r.bottom_right_y);
    cairo_curve_to(cairo, right, bottom - r.bottom_right_y * k, right - r.bottom_right_x * k, bottom,
                   right - r.bottom_right_x, bottom);
    cairo_line_to(cairo, x + r.bottom_left_x, bottom);
    cairo_curve_to(cairo, x + r.bottom_left_x * k, bottom, x, bottom - r.bottom_left_y * k, x,
                   bottom - r.bottom_left_y);
    cairo_line_to(cairo, x, y + r.top_left_y);
    cairo_curve_to(cairo, x, y + r.top_left_y * k, x + r.top_left_x * k, y, x + r.top_left_x, y);
    cairo_close_path(cairo);
}

void applyClips(cairo_t* cairo, const std::vector<WebClip>& clips) {
    // Each cairo_clip intersects with the clip already in force, so clips only narrow. Callers
    // bracket this with save and restore to undo them.
    for (const WebClip& clip : clips) {
        litehtml::position box = clip.box;
        if (!clip.clipsX) {
            box.x = static_cast<int>(-kOpenClipReach);
            box.width = static_cast<int>(2 * kOpenClipReach);
        }
        if (!clip.clipsY) {
            box.y = static_cast<int>(-kOpenClipReach);
            box.height = static_cast<int>(2 * kOpenClipReach);
        }
        addRoundedRectangle(cairo, box, clip.radii);
        cairo_clip(cairo);
    }
}

// The colour and the picture are both confined to the clip box and its rounded corners.
void paintBackground(cairo_t* cairo, const litehtml::background_paint& bg, cairo_surface_t* image) {
    cairo_save(cairo);
    addRoundedRectangle(cairo, bg.clip_box, bg.border_radius);
    cairo_clip(cairo);
    if (bg.color.alpha > 0) {
        setColour(cairo, bg.color);
        cairo_paint(cairo);
    }
    if (image != nullptr) {
        const double imageWidth = cairo_image_surface_get_width(image);
        const double imageHeight = cairo_image_surface_get_height(image);
        // A zero size in bg.image_size means the picture's own size in that direction.
        const double width = bg.image_size.width > 0 ? bg.image_size.width : imageWidth;
        const double height = bg.image_size.height > 0 ? bg.image_size.height : imageHeight;
        // The repeat mode narrows the clip: one tile, a horizontal band, a vertical band, or the
        // whole clip box.
        switch (bg.repeat) {
            case litehtml::background_repeat_no_repeat:
                cairo_rectangle(cairo, bg.position_x, bg.position_y, width, height);
                cairo_clip(cairo);
                break;
            case litehtml::background_repeat_repeat_x:
                cairo_rectangle(cairo, bg.clip_box.x, bg.position_y, bg.clip_box.width, height);
                cairo_clip(cairo);
                break;
            case litehtml::background_repeat_repeat_y:
                cairo_rectangle(cairo, bg.position_x, bg.clip_box.y, width, bg.clip_box.height);
                cairo_clip(cairo);
                break;
            case litehtml::background_repeat_repeat:
                break;
        }
        // Zero sizes would divide by zero in the pattern's scale.
        if (width > 0 && height > 0 && imageWidth > 0 && imageHeight > 0) {
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
            cairo_matrix_t matrix;
            // The pattern matrix maps user space to picture space: first subtract the position,
            // then scale. Example: a picture 20 wide drawn 40 wide at position_x 10 maps user x 30
            // to (30 - 10) × 0.5 = 10, the picture's middle.
            cairo_matrix_init_scale(&matrix, imageWidth / width, imageHeight / height);
            cairo_matrix_translate(&matrix, -bg.position_x, -bg.position_y);
            cairo_pattern_set_matrix(pattern, &matrix);
            // With no repeat, the clip rectangle already limits the picture to one tile, so PAD
            // only matters at that tile's edges.
            cairo_pattern_set_extend(pattern, bg.repeat == litehtml::background_repeat_no_repeat ? CAIRO_EXTEND_PAD
                                                                                                  : CAIRO_EXTEND_REPEAT);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
            cairo_set_source(cairo, pattern);
            cairo_paint(cairo);
            cairo_pattern_destroy(pattern);
        }
    }
    cairo_restore(cairo);
}

void paintBorders(cairo_t* cairo, const litehtml::borders& borders, const litehtml::position& box) {
    // Sides are checked in the same order fillBorderRing uses to pick its colour.
    const std::array<const litehtml::border*, 4> sides{&borders.top, &borders.right, &borders.bottom, &borders.left};
    const litehtml::border* first = nullptr;
    bool uniform = true;
    for (const litehtml::border* side : sides) {
        if (!isDrawn(*side)) {
            continue;
        }
        // A side joins the uniform set only if it matches the first drawn side. Style differences
        // other than dotted or dashed do not count.
        uniform = uniform && (first == nullptr || sameLook(*first, *side));
        first = first == nullptr ? side : first;
    }
    // No side is drawn, so there is nothing to paint.
    if (first == nullptr) {
        return;
    }
    if (uniform) {
        fillBorderRing(cairo, borders, box);
        return;
    }
    // On this route corner radii are not used; each side is a straight-edged quadrilateral or
    // line.
    const double x = box.x;
    const double y = box.y;
    const double right = box.right();
    const double bottom = box.bottom();
    const double top = isDrawn(borders.top) ? borders.top.width : 0;
    const double rightWidth = isDrawn(borders.right) ? borders.right.width : 0;
    const double bottomWidth = isDrawn(borders.bottom) ? borders.bottom.width : 0;
    const double left = isDrawn(borders.left) ? borders.left.width : 0;
    // Example: box 0,0 100×50 with top 4, right 2 and left 1 gives the top side the corners (0,0),
    // (100,0), (98,4), (1,4).
    paintSide(cairo, {&borders.top,
                      {x, y, right, y, right - rightWidth, y + top, x + left, y + top},
                      {x, y + top / 2, right, y + top / 2}});
    paintSide(cairo, {&borders.right,
                      {right, y, right, bottom, right - rightWidth, bottom - bottomWidth, right - rightWidth, y + top},
                      {right - rightWidth / 2, y, right - rightWidth / 2, bottom}});
    paintSide(cairo, {&borders.bottom,
                      {right, bottom, x, bottom, x + left, bottom - bottomWidth, right - rightWidth, bottom - bottomWidth},
                      {x, bottom - bottomWidth / 2, right, bottom - bottomWidth / 2}});
    paintSide(cairo, {&borders.left,
                      {x, bottom, x, y, x + left, y + top, x + left, bottom - bottomWidth},
                      {x + left / 2, y, x + left / 2, bottom}});
}

void paintListBullet(cairo_t* cairo, const litehtml::list_marker& marker) {
    const litehtml::position& box = marker.pos;
    // An empty marker box draws nothing.
    if (box.width <= 0 || box.height <= 0) {
        return;
    }
    cairo_save(cairo);
    setColour(cairo, marker.color);
    // The radius is half the shorter edge, so the bullet is round inside a box that is not square.
    const double radius = std::min(box.width, box.height) / 2.0;
    const double centreX = box.x + box.width / 2.0;
    const double centreY = box.y + box.height / 2.0;
    switch (marker.marker_type) {
        case litehtml::list_style_type_square:
            cairo_rectangle(cairo, box.x, box.y, box.width, box.height);
            cairo_fill(cairo);
            break;
        case litehtml::list_style_type_circle:
            // A 1-wide stroke at radius - 0.5 puts its outer edge on the box's edge: a 6×6 box
            // strokes at 2.5, reaching 3. The stroke radius never goes below 0.5.
            cairo_set_line_width(cairo, 1);
            cairo_arc(cairo, centreX, centreY, std::max(radius - 0.5, 0.5), 0, 2 * std::numbers::pi);
            cairo_stroke(cairo);
            break;
        // Disc and any other type is a filled circle.
        default:
            cairo_arc(cairo, centreX, centreY, radius, 0, 2 * std::numbers::pi);
            cairo_fill(cairo);
            break;
    }
    cairo_restore(cairo);
}

}  // namespace platform
