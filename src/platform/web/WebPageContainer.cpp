/*
 * Serves as litehtml's document container for one page: it supplies fonts, text measurement and
 * breaking, images, and style sheets read only through the WebResourceFolder, and it draws onto
 * the cairo_t passed in as hdc. References are resolved through resolved, which falls back to the
 * page's base address. Every read through readResource is recorded as loaded or not loaded. An
 * image must be stored by load_image before get_image_size, draw_background or draw_list_marker
 * can find it. Each drawing call sits between beginDrawing, which saves the Cairo state and
 * applies the clip stack kept by set_clip and del_clip, and a matching cairo_restore.
 */
#include "platform/web/WebPageContainer.h"

#include <glib.h>

#include "platform/web/WebAddress.h"
#include "platform/web/WebTextBreaks.h"

namespace platform {
namespace {

constexpr int kDefaultFontSize = 16;
constexpr const char* kDefaultFontFamily = "sans-serif";
// Far enough past the root box to cover any view; Cairo takes coordinates up to about 2^23.
constexpr int kCanvasReach = 1 << 16;

// hdc carries the cairo_t pointer that WebPage::draw passes to litehtml.
cairo_t* cairoOf(litehtml::uint_ptr hdc) {
    return reinterpret_cast<cairo_t*>(hdc);
}

// hFont is the WebFont pointer that create_font returned.
WebFont& fontOf(litehtml::uint_ptr hFont) {
    return *reinterpret_cast<WebFont*>(hFont);
}

// The GLib transform returns a newly allocated string, which is copied and then freed.
std::string transformedWith(const std::string& text, gchar* (*transform)(const gchar*, gssize)) {
    gchar* changed = transform(text.c_str(), static_cast<gssize>(text.size()));
    std::string result = changed;
    g_free(changed);
    return result;
}

}  // namespace

WebPageContainer::WebPageContainer(std::string baseAddress, WebResourceFolder folder)
    : baseAddress_(std::move(baseAddress)), folder_(std::move(folder)) {}

litehtml::uint_ptr WebPageContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                                 litehtml::font_style italic, unsigned int decoration,
                                                 litehtml::font_metrics* fm) {
    litehtml::font_metrics metrics;
    // A missing face name falls back to sans-serif. Only fontStyleItalic maps to italic.
    WebFont* font = fonts_.create(faceName != nullptr ? faceName : kDefaultFontFamily, size, weight,
                                  italic == litehtml::fontStyleItalic, decoration, metrics);
    if (fm != nullptr) {
        *fm = metrics;
    }
    return reinterpret_cast<litehtml::uint_ptr>(font);
}

void WebPageContainer::delete_font(litehtml::uint_ptr hFont) {
    fonts_.destroy(reinterpret_cast<WebFont*>(hFont));
}

int WebPageContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    // Measuring with a null font or null text gives 0.
    return hFont == 0 || text == nullptr ? 0 : fonts_.textWidth(fontOf(hFont), text);
}

void WebPageContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                                 litehtml::web_color color, const litehtml::position& pos) {
    if (hFont == 0 || text == nullptr) {
        return;
    }
    beginDrawing(cairoOf(hdc));
    fonts_.drawText(cairoOf(hdc), fontOf(hFont), text, color, pos);
    cairo_restore(cairoOf(hdc));
}

int WebPageContainer::pt_to_px(int pt) const {
    // Integer arithmetic truncates: 10 pt gives 960 / 72 = 13 px.
    return pt * 96 / 72;
}

int WebPageContainer::get_default_font_size() const {
    return kDefaultFontSize;
}

const litehtml::tchar_t* WebPageContainer::get_default_font_name() const {
    return kDefaultFontFamily;
}

void WebPageContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    beginDrawing(cairoOf(hdc));
    // A marker image is used only if it was loaded. It is painted as one non-repeating background
    // sized to the marker box, over a transparent colour, so only the image shows. Otherwise the
    // bullet is drawn.
    if (const CairoSurfacePtr image = marker.image.empty() ? nullptr : imageFor(marker.image.c_str(), marker.baseurl)) {
        litehtml::background_paint bg;
        bg.clip_box = bg.origin_box = bg.border_box = marker.pos;
        bg.position_x = marker.pos.x;
        bg.position_y = marker.pos.y;
        bg.image_size.width = marker.pos.width;
        bg.image_size.height = marker.pos.height;
        bg.repeat = litehtml::background_repeat_no_repeat;
        bg.color = litehtml::web_color(0, 0, 0, 0);
        paintBackground(cairoOf(hdc), bg, image.get());
    } else {
        paintListBullet(cairoOf(hdc), marker);
    }
    cairo_restore(cairoOf(hdc));
}

void WebPageContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
    const auto address = resolved(src, baseurl);
    // An address seen before is not read again, even one that gave no picture.
    if (!address || images_.contains(*address)) {
        return;
    }
    const auto bytes = readResource(*address);
    // No surface is stored when reading or decoding fails, which still makes the address known.
    images_.store(*address, bytes ? cairoSurfaceFromImageBytes(*bytes) : nullptr);
}

void WebPageContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                      litehtml::size& sz) {
    if (const CairoSurfacePtr image = imageFor(src, baseurl)) {
        sz.width = cairo_image_surface_get_width(image.get());
        sz.height = cairo_image_surface_get_height(image.get());
    } else {
        // An image that is not loaded reports a size of zero.
        sz.width = sz.height = 0;
    }
}

void WebPageContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    const CairoSurfacePtr image = bg.image.empty() ? nullptr : imageFor(bg.image.c_str(), bg.baseurl.c_str());
    // With no image and a fully transparent colour there is nothing to paint, so the Cairo save is
    // skipped.
    if (!image && bg.color.alpha == 0) {
        return;
    }
    beginDrawing(cairoOf(hdc));
    if (bg.is_root) {
        // The root's background covers the whole canvas, beyond a page shorter than its view.
        litehtml::background_paint canvas = bg;
        // Grows the clip by kCanvasReach on each side: x 0 with width 800 becomes x -65536 with
        // width 131872. The radii are cleared so the corners stay square.
        canvas.clip_box = litehtml::position(bg.clip_box.x - kCanvasReach, bg.clip_box.y - kCanvasReach,
                                             bg.clip_box.width + 2 * kCanvasReach, bg.clip_box.height + 2 * kCanvasReach);
        canvas.border_radius = litehtml::border_radiuses();
        paintBackground(cairoOf(hdc), canvas, image.get());
    } else {
        paintBackground(cairoOf(hdc), bg, image.get());
    }
    cairo_restore(cairoOf(hdc));
}

void WebPageContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                    const litehtml::position& draw_pos, bool) {
    beginDrawing(cairoOf(hdc));
    paintBorders(cairoOf(hdc), borders, draw_pos);
    cairo_restore(cairoOf(hdc));
}

void WebPageContainer::set_caption(const litehtml::tchar_t* caption) {
    // A null caption gives an empty title.
    title_ = caption != nullptr ? caption : "";
}

void WebPageContainer::set_base_url(const litehtml::tchar_t* base_url) {
    // The new base is resolved against the current one. A reference that does not resolve leaves
    // the base unchanged.
    if (const auto address = resolved(base_url, nullptr)) {
        baseAddress_ = *address;
    }
}

// Other link relations (icons, prefetching) mean nothing to a page shown in an app.
void WebPageContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

// Links are found by our own hit test (WebPage::linkAt), which also sees inline links.
void WebPageContainer::on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) {}

// Touch screens show no cursor.
void WebPageContainer::set_cursor(const litehtml::tchar_t*) {}

void WebPageContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    // GLib's case mapping needs valid UTF-8, so empty or invalid text is left as it is.
    if (text.empty() || !g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) {
        return;
    }
    switch (tt) {
        case litehtml::text_transform_uppercase:
            text = transformedWith(text, g_utf8_strup);
            break;
        case litehtml::text_transform_lowercase:
            text = transformedWith(text, g_utf8_strdown);
            break;
        case litehtml::text_transform_capitalize: {
            // Only the first character of the whole text is upper-cased, which may change its byte
            // length: "école" gives "École".
            const char* second = g_utf8_next_char(text.c_str());
            const auto firstLength = static_cast<std::size_t>(second - text.c_str());
            text = transformedWith(text.substr(0, firstLength), g_utf8_strup) + text.substr(firstLength);
            break;
        }
        case litehtml::text_transform_none:
            break;
    }
}

void WebPageContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
    const auto address = resolved(url.c_str(), baseurl.c_str());
    if (!address) {
        return;
    }
    // On success the sheet text is replaced and baseurl set to the sheet's own address, so
    // references inside the sheet resolve against it. On failure the text is left untouched.
    if (const auto bytes = readResource(*address)) {
        text.assign(bytes->begin(), bytes->end());
        baseurl = *address;
    }
}

void WebPageContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius,
                                bool valid_x, bool valid_y) {
    // Clips form a stack in litehtml's call order, and beginDrawing applies them all to every
    // drawing.
    clips_.push_back({pos, bdr_radius, valid_x, valid_y});
}

void WebPageContainer::del_clip() {
    // Popping an empty stack is ignored.
    if (!clips_.empty()) {
        clips_.pop_back();
    }
}

void WebPageContainer::get_client_rect(litehtml::position& client) const {
    // The client area is the viewport at the origin, with fractional sizes truncated.
    client = litehtml::position(0, 0, static_cast<int>(viewport_.width), static_cast<int>(viewport_.height));
}

std::shared_ptr<litehtml::element> WebPageContainer::create_element(const litehtml::tchar_t*,
                                                                    const litehtml::string_map&,
                                                                    const std::shared_ptr<litehtml::document>&) {
    // Returning null leaves element creation to litehtml.
    return nullptr;
}

void WebPageContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = static_cast<int>(viewport_.width);
    media.height = media.device_height = static_cast<int>(viewport_.height);
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = 96;
}

void WebPageContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    // This matches the zh-cn language set on the Pango context in WebFonts.
    language = "zh";
    culture = "zh-CN";
}

void WebPageContainer::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                                  const std::function<void(const litehtml::tchar_t*)>& on_space) {
    // Null text produces no callbacks.
    if (text != nullptr) {
        splitTextAtBreaks(text, on_word, on_space);
    }
}

std::optional<std::string> WebPageContainer::resolved(const litehtml::tchar_t* reference,
                                                      const litehtml::tchar_t* base) const {
    // A null or empty reference resolves to nothing, so an empty src loads no image and an empty
    // base keeps the old base.
    if (reference == nullptr || *reference == '\0') {
        return std::nullopt;
    }
    // A missing or empty base falls back to the page's base address.
    return resolveAddress(base != nullptr && *base != '\0' ? base : baseAddress_.c_str(), reference);
}

std::optional<Bytes> WebPageContainer::readResource(const std::string& address) {
    auto bytes = folder_.read(address);
    (bytes ? resources_.loaded : resources_.notLoaded).push_back(address);
    return bytes;
}

CairoSurfacePtr WebPageContainer::imageFor(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const {
    const auto address = resolved(src, baseurl);
    // Only looks up an image and never reads one, so an image not yet stored by load_image gives
    // nothing.
    return address ? images_.find(*address) : nullptr;
}

void WebPageContainer::beginDrawing(cairo_t* cairo) const {
    // The caller must end with cairo_restore, which also drops the clips applied here.
    cairo_save(cairo);
    applyClips(cairo, clips_);
}

}  // namespace platform
