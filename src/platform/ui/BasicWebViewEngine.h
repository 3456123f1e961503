#pragma once

#include "platform/ui/WebViewEngine.h"

namespace platform {

// The engine a web view has until a rendering engine is installed: it lays nothing out and finds
// no links, but reports each load as one frame that starts and then finishes, on the main run loop,
// and knows the page's title from the text of its first <title> element.
class BasicWebViewEngine : public WebViewEngine {
public:
    void load(const WebDocument& document, std::uint64_t load, std::weak_ptr<WebViewEngineClient> client) override;
    void stopLoading() override;

    std::string title() const override { return title_; }
    std::string url() const override { return url_; }
    std::optional<std::string> linkAtPoint(Point) const override { return std::nullopt; }
    std::string evaluateScript(std::string_view) override { return {}; }

    // The text of the first <title> element, entities for markup characters decoded and runs of
    // white space made one space; empty without one.
    static std::string titleOf(std::string_view html);

private:
    void start(const WebDocument& document, std::uint64_t load, const std::weak_ptr<WebViewEngineClient>& client);
    void finish(const WebDocument& document, std::uint64_t load, const std::weak_ptr<WebViewEngineClient>& client);

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::uint64_t current_ = 0;
    bool stopped_ = true;
    std::string title_;
    std::string url_;
};

}  // namespace platform
