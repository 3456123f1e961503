#include "platform/render/TextPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <pango/pangocairo.h>

#include "platform/render/DeviceRegionCache.h"

namespace platform {
namespace {

int toPango(double points) { return static_cast<int>(points * PANGO_SCALE + 0.5); }

guint16 channel(double value) { return static_cast<guint16>(std::clamp(value, 0.0, 1.0) * 65535 + 0.5); }

// Pango reads a zero alpha as "inherit", so a clear colour is drawn at the faintest alpha instead.
void addColor(PangoAttrList* attributes, const UIColor& color, std::size_t start, std::size_t end) {
    PangoAttribute* foreground = pango_attr_foreground_new(channel(color.red), channel(color.green), channel(color.blue));
    PangoAttribute* alpha = pango_attr_foreground_alpha_new(std::max<guint16>(channel(color.alpha), 1));
    for (PangoAttribute* attribute : {foreground, alpha}) {
        attribute->start_index = static_cast<guint>(start);
        attribute->end_index = static_cast<guint>(end);
        pango_attr_list_insert(attributes, attribute);
    }
}

void colorText(PangoLayout* layout, const TextStyle& style, std::size_t length) {
    PangoAttrList* attributes = pango_attr_list_new();
    const std::size_t leading = std::min(style.leadingBytes, length);
    if (leading > 0) {
        addColor(attributes, style.leadingColor, 0, leading);
    }
    addColor(attributes, style.color, leading, length);
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
}

template <class Value>
void appendBytes(std::string& key, const Value& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void appendColor(std::string& key, const UIColor& color) {
    for (const double channel : {color.red, color.green, color.blue, color.alpha}) {
        appendBytes(key, channel);
    }
}

// Everything that changes how a text is set and coloured, as bytes after the text itself.
std::string layoutKey(const std::string& text, const TextStyle& style, Size box) {
    std::string key = text;
    appendBytes(key, style.font.pointSize);
    appendBytes(key, style.font.bold);
    appendColor(key, style.color);
    appendColor(key, style.leadingColor);
    appendBytes(key, style.leadingBytes);
    appendBytes(key, style.minimumScaleFactor);
    appendBytes(key, style.lineSpacing);
    appendBytes(key, box.width);
    appendBytes(key, box.height);
    appendBytes(key, style.numberOfLines);
    appendBytes(key, style.alignment);
    appendBytes(key, style.shrinksToFit);
    return key;
}

PangoAlignment pangoAlignment(NSTextAlignment alignment) {
    switch (alignment) {
    case NSTextAlignment::Center:
        return PANGO_ALIGN_CENTER;
    case NSTextAlignment::Right:
        return PANGO_ALIGN_RIGHT;
    case NSTextAlignment::Left:
    case NSTextAlignment::Justified:
    case NSTextAlignment::Natural:
        return PANGO_ALIGN_LEFT;
    }
    return PANGO_ALIGN_LEFT;
}

}  // namespace

// Metrics are not hinted, so a text measures the same at every device scale and transform.
TextPainter::TextPainter() : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
}

TextPainter::~TextPainter() {
    for (auto& [key, cached] : layouts_) {
        release(cached);
    }
    g_object_unref(context_);
    cairo_font_options_destroy(followedOptions_);
}

// Pango lays out every layout of the context again whenever the context is brought up to date with
// a drawing, even one whose scale and target are the same, so that is done only when they change.
// Where a text is drawn (the matrix's translation) does not matter to its layout.
void TextPainter::followDrawing(cairo_t* cairo) {
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cairo), options);
    const bool same = followedOptions_ != nullptr && cairo_font_options_equal(options, followedOptions_) &&
                      matrix.xx == followedMatrix_.xx && matrix.yx == followedMatrix_.yx &&
                      matrix.xy == followedMatrix_.xy && matrix.yy == followedMatrix_.yy;
    if (same) {
        cairo_font_options_destroy(options);
        return;
    }
    pango_cairo_update_context(cairo, context_);
    cairo_font_options_destroy(followedOptions_);
    followedOptions_ = options;
    followedMatrix_ = matrix;
}

// A layout is cheap to keep for a while, its picture is not: a text that changes every few frames
// would otherwise leave a picture behind at each change. A picture goes after a frame without it.
void TextPainter::endFrame() {
    for (auto entry = layouts_.begin(); entry != layouts_.end();) {
        CachedLayout& cached = entry->second;
        if (frame_ - cached.lastUsedFrame > kFramesKeptUnused) {
            release(cached);
            entry = layouts_.erase(entry);
            continue;
        }
        if (cached.placedFrame != frame_ && cached.picture != nullptr) {
            cairo_surface_destroy(cached.picture);
            cached.picture = nullptr;
        }
        ++entry;
    }
    ++frame_;
}

std::size_t TextPainter::pictureCount() const {
    return static_cast<std::size_t>(std::count_if(layouts_.begin(), layouts_.end(),
                                                  [](const auto& entry) { return entry.second.picture != nullptr; }));
}

PangoLayout* TextPainter::layoutFor(const std::string& text, const TextStyle& style, double pointSize, Size box) {
    PangoLayout* layout = pango_layout_new(context_);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family_static(font, kFontFamilies);
    pango_font_description_set_absolute_size(font, pointSize * PANGO_SCALE);
    pango_font_description_set_weight(font, style.font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);

    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_alignment(layout, pangoAlignment(style.alignment));
    pango_layout_set_justify(layout, style.alignment == NSTextAlignment::Justified);
    pango_layout_set_spacing(layout, toPango(style.lineSpacing));
    if (box.width > 0) {
        pango_layout_set_width(layout, toPango(box.width));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    if (style.numberOfLines == 1) {
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        pango_layout_set_height(layout, -1);
    } else if (style.numberOfLines > 1) {
        pango_layout_set_height(layout, -style.numberOfLines);
    } else {
        // Pango's default height of -1 would mean one line once ellipsizing is on.
        pango_layout_set_height(layout, box.height > 0 ? toPango(box.height) : G_MAXINT);
    }
    return layout;
}

// The largest size (to a quarter point) between the smallest allowed and the font's own at which
// nothing is cut off; the smallest allowed when even that does not fit.
double TextPainter::fittingPointSize(const std::string& text, const TextStyle& style, Size box) {
    const double full = style.font.pointSize;
    const auto fits = [&](double size) {
        PangoLayout* layout = layoutFor(text, style, size, box);
        const bool ellipsized = pango_layout_is_ellipsized(layout);
        g_object_unref(layout);
        return !ellipsized;
    };
    if (!style.shrinksToFit || fits(full)) {
        return full;
    }
    const double factor = style.minimumScaleFactor > 0 ? style.minimumScaleFactor : kSmallestShrink;
    double low = full * factor;
    double high = full;
    while (high - low > 0.25) {
        const double middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

void TextPainter::release(const CachedLayout& cached) {
    g_object_unref(cached.layout);
    cairo_surface_destroy(cached.picture);
}

TextPainter::CachedLayout& TextPainter::fittedLayout(const std::string& text, const TextStyle& style, Size box) {
    auto [entry, added] = layouts_.try_emplace(layoutKey(text, style, box));
    CachedLayout& cached = entry->second;
    if (added) {
        cached.layout = layoutFor(text, style, fittingPointSize(text, style, box), box);
        colorText(cached.layout, style, text.size());
        PangoRectangle logical;
        pango_layout_get_extents(cached.layout, nullptr, &logical);
        cached.textHeight = static_cast<double>(logical.height) / PANGO_SCALE;
    }
    cached.lastUsedFrame = frame_;
    return cached;
}

void TextPainter::draw(cairo_t* cairo, const std::string& text, const TextStyle& style, Rect box) {
    const bool leadingShows = style.leadingBytes > 0 && style.leadingColor.alpha > 0;
    if (text.empty() || (style.color.alpha <= 0 && !leadingShows) || box.size.width <= 0) {
        return;
    }
    followDrawing(cairo);
    CachedLayout& cached = fittedLayout(text, style, box.size);
    const Point origin{box.minX(), box.minY() + (box.size.height - cached.textHeight) / 2};
    if (drawPicture(cairo, cached, origin)) {
        return;
    }
    cairo_save(cairo);
    cairo_move_to(cairo, origin.x, origin.y);
    pango_cairo_show_layout(cairo, cached.layout);
    cairo_restore(cairo);
}

namespace {

// The device pixels around an area of a layout drawn at `origin` (Pango units from its top left),
// with a margin for the glyphs' antialiasing and hinting.
DeviceRect deviceBox(const cairo_matrix_t& matrix, Point origin, const PangoRectangle& area, int margin) {
    return devicePixelsAround(matrix, origin.x + static_cast<double>(area.x) / PANGO_SCALE,
                              origin.y + static_cast<double>(area.y) / PANGO_SCALE,
                              static_cast<double>(area.width) / PANGO_SCALE,
                              static_cast<double>(area.height) / PANGO_SCALE, margin);
}

bool overlap(const DeviceRect& a, const DeviceRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Pango hands each run of the text (a stretch in one font and colour) to Cairo on its own, and
// Cairo blends a pixel inked by two runs twice: a picture of the whole text draws as they do only
// when no pixel is near two runs.
bool runsKeepApart(PangoLayout* layout, const cairo_matrix_t& matrix, Point origin) {
    constexpr int kMargin = 2;
    std::vector<DeviceRect> inked;
    PangoLayoutIter* runs = pango_layout_get_iter(layout);
    bool apart = true;
    do {
        if (pango_layout_iter_get_run_readonly(runs) == nullptr) {
            continue;
        }
        PangoRectangle ink;
        pango_layout_iter_get_run_extents(runs, &ink, nullptr);
        const DeviceRect box = deviceBox(matrix, origin, ink, kMargin);
        apart = !box.isEmpty() && std::none_of(inked.begin(), inked.end(),
                                               [&](const DeviceRect& other) { return overlap(box, other); });
        inked.push_back(box);
    } while (apart && pango_layout_iter_next_run(runs));
    pango_layout_iter_free(runs);
    return apart;
}

}  // namespace

// Cairo sets each glyph on whole device pixels and blends each run's coverage in one go, so text
// whose runs keep apart, drawn alone onto clear pixels by the same transform and blended where it
// belongs, is the text drawn there. A clip that is not a device rectangle would cut it otherwise.
bool TextPainter::drawPicture(cairo_t* cairo, CachedLayout& cached, Point origin) {
    if (cairo_get_operator(cairo) != CAIRO_OPERATOR_OVER) {
        return false;
    }
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    const Placement placement{matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0, matrix.y0, origin.x, origin.y};
    if (placement != cached.placement) {
        cairo_surface_destroy(cached.picture);
        cached.picture = nullptr;
        cached.pictureRefused = false;
        cached.placement = placement;
        cached.placedFrame = frame_;
        return false;
    }
    const bool settled = cached.picture != nullptr || cached.placedFrame + 1 == frame_;
    cached.placedFrame = frame_;
    if (!settled || cached.pictureRefused) {
        return false;
    }
    if (cached.picture == nullptr && !makePicture(cached, matrix, origin)) {
        cached.pictureRefused = true;
        return false;
    }
    const DeviceRect bounds{cached.pictureX, cached.pictureY, cairo_image_surface_get_width(cached.picture),
                            cairo_image_surface_get_height(cached.picture)};
    const auto clip = pixelAlignedClip(cairo);
    if (!clip || !contains(*clip, bounds)) {
        return false;
    }
    cairo_save(cairo);
    cairo_identity_matrix(cairo);
    cairo_set_source_surface(cairo, cached.picture, bounds.x, bounds.y);
    cairo_paint(cairo);
    cairo_restore(cairo);
    return true;
}

bool TextPainter::makePicture(CachedLayout& cached, const cairo_matrix_t& matrix, Point origin) {
    constexpr int kMargin = 2;
    if (!runsKeepApart(cached.layout, matrix, origin)) {
        return false;
    }
    PangoRectangle ink;
    pango_layout_get_extents(cached.layout, &ink, nullptr);
    constexpr int kLargestSide = 4096;
    const DeviceRect box = deviceBox(matrix, origin, ink, kMargin);
    if (box.isEmpty() || box.width > kLargestSide || box.height > kLargestSide) {
        return false;
    }
    const int x = box.x, y = box.y, width = box.width, height = box.height;
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        return false;
    }
    // Whole device pixels moved, so every glyph lands on the pixel it lands on in the frame.
    cairo_surface_set_device_offset(picture, -x, -y);
    cairo_t* cairo = cairo_create(picture);
    cairo_set_matrix(cairo, &matrix);
    cairo_move_to(cairo, origin.x, origin.y);
    pango_cairo_show_layout(cairo, cached.layout);
    cairo_destroy(cairo);
    cairo_surface_flush(picture);
    cairo_surface_set_device_offset(picture, 0, 0);
    cached.picture = picture;
    cached.pictureX = x;
    cached.pictureY = y;
    return true;
}

bool TextPainter::hasGlyphsFor(const std::string& text) {
    PangoLayout* layout = layoutFor(text, TextStyle{}, TextStyle{}.font.pointSize, Size{});
    const int unknown = pango_layout_get_unknown_glyphs_count(layout);
    g_object_unref(layout);
    return unknown == 0;
}

Size TextPainter::measure(const std::string& text, const UIFont& font, double width, int numberOfLines) {
    TextStyle style;
    style.font = font;
    style.numberOfLines = numberOfLines;
    PangoLayout* layout = layoutFor(text, style, font.pointSize, Size{width, 0});
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
}

}  // namespace platform
