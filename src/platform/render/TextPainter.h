#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include <cairo.h>

#include "platform/geometry/Geometry.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace platform {

// How a block of text is set, as a label asks for it.
struct TextStyle {
    UIFont font;
    UIColor color = UIColor::black();
    NSTextAlignment alignment = NSTextAlignment::Natural;
    // 0 means as many as the box holds.
    int numberOfLines = 1;
    bool shrinksToFit = false;
    // 0 means kSmallestShrink.
    double minimumScaleFactor = 0;
    // Points added between lines.
    double lineSpacing = 0;
    // The first bytes of the text in another colour (a typewriter's typed part).
    std::size_t leadingBytes = 0;
    UIColor leadingColor = UIColor::black();
};

// Sets text with Pango in the system font families (Latin first, then CJK faces, so that Chinese
// text finds glyphs through the fallback list) and draws it with Cairo. Sizes are in points:
// a font of N points is N user units tall, whatever the device scale.
class TextPainter {
public:
    static constexpr double kSmallestShrink = 0.5;
    static constexpr const char* kFontFamilies =
        "Liberation Sans, DejaVu Sans, WenQuanYi Micro Hei, Noto Sans CJK SC, Noto Sans CJK JP, sans-serif";

    TextPainter();
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Wraps, truncates with an ellipsis or shrinks the text to fit `box` (in the user space of
    // `cairo`) and draws it centred vertically, as a label does.
    void draw(cairo_t* cairo, const std::string& text, const TextStyle& style, Rect box);

    // Whether every character of the text has a glyph in the font families (no missing-glyph boxes).
    bool hasGlyphsFor(const std::string& text);

    // Forgets the layouts of texts not drawn for a while, and the pictures of texts not drawn in
    // this frame.
    void endFrame();
    // The texts kept as pictures.
    std::size_t pictureCount() const;

    // The size the text takes in the font, wrapped at `width` (none when not positive).
    Size measure(const std::string& text, const UIFont& font, double width, int numberOfLines);

private:
    // The transform and the point a text was drawn at, exactly.
    using Placement = std::array<double, 8>;

    struct CachedLayout {
        PangoLayout* layout = nullptr;
        double textHeight = 0;
        std::uint64_t lastUsedFrame = 0;
        // The text drawn at its last placement, once it was drawn there in two frames running.
        Placement placement{};
        std::uint64_t placedFrame = 0;
        cairo_surface_t* picture = nullptr;
        int pictureX = 0;
        int pictureY = 0;
        // A picture at this placement would not draw as Pango does.
        bool pictureRefused = false;
    };
    static constexpr std::uint64_t kFramesKeptUnused = 120;

    // Set, shrunk and coloured once for as long as the label shows the same thing.
    CachedLayout& fittedLayout(const std::string& text, const TextStyle& style, Size box);
    // The returned layout belongs to the caller (g_object_unref).
    PangoLayout* layoutFor(const std::string& text, const TextStyle& style, double pointSize, Size box);
    double fittingPointSize(const std::string& text, const TextStyle& style, Size box);

    void followDrawing(cairo_t* cairo);
    // Draws the text from its picture where that is pixel for pixel what Pango would draw; false
    // when the caller has to draw it.
    bool drawPicture(cairo_t* cairo, CachedLayout& cached, Point origin);
    bool makePicture(CachedLayout& cached, const cairo_matrix_t& matrix, Point origin);
    static void release(const CachedLayout& cached);

    PangoContext* context_;
    // The drawing the context was last brought up to date with.
    cairo_matrix_t followedMatrix_{};
    cairo_font_options_t* followedOptions_ = nullptr;
    std::unordered_map<std::string, CachedLayout> layouts_;
    std::uint64_t frame_ = 0;
};

}  // namespace platform
