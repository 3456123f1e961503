#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry/Geometry.h"
#include "platform/web/WebPageContainer.h"
#include "platform/web/WebResourceFolder.h"

namespace litehtml {
class document;
}

namespace platform {

// One page parsed by litehtml: its title, its layout at a viewport width, the link under a point and
// its drawing. Page coordinates are points with the origin at the page's top left; the web view's
// scroll offset turns view coordinates into page coordinates.
class WebPage {
public:
    // Any text gives a page: malformed HTML is read as browsers read it, and nesting deeper than
    // kMaxNestingDepth is flattened (see HtmlNestingLimit.h). Style sheets and pictures are read
    // while parsing, from `folder` only.
    WebPage(std::string_view html, std::string baseAddress, WebResourceFolder folder);
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    static constexpr std::size_t kMaxNestingDepth = 400;

    const std::string& title() const { return container_.title(); }
    // Where relative references resolve: the load's base address, or the page's own <base>.
    const std::string& baseAddress() const { return container_.baseAddress(); }
    const WebPageResources& resources() const { return container_.resources(); }

    // Lays the page out to the viewport's width; a narrower page still fills it.
    void layout(Size viewport);
    Size viewport() const { return viewport_; }
    // At least the viewport.
    Size contentSize() const;

    // The resolved address of the link under the point, or nothing. A link covers its own boxes (an
    // inline link's pieces on each line, padding included) and the boxes of everything inside it.
    std::optional<std::string> linkAt(Point pagePoint) const;

    // The boxes of the elements a CSS selector picks, in document order: each element's own box
    // joined with the boxes of everything inside it (an inline element's are its pieces on each line).
    std::vector<Rect> boxesOf(const std::string& selector) const;

    // Draws the part of the page in `visible` (page coordinates) with its top left at the current
    // origin of `cairo`, which is `scale` device pixels per point.
    void draw(cairo_t* cairo, Rect visible, double scale);

private:
    WebPageContainer container_;
    std::shared_ptr<litehtml::document> document_;
    Size viewport_;
};

}  // namespace platform
