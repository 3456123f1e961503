#include "platform/web/WebPage.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <litehtml/litehtml.h>

#include "platform/web/DefaultStyleSheet.h"
#include "platform/web/HtmlNestingLimit.h"
#include "platform/web/WebAddress.h"

namespace platform {
namespace {

// A NUL byte would end the text early; browsers show the replacement character instead.
std::string withoutNulBytes(std::string text) {
    if (text.find('\0') == std::string::npos) {
        return text;
    }
    std::string replaced;
    replaced.reserve(text.size());
    for (char c : text) {
        replaced += c == '\0' ? std::string_view("\xEF\xBF\xBD") : std::string_view(&c, 1);
    }
    return replaced;
}

bool isLink(const litehtml::element& element) {
    const char* tag = element.get_tagName();
    return tag != nullptr && litehtml::t_strcasecmp(tag, "a") == 0 && element.get_attr("href") != nullptr;
}

bool boxContains(const litehtml::position& box, Point point) {
    return point.x >= box.x && point.x < box.right() && point.y >= box.y &&
           point.y < box.bottom();
}

// The border boxes of the element itself, in page coordinates. litehtml gives an inline element
// (a link in a sentence) an empty placement where its line starts: adding its padding to that
// would make a box out of nothing. Its real boxes are its fragments on each line, padding and
// borders included, which litehtml reports relative to that placement.
litehtml::position::vector ownBoxesOf(litehtml::element& element) {
    const litehtml::position placement = element.get_placement();
    if (element.get_display() == litehtml::display_inline && placement.width == 0 && placement.height == 0) {
        litehtml::position::vector fragments;
        element.get_inline_boxes(fragments);
        for (litehtml::position& fragment : fragments) {
            fragment.x += placement.x;
            fragment.y += placement.y;
        }
        return fragments;
    }
    litehtml::position box = placement;
    box += element.get_paddings();
    box += element.get_borders();
    return {box};
}

// Calls `visit` with the boxes of the element and of each visible element inside it, until it
// answers true.
bool anyBoxWithin(const litehtml::element::ptr& outer, const std::function<bool(const litehtml::position&)>& visit) {
    std::vector<litehtml::element::ptr> pending{outer};
    while (!pending.empty()) {
        const litehtml::element::ptr element = std::move(pending.back());
        pending.pop_back();
        if (!element->is_visible()) {
            continue;
        }
        for (const litehtml::position& box : ownBoxesOf(*element)) {
            if (box.width > 0 && box.height > 0 && visit(box)) {
                return true;
            }
        }
        for (std::size_t i = 0; i < element->get_children_count(); ++i) {
            pending.push_back(element->get_child(static_cast<int>(i)));
        }
    }
    return false;
}

bool coversPoint(const litehtml::element::ptr& link, Point point) {
    return anyBoxWithin(link, [point](const litehtml::position& box) { return boxContains(box, point); });
}

Rect boundsOf(const litehtml::element::ptr& element) {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool any = false;
    anyBoxWithin(element, [&](const litehtml::position& box) {
        left = any ? std::min<double>(left, box.x) : box.x;
        top = any ? std::min<double>(top, box.y) : box.y;
        right = any ? std::max<double>(right, box.right()) : box.right();
        bottom = any ? std::max<double>(bottom, box.bottom()) : box.bottom();
        any = true;
        return false;
    });
    return {left, top, right - left, bottom - top};
}

}  // namespace

WebPage::WebPage(std::string_view html, std::string baseAddress, WebResourceFolder folder)
    : container_(std::move(baseAddress), std::move(folder)) {
    const std::string text = withoutNulBytes(htmlWithNestingLimited(html, kMaxNestingDepth));
    document_ = litehtml::document::createFromUTF8(text.c_str(), &container_, &defaultStyleContext());
}

WebPage::~WebPage() = default;

void WebPage::layout(Size viewport) {
    viewport_ = viewport;
    container_.setViewport(viewport);
    document_->media_changed();
    document_->render(std::max(1, static_cast<int>(viewport.width)));
}

Size WebPage::contentSize() const {
    return {std::max<double>(document_->width(), viewport_.width),
            std::max<double>(document_->height(), viewport_.height)};
}

std::optional<std::string> WebPage::linkAt(Point pagePoint) const {
    const char* href = nullptr;
    std::vector<litehtml::element::ptr> pending{document_->root()};
    while (!pending.empty()) {
        const litehtml::element::ptr element = std::move(pending.back());
        pending.pop_back();
        if (isLink(*element) && coversPoint(element, pagePoint)) {
            href = element->get_attr("href");
        }
        // Children in reverse so that they come off the stack in document order: the innermost and
        // latest link under the point wins, as the one drawn on top.
        for (std::size_t i = element->get_children_count(); i > 0; --i) {
            pending.push_back(element->get_child(static_cast<int>(i - 1)));
        }
    }
    if (href == nullptr) {
        return std::nullopt;
    }
    return resolveAddress(baseAddress(), href);
}

std::vector<Rect> WebPage::boxesOf(const std::string& selector) const {
    std::vector<Rect> boxes;
    for (const litehtml::element::ptr& element : document_->root()->select_all(selector)) {
        boxes.push_back(boundsOf(element));
    }
    return boxes;
}

void WebPage::draw(cairo_t* cairo, Rect visible, double scale) {
    cairo_save(cairo);
    cairo_rectangle(cairo, 0, 0, visible.size.width, visible.size.height);
    cairo_clip(cairo);
    // Whole device pixels, so that text stays as sharp at every scroll offset.
    const auto snapped = [scale](double value) { return scale > 0 ? std::round(value * scale) / scale : value; };
    cairo_translate(cairo, -snapped(visible.origin.x), -snapped(visible.origin.y));
    const litehtml::position clip(static_cast<int>(std::floor(visible.minX())), static_cast<int>(std::floor(visible.minY())),
                                  static_cast<int>(std::ceil(visible.size.width)) + 1,
                                  static_cast<int>(std::ceil(visible.size.height)) + 1);
    document_->draw(reinterpret_cast<litehtml::uint_ptr>(cairo), 0, 0, &clip);
    cairo_restore(cairo);
}

}  // namespace platform
