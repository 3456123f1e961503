/*
 * Declares the litehtml document container that fonts, draws and fetches files for one web page.
 * litehtml calls the overrides while it parses, lays out and paints a page. The owner then reads
 * back the page's title, its base address and the list of files it asked for. Fonts, pictures,
 * clips and the viewport size are kept in members, so the container holds one page's state across
 * those calls. The painting overrides hand their work to the free functions in WebPainting.h.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <litehtml/litehtml.h>

#include "platform/geometry/Geometry.h"
#include "platform/web/WebFonts.h"
#include "platform/web/WebImages.h"
#include "platform/web/WebPainting.h"
#include "platform/web/WebResourceFolder.h"

namespace platform {

// The files a page asked for, by resolved address, in the order it asked.
struct WebPageResources {
    // Resolved addresses whose bytes were read for the page.
    std::vector<std::string> loaded;
    std::vector<std::string> notLoaded;  // outside the page's folder, or missing
};

// Our litehtml container: Pango for fonts, Cairo for drawing, style sheets and pictures read only
// from the page's own folder, references resolved against the page's base address. The drawing
// context handed through litehtml is a cairo_t*.
class WebPageContainer final : public litehtml::document_container {
public:
    // The folder decides which files the page may open; it is kept by value for the container's
    // lifetime.
    WebPageContainer(std::string baseAddress, WebResourceFolder folder);

    const std::string& baseAddress() const { return baseAddress_; }
    const std::string& title() const { return title_; }
    const WebPageResources& resources() const { return resources_; }
    // The visible part of the page, in points; media queries and percentages of it read this size.
    void setViewport(Size viewport) { viewport_ = viewport; }

    // Returns an opaque handle that litehtml later passes to text_width, draw_text and
    // delete_font, and fills fm with the font's metrics.
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    // Both receive the reference exactly as written in the page together with the base it is
    // relative to, so they resolve it before any lookup.
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    // litehtml calls this for each referenced style sheet and expects the sheet's text to be
    // placed in text.
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    // litehtml sends set_clip and del_clip as nested pairs while it draws; the open clips are what
    // clips_ keeps.
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                      const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override;

private:
    // Empty when the reference cannot be turned into an address.
    std::optional<std::string> resolved(const litehtml::tchar_t* reference, const litehtml::tchar_t* base) const;
    std::optional<Bytes> readResource(const std::string& address);
    CairoSurfacePtr imageFor(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const;
    void beginDrawing(cairo_t* cairo) const;

    std::string baseAddress_;
    WebResourceFolder folder_;
    WebFonts fonts_;
    WebImages images_;
    WebPageResources resources_;
    std::string title_;
    Size viewport_;
    // Clips in the order they were set; applyClips intersects them in that order.
    std::vector<WebClip> clips_;
};

}  // namespace platform
