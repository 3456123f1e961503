/*
 * Keeps antialiased coverage masks of outlines that are not rectangles, keyed by the outline and
 * the matrix, and blends colours through them into a frame. An outline gets a mask only the second
 * frame in a row it is drawn: on first use draw returns false and the caller draws it itself. At
 * endFrame each mask not used in that frame is released. An opaque colour is blended into the
 * pixels directly with arithmetic matching Cairo's; a translucent one goes through
 * cairo_mask_surface.
 */
#include "platform/render/ShapeCoverageCache.h"

#include <algorithm>
#include <cmath>

#include "platform/render/DeviceRegionCache.h"
#include "platform/render/Shapes.h"

namespace platform {
namespace {

// Device pixels kept around the outline for the soft edge of its antialiasing.
constexpr int kMargin = 2;

// Masks are drawn in Cairo's default style, so only a state in that style may reuse them.
bool inDefaultStyle(cairo_t* cairo) {
    return cairo_get_operator(cairo) == CAIRO_OPERATOR_OVER && cairo_get_antialias(cairo) == CAIRO_ANTIALIAS_DEFAULT &&
           cairo_get_fill_rule(cairo) == CAIRO_FILL_RULE_WINDING && cairo_get_tolerance(cairo) == 0.1 &&
           cairo_get_line_cap(cairo) == CAIRO_LINE_CAP_BUTT && cairo_get_line_join(cairo) == CAIRO_LINE_JOIN_MITER &&
           cairo_get_miter_limit(cairo) == 10;
}

// Straight into a frame's own pixels: not into a group, whose fresh surface Cairo fills by other rules.
bool drawsStraightIntoImage(cairo_t* cairo) {
    cairo_surface_t* target = cairo_get_target(cairo);
    if (cairo_get_group_target(cairo) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) {
        return false;
    }
    double offsetX = 0, offsetY = 0, scaleX = 0, scaleY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    // A device offset or scale would move drawing away from the device pixels the mask was made
    // for.
    return offsetX == 0 && offsetY == 0 && scaleX == 1 && scaleY == 1;
}

// Only outlines whose every number is finite are cached.
bool isFinite(const ShapeOutline& outline) {
    for (const double value : {outline.rect.origin.x, outline.rect.origin.y, outline.rect.size.width,
                               outline.rect.size.height, outline.centre.x, outline.centre.y, outline.radius,
                               outline.lineWidth}) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

// The device pixels the outline may touch under the matrix.
DeviceRect coverageBounds(const ShapeOutline& outline, const cairo_matrix_t& matrix) {
    const Rect box = outline.kind == ShapeOutline::Kind::Circle
                         ? Rect(outline.centre.x - outline.radius, outline.centre.y - outline.radius,
                                2 * outline.radius, 2 * outline.radius)
                         : outline.rect;
    // A negative line width counts as none; kMargin then widens the box by 2 pixels on each side.
    const double half = std::max(0.0, outline.lineWidth / 2);
    return devicePixelsAround(matrix, box.minX() - half, box.minY() - half, box.size.width + 2 * half,
                              box.size.height + 2 * half, kMargin);
}

// The outline's coverage, drawn by Cairo with the frame's own matrix: the mask's offset moves the
// device pixels by whole pixels only, which leaves every edge's coverage as it is on the frame.
cairo_surface_t* makeCoverage(const ShapeOutline& outline, const cairo_matrix_t& matrix, const DeviceRect& bounds) {
    cairo_surface_t* coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, bounds.width, bounds.height);
    if (cairo_surface_status(coverage) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(coverage);
        return nullptr;
    }
    // The offset puts the first pixel of `bounds` at the mask's origin while drawing uses the
    // frame's own matrix.
    cairo_surface_set_device_offset(coverage, -bounds.x, -bounds.y);
    cairo_t* cairo = cairo_create(coverage);
    cairo_set_matrix(cairo, &matrix);
    drawOutline(cairo, outline, UIColor::black());
    cairo_destroy(cairo);
    cairo_surface_flush(coverage);
    // Composited as a mask, its pixels are placed where the frame asks.
    cairo_surface_set_device_offset(coverage, 0, 0);
    return coverage;
}

// How Cairo keeps a colour: 16-bit premultiplied channels, of which a pixel takes the high bytes.
std::uint16_t cairoShort(double value) { return static_cast<std::uint16_t>(value * 65535.0 + 0.5); }

struct CairoColor {
    std::uint32_t pixel;
    bool opaque;
};

CairoColor cairoColor(const UIColor& color) {
    // Channels are clamped and premultiplied by alpha; a colour counts as opaque when its 16-bit
    // alpha reaches 0xff00, the high byte being 255.
    const double alpha = std::clamp(color.alpha, 0.0, 1.0);
    const auto channel = [alpha](double value) {
        return static_cast<std::uint32_t>(cairoShort(std::clamp(value, 0.0, 1.0) * alpha) >> 8);
    };
    const std::uint16_t alphaShort = cairoShort(alpha);
    return {static_cast<std::uint32_t>(alphaShort >> 8) << 24 | channel(color.red) << 16 | channel(color.green) << 8 |
                channel(color.blue),
            alphaShort >= 0xff00};
}

// Two channels at once, each times `a` / 255 rounded as Cairo's span filler rounds it.
std::uint32_t multiplyPair(std::uint32_t pair, std::uint8_t a) {
    // `pair` holds two 8-bit channels, in bits 0–7 and 16–23; the add-and-shift gives round(c × a
    // / 255) for each. E.g. c = 255, a = 255: t = 65152, plus 254, shifted gives 255.
    const std::uint32_t t = (pair & 0xff00ff) * a + 0x7f007f;
    return ((t + ((t >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
}

std::uint32_t addPairSaturating(std::uint32_t a, std::uint32_t b) {
    std::uint32_t t = a + b;
    // A lane summing over 255 sets its bit 8, and 0x100 - 1 then ORs 0xff into it; e.g. 200 + 100
    // = 0x12C becomes 0xff. Without overflow the OR only touches bit 8, which the mask drops.
    t |= 0x1000100 - ((t >> 8) & 0xff00ff);
    return t & 0xff00ff;
}

// Blue and red, then green and alpha, are done as two pairs: source × coverage + destination ×
// (255 - coverage).
std::uint32_t blend(std::uint32_t source, std::uint8_t coverage, std::uint32_t destination) {
    const auto uncovered = static_cast<std::uint8_t>(~coverage);
    return addPairSaturating(multiplyPair(source, coverage), multiplyPair(destination, uncovered)) |
           addPairSaturating(multiplyPair(source >> 8, coverage), multiplyPair(destination >> 8, uncovered)) << 8;
}

// An opaque colour is blended into the target pixel by pixel, as Cairo fills the spans of a path.
void blendOpaque(cairo_surface_t* target, cairo_surface_t* coverage, int x, int y, std::uint32_t pixel) {
    // The target is flushed before its memory is written and marked dirty after, so Cairo's own
    // state stays in step with the pixels.
    cairo_surface_flush(target);
    unsigned char* rows = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const unsigned char* maskRows = cairo_image_surface_get_data(coverage);
    const int maskStride = cairo_image_surface_get_stride(coverage);
    const int width = cairo_image_surface_get_width(coverage);
    const int height = cairo_image_surface_get_height(coverage);
    for (int row = 0; row < height; ++row) {
        auto* pixels = reinterpret_cast<std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(y + row) * stride) + x;
        const unsigned char* mask = maskRows + static_cast<std::ptrdiff_t>(row) * maskStride;
        for (int column = 0; column < width; ++column) {
            const std::uint8_t a = mask[column];
            // Full coverage writes the colour outright; zero coverage leaves the pixel as it is.
            if (a == 0xff) {
                pixels[column] = pixel;
            } else if (a != 0) {
                pixels[column] = blend(pixel, a, pixels[column]);
            }
        }
    }
    cairo_surface_mark_dirty_rectangle(target, x, y, width, height);
}

}  // namespace

// Releases the mask each entry holds.
ShapeCoverageCache::~ShapeCoverageCache() {
    for (auto& [key, entry] : entries_) {
        cairo_surface_destroy(entry.coverage);
    }
}

// Returns false whenever the caller must draw the outline itself: a rectangle, non-finite numbers,
// a non-default style, a group or non-image target, a first sighting, a clip not aligned to pixels
// or not holding the mask, or a mask that could not be made.
bool ShapeCoverageCache::draw(cairo_t* cairo, const ShapeOutline& outline, const UIColor& color) {
    if (outline.isRectangle() || !isFinite(outline) || !inDefaultStyle(cairo) || !drawsStraightIntoImage(cairo)) {
        return false;
    }
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    // The matrix is part of the key, so any change of position or scale gives a new entry.
    const Key key{static_cast<double>(outline.kind), outline.rect.origin.x, outline.rect.origin.y,
                  outline.rect.size.width, outline.rect.size.height, outline.centre.x, outline.centre.y,
                  outline.radius, outline.lineWidth, matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0, matrix.y0};
    auto [found, added] = entries_.try_emplace(key);
    Entry& entry = found->second;
    // E.g. an outline first drawn in frame 5 is added and refused; drawn again in frame 6 it finds
    // lastUsedFrame 5 and gets a mask. If frame 6 skips it, endFrame erases the entry and frame 7
    // starts over.
    const bool settled = entry.coverage != nullptr || (!added && entry.lastUsedFrame + 1 == frame_);
    entry.lastUsedFrame = frame_;
    if (!settled) {
        return false;
    }
    // A made mask keeps its own rectangle; otherwise the bounds are worked out afresh.
    const DeviceRect bounds =
        entry.coverage != nullptr
            ? DeviceRect{entry.x, entry.y, cairo_image_surface_get_width(entry.coverage),
                         cairo_image_surface_get_height(entry.coverage)}
            : coverageBounds(outline, matrix);
    const auto clip = pixelAlignedClip(cairo);
    // blendOpaque ignores the clip, so the whole mask must lie inside a pixel-aligned clip.
    if (bounds.isEmpty() || !clip || !contains(*clip, bounds)) {
        return false;
    }
    if (entry.coverage == nullptr) {
        entry.coverage = makeCoverage(outline, matrix, bounds);
        entry.x = bounds.x;
        entry.y = bounds.y;
        if (entry.coverage == nullptr) {
            return false;
        }
    }
    const CairoColor cairoPaint = cairoColor(color);
    if (cairoPaint.opaque) {
        blendOpaque(cairo_get_target(cairo), entry.coverage, entry.x, entry.y, cairoPaint.pixel);
    } else {
        cairo_save(cairo);
        // With the identity matrix, entry.x and entry.y are device pixels, and the clip still
        // applies to the mask.
        cairo_identity_matrix(cairo);
        setSourceColor(cairo, color);
        cairo_mask_surface(cairo, entry.coverage, entry.x, entry.y);
        cairo_restore(cairo);
    }
    return true;
}

void ShapeCoverageCache::endFrame() {
    // Entries used in this frame are kept; the rest have their masks released and are removed
    // before the frame count moves on.
    std::erase_if(entries_, [this](auto& item) {
        if (item.second.lastUsedFrame == frame_) {
            return false;
        }
        cairo_surface_destroy(item.second.coverage);
        return true;
    });
    ++frame_;
}

}  // namespace platform
