/*
 * Turns a page's font requests into Pango font descriptions, measures text in them and draws it,
 * all through one Pango context and one reusable layout that WebFonts owns. create builds a
 * WebFont and fills litehtml's metrics from Pango's font metrics, plus the ink height of a shaped
 * "x". textWidth and drawText both pass the text through validText and then layoutFor, which
 * re-sets the shared layout, so a returned layout only holds its text until the next call. Widths
 * are cached per WebFont, keyed by the validated text, and destroy frees the description together
 * with the font.
 */
#include "platform/web/WebFonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// Trims blanks, then strips one pair of matching quotes: "  'Noto Sans' " gives "Noto Sans", while
// "\"a'" keeps its quotes because the two ends differ. Text that is empty or all blanks gives an
// empty name.
std::string unquoted(std::string family) {
    const auto first = family.find_first_not_of(" \t\r\n");
    const auto last = family.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    family = family.substr(first, last - first + 1);
    if (family.size() >= 2 && (family.front() == '"' || family.front() == '\'') && family.back() == family.front()) {
        family = family.substr(1, family.size() - 2);
    }
    return family;
}

// Pango takes a comma-separated family list too, but without the quotes a style sheet may put
// around names with blanks.
std::string pangoFamilies(const std::string& cssFamilies) {
    std::string families;
    std::size_t start = 0;
    // The loop runs while start <= size, so the piece after the last comma is visited as well. For
    // an empty list it runs once with an empty piece, which is skipped. "\"Noto Sans\", serif"
    // gives "Noto Sans,serif,sans-serif".
    while (start <= cssFamilies.size()) {
        auto comma = cssFamilies.find(',', start);
        if (comma == std::string::npos) {
            comma = cssFamilies.size();
        }
        const std::string family = unquoted(cssFamilies.substr(start, comma - start));
        if (!family.empty()) {
            families += (families.empty() ? "" : ",") + family;
        }
        start = comma + 1;
    }
    // sans-serif is always appended as the last fallback, even when the list already names it.
    return families.empty() ? "sans-serif" : families + ",sans-serif";
}

PangoWeight pangoWeight(int cssWeight) {
    // PangoWeight uses the numeric CSS weight scale, so the cast keeps the value. Only the range
    // is forced: 50 becomes 100, 1200 becomes 1000, and 450 passes unchanged.
    return static_cast<PangoWeight>(std::clamp(cssWeight, 100, 1000));
}

// Pango refuses text that is not UTF-8; a page's bytes may be anything.
std::string validText(const char* text) {
    // A length of -1 means the text ends at its NUL. Invalid sequences are replaced by GLib with
    // U+FFFD and the result is copied, so the GLib buffer can be freed.
    if (g_utf8_validate(text, -1, nullptr)) {
        return text;
    }
    gchar* valid = g_utf8_make_valid(text, -1);
    std::string copy = valid;
    g_free(valid);
    return copy;
}

double toPoints(int pangoUnits) {
    // PANGO_SCALE units make one point, so 16384 units give 16.0.
    return static_cast<double>(pangoUnits) / PANGO_SCALE;
}

// The height in pixels of a letter's ink, as a layout of the letter alone places it on its
// baseline. Found without a layout: a layout also asks each of its fonts for its line height in the
// text's language, which makes Pango lay out sample texts in fonts of their own, costs more than
// the rest together and moves no ink.
int letterInkPixelHeight(PangoContext* context, const PangoFontDescription* description, const char* letter) {
    const int length = static_cast<int>(std::strlen(letter));
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_font_desc_new(description));
    // With no items (for example an empty letter), ink stays all zero and the height is 0, which
    // create treats as unknown.
    GList* items = pango_itemize(context, letter, 0, length, attributes, nullptr);
    pango_attr_list_unref(attributes);
    PangoRectangle ink{};
    if (items != nullptr) {
        auto* item = static_cast<PangoItem*>(items->data);
        PangoGlyphString* glyphs = pango_glyph_string_new();
        // Only the first item is shaped, which is enough for a single letter. Rounded positions
        // match what a layout would place.
        pango_shape_with_flags(letter + item->offset, item->length, letter, length, &item->analysis, glyphs,
                               PANGO_SHAPE_ROUND_POSITIONS);
        PangoRectangle logical{};
        pango_glyph_string_extents(glyphs, item->analysis.font, &ink, &logical);
        pango_glyph_string_free(glyphs);
        // The line's baseline lies its logical ascent below the layout's top.
        ink.y -= logical.y;
    }
    g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
    // Inclusive rounding moves the top down to a whole pixel and the bottom up to one, so any ink
    // counts as at least one pixel.
    pango_extents_to_pixels(&ink, nullptr);
    return ink.height;
}

}  // namespace

WebFonts::WebFonts() {
    // Fonts come from Cairo's default font map, so the same fonts are measured and drawn.
    context_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    // The language guides Pango's choice of fallback fonts. It matches the zh-CN that the
    // container reports to litehtml.
    pango_context_set_language(context_, pango_language_from_string("zh-cn"));
    // The single layout reused by layoutFor for every measurement and drawing.
    layout_ = pango_layout_new(context_);
}

WebFonts::~WebFonts() {
    g_object_unref(layout_);
    g_object_unref(context_);
}

WebFont* WebFonts::create(const std::string& families, int size, int weight, bool italic, unsigned int decoration,
                          litehtml::font_metrics& metrics) {
    auto* font = new WebFont;
    font->description = pango_font_description_new();
    pango_font_description_set_family(font->description, pangoFamilies(families).c_str());
    // An absolute size is in device units with no resolution conversion. The max turns 0 or a
    // negative size into 1 point.
    pango_font_description_set_absolute_size(font->description, std::max(size, 1) * PANGO_SCALE);
    pango_font_description_set_weight(font->description, pangoWeight(weight));
    pango_font_description_set_style(font->description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    font->decoration = decoration;

    // With no language given, the metrics use the context's language.
    PangoFontMetrics* pangoMetrics = pango_context_get_metrics(context_, font->description, nullptr);
    font->ascent = static_cast<int>(std::lround(toPoints(pango_font_metrics_get_ascent(pangoMetrics))));
    font->descent = static_cast<int>(std::lround(toPoints(pango_font_metrics_get_descent(pangoMetrics))));
    // Pango gives the underline position upward from the baseline, so it is negated to make
    // positive mean below the baseline, as WebFont expects.
    font->underlinePosition = -toPoints(pango_font_metrics_get_underline_position(pangoMetrics));
    font->underlineThickness = std::max(1.0, toPoints(pango_font_metrics_get_underline_thickness(pangoMetrics)));
    font->strikethroughPosition = toPoints(pango_font_metrics_get_strikethrough_position(pangoMetrics));
    font->strikethroughThickness =
        std::max(1.0, toPoints(pango_font_metrics_get_strikethrough_thickness(pangoMetrics)));
    pango_font_metrics_unref(pangoMetrics);

    const int xHeight = letterInkPixelHeight(context_, font->description, "x");
    metrics.ascent = font->ascent;
    metrics.descent = font->descent;
    metrics.height = font->ascent + font->descent;
    // If the "x" has no ink, half the ascent stands in: an ascent of 15 gives 7.
    metrics.x_height = xHeight > 0 ? xHeight : font->ascent / 2;
    // When any decoration line is set, litehtml also passes spaces to draw_text, so the lines
    // continue across them.
    metrics.draw_spaces = (decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough |
                                         litehtml::font_decoration_overline)) != 0;
    return font;
}

void WebFonts::destroy(WebFont* font) {
    if (font != nullptr) {
        pango_font_description_free(font->description);
        delete font;
    }
}

int WebFonts::textWidth(WebFont& font, const char* text) {
    std::string valid = validText(text);
    // The cache key is the repaired text, so different invalid inputs that repair to the same text
    // share one entry.
    if (const auto known = font.widths.find(valid); known != font.widths.end()) {
        return known->second;
    }
    PangoRectangle logical;
    // The logical width is used rather than the ink width, so advances and side bearings count. It
    // is rounded to whole points.
    pango_layout_get_extents(layoutFor(font, valid), nullptr, &logical);
    const int width = static_cast<int>(std::lround(toPoints(logical.width)));
    font.widths.emplace(std::move(valid), width);
    return width;
}

void WebFonts::drawText(cairo_t* cairo, WebFont& font, const char* text, litehtml::web_color color,
                        const litehtml::position& box) {
    PangoLayout* layout = layoutFor(font, validText(text));
    // The baseline lies the font's descent above the box bottom: a box at y 10 with height 20 and
    // descent 4 gives 26.
    const double baseline = box.bottom() - font.descent;
    cairo_save(cairo);
    cairo_set_source_rgba(cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
    // The layout is drawn from its top, so its own baseline offset is subtracted. A layout
    // baseline of 12.5 puts the top at 13.5.
    cairo_move_to(cairo, box.x, baseline - toPoints(pango_layout_get_baseline(layout)));
    pango_cairo_show_layout(cairo, layout);

    // This is measured only after the layout has been shown, because a cache miss re-sets the
    // shared layout. The decoration lines span this rounded width.
    const double width = textWidth(font, text);
    if (font.decoration & litehtml::font_decoration_underline) {
        cairo_rectangle(cairo, box.x, baseline + font.underlinePosition, width, font.underlineThickness);
    }
    if (font.decoration & litehtml::font_decoration_linethrough) {
        cairo_rectangle(cairo, box.x, baseline - font.strikethroughPosition, width, font.strikethroughThickness);
    }
    if (font.decoration & litehtml::font_decoration_overline) {
        // The overline sits at the top of the ascent and takes the underline's thickness.
        cairo_rectangle(cairo, box.x, baseline - font.ascent, width, font.underlineThickness);
    }
    // A single fill paints every decoration rectangle in the text colour. The restore then drops
    // that source colour.
    cairo_fill(cairo);
    cairo_restore(cairo);
}

PangoLayout* WebFonts::layoutFor(WebFont& font, const std::string& text) {
    pango_layout_set_font_description(layout_, font.description);
    // Passing the byte length saves Pango from scanning for the end of the text.
    pango_layout_set_text(layout_, text.c_str(), static_cast<int>(text.size()));
    return layout_;
}

}  // namespace platform
