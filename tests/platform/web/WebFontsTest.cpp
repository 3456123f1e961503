#include "platform/web/WebFonts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The x-height as a layout of "x" alone gives it, in the fonts' own context.
int layoutXHeight(const platform::WebFonts& fonts, const PangoFontDescription* description) {
    PangoLayout* layout = pango_layout_new(fonts.context());
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, "x", 1);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    g_object_unref(layout);
    return ink.height;
}

class PageFontXHeight : public testing::TestWithParam<const char*> {};

// Latin-first and CJK-first lists, generic and missing faces, at sizes where rounding to whole
// pixels goes either way.
TEST_P(PageFontXHeight, IsThePixelHeightOfTheInkOfALayoutOfX) {
    platform::WebFonts fonts;
    for (const int size : {1, 9, 12, 13, 15, 16, 20, 22, 24, 37}) {
        for (const int weight : {400, 700}) {
            for (const bool italic : {false, true}) {
                litehtml::font_metrics metrics{};
                platform::WebFont* font =
                    fonts.create(GetParam(), size, weight, italic, litehtml::font_decoration_none, metrics);

                EXPECT_EQ(metrics.x_height, layoutXHeight(fonts, font->description))
                    << GetParam() << " " << size << " " << weight << (italic ? " italic" : "");
                fonts.destroy(font);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, PageFontXHeight,
                         testing::Values("sans-serif", "\"Noto Sans CJK SC\", \"PingFang SC\", sans-serif",
                                         "'DejaVu Serif', serif", "monospace", "Liberation Sans",
                                         "No Such Face"));

}  // namespace
