#pragma once

#include <memory>
#include <string>
#include <variant>

#include "platform/ui/WebViewEngine.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebPageDrawing.h"

namespace platform {

// Error codes of the loads that fail, with the values the platform's URL loading uses.
inline constexpr int kWebErrorBadURL = -1000;
inline constexpr int kWebErrorUnsupportedURL = -1002;
inline constexpr int kWebErrorCannotDecodeContent = -1016;
inline constexpr int kWebErrorFileDoesNotExist = -1100;
inline constexpr int kWebErrorNoPermissionsToReadFile = -1102;

// The web view engine over litehtml. It shows HTML texts and the files of file addresses (pages of
// the app's own HTML bundle); other schemes fail as unsupported, and no script runs: the web view
// itself answers "document.title" and "document.location.href".
//
// The first page of a bundle sets the folder the following pages and all their style sheets and
// pictures must come from: the folder of an HTML text's base address, or of a file loaded by
// address before any text. A link out of it fails with kWebErrorNoPermissionsToReadFile.
//
// Each load is one frame: a start notice, then the page is read, parsed and laid out in a later
// task and finishes, or fails with an error code. The page shown until then stays on screen.
// Create it with std::make_shared (its tasks hold it weakly).
class LitehtmlWebViewEngine : public WebViewEngine,
                              public WebPageDrawing,
                              public std::enable_shared_from_this<LitehtmlWebViewEngine> {
public:
    LitehtmlWebViewEngine();
    ~LitehtmlWebViewEngine() override;

    void load(const WebDocument& document, std::uint64_t load, std::weak_ptr<WebViewEngineClient> client) override;
    void stopLoading() override;
    std::string title() const override { return title_; }
    std::string url() const override { return url_; }
    std::optional<std::string> linkAtPoint(Point point) const override;
    std::string evaluateScript(std::string_view script) override;

    // The page is laid out again when the size changes (the main screen's size until told).
    void setViewportSize(Size size) override;
    Size contentSize() const override;
    void draw(cairo_t* cairo, Rect visible, double scale) override;

    // The page shown, if any.
    const WebPage* page() const { return page_.get(); }

private:
    void start(const WebDocument& document, std::uint64_t load, const std::weak_ptr<WebViewEngineClient>& client);
    void finish(const WebDocument& document, std::uint64_t load, const std::weak_ptr<WebViewEngineClient>& client);
    std::variant<std::unique_ptr<WebPage>, int> readPage(const WebDocument& document);
    std::variant<std::unique_ptr<WebPage>, int> readPageAt(const std::string& address);

    std::uint64_t current_ = 0;
    bool stopped_ = true;
    std::string title_;
    std::string url_;
    std::string bundleFolder_;
    Size viewport_;
    std::unique_ptr<WebPage> page_;
};

}  // namespace platform
