#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include <litehtml/litehtml.h>
#include <pango/pangocairo.h>

namespace platform {

// A font as a page asks for it: the Pango description, the decorations the text carries, and the
// metrics and word widths that layout needs again and again.
struct WebFont {
    PangoFontDescription* description = nullptr;
    unsigned int decoration = litehtml::font_decoration_none;
    int ascent = 0;
    int descent = 0;
    double underlinePosition = 0;  // below the baseline when positive
    double underlineThickness = 1;
    double strikethroughPosition = 0;  // above the baseline
    double strikethroughThickness = 1;
    std::unordered_map<std::string, int> widths;
};

// Fonts through Pango, measured without hinting so that widths do not depend on the scale at which
// the page is drawn. One Pango context per page: Pango objects are used on one thread.
class WebFonts {
public:
    WebFonts();
    ~WebFonts();
    WebFonts(const WebFonts&) = delete;
    WebFonts& operator=(const WebFonts&) = delete;

    // `families` is the page's comma-separated font-family list; `size` in points.
    WebFont* create(const std::string& families, int size, int weight, bool italic, unsigned int decoration,
                    litehtml::font_metrics& metrics);
    void destroy(WebFont* font);

    int textWidth(WebFont& font, const char* text);
    // The Pango context the fonts are measured in.
    PangoContext* context() const { return context_; }
    void drawText(cairo_t* cairo, WebFont& font, const char* text, litehtml::web_color color,
                  const litehtml::position& box);

private:
    PangoLayout* layoutFor(WebFont& font, const std::string& text);

    PangoContext* context_ = nullptr;
    PangoLayout* layout_ = nullptr;
};

}  // namespace platform
