// Renders an HTML file of ours the way the app's web view does, to a PNG, and prints where the
// elements picked by the given selectors land (one line each: selector, then x y width height of
// every match, in points). Used by compare_with_chromium.sh.
//
//   render_web_page PAGE.html OUT.png WIDTH [SELECTOR...]

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/storage/FileSystem.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebPage.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PAGE.html OUT.png WIDTH [SELECTOR...]\n", argv[0]);
        return 2;
    }
    const std::string path = std::filesystem::absolute(argv[1]).lexically_normal().string();
    const auto bytes = platform::readFile(path);
    if (!bytes) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    const double width = std::atof(argv[3]);
    // A page wider than this is no screen's; the bound also keeps the pixel sizes within int.
    constexpr double kWidestPage = 10000;
    if (!(width > 0 && width <= kWidestPage)) {
        std::fprintf(stderr, "WIDTH must be a positive number of points, at most %.0f\n", kWidestPage);
        return 2;
    }
    const std::string address = platform::fileAddressOfPath(path);
    platform::WebPage page(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), address,
                           platform::WebResourceFolder::ofPageAt(address));
    page.layout({width, 667});
    const platform::Size size = page.contentSize();

    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(size.width), static_cast<int>(size.height));
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    page.draw(cairo, {0, 0, size.width, size.height}, 1);
    cairo_destroy(cairo);
    const cairo_status_t written = cairo_surface_write_to_png(surface, argv[2]);
    cairo_surface_destroy(surface);
    if (written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }

    for (int i = 4; i < argc; ++i) {
        std::printf("%s", argv[i]);
        for (const platform::Rect& box : page.boxesOf(argv[i])) {
            std::printf(" %.1f %.1f %.1f %.1f", box.minX(), box.minY(), box.size.width, box.size.height);
        }
        std::printf("\n");
    }
    return 0;
}
