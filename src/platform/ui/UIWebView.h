#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UIScrollView.h"
#include "platform/ui/WebViewEngine.h"

namespace platform {

class UIWebView;

// The error code of a load that was cancelled: stopped, or replaced by another navigation.
inline constexpr int kWebLoadCancelledErrorCode = -999;

class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    // Asked before every navigation, the first load included; false loads nothing and reports
    // nothing.
    virtual bool shouldStartLoadWithRequest(UIWebView&, const std::string& /*url*/, UIWebViewNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(UIWebView&) {}
    virtual void webViewDidFinishLoad(UIWebView&) {}
    virtual void didFailLoadWithError(UIWebView&, [[maybe_unused]] int errorCode) {}
};

// A page view. It owns navigation: each load, link or step back is first put to the delegate,
// then handed to its engine, which shows the page and reports the load's start and end (one of each
// per frame) on the main run loop; the delegate hears of them in that order. The page scrolls in
// scrollView(), which fills the view (it joins the web view's subviews once the web view is shared:
// when first asked for, laid out or moved into a superview); a tap on a link the engine finds there
// follows the link.
//
// A load still under way when it is stopped, or when another navigation is allowed to start, fails
// with kWebLoadCancelledErrorCode (reported on the main run loop).
class UIWebView : public UIView {
public:
    using EngineFactory = std::function<std::shared_ptr<WebViewEngine>()>;

    // With an engine from the installed factory (a BasicWebViewEngine without one).
    UIWebView();
    explicit UIWebView(Rect frame);
    UIWebView(Rect frame, std::shared_ptr<WebViewEngine> engine);
    ~UIWebView() override;

    std::string_view className() const override { return "UIWebView"; }

    // Where every new web view gets its engine from; an empty factory puts the basic engine back.
    static void installEngineFactory(EngineFactory factory);

    std::shared_ptr<UIWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIWebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<UIScrollView> scrollView();
    const std::shared_ptr<WebViewEngine>& engine() const { return engine_; }

    // An empty base address is "about:blank".
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void loadRequest(const std::string& url);
    // The address of the page shown, as the engine reports it.
    std::string currentURL() const;

    bool isLoading() const { return loading_; }
    void stopLoading();
    bool canGoBack() const { return historyIndex_ > 0; }
    bool canGoForward() const { return historyIndex_ + 1 < history_.size(); }
    void goBack();
    void goForward();

    // "document.title" and "document.location.href" are answered from what the engine reports;
    // any other script is the engine's to evaluate.
    std::string stringByEvaluatingJavaScriptFromString(std::string_view script);

protected:
    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    class EngineClient;
    class PageScrollView;

    void attachScrollView();
    void navigate(const WebDocument& document, UIWebViewNavigationType type);
    void moveInHistory(std::size_t index);
    void startLoad(const WebDocument& document);
    void cancelLoadUnderWay();
    void followLinkAt(Point point);
    void loadDidStart(std::uint64_t load);
    void loadDidEnd(std::uint64_t load, std::optional<int> errorCode);

    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<WebViewEngine> engine_;
    std::shared_ptr<EngineClient> client_;
    std::weak_ptr<UIWebViewDelegate> delegate_;
    std::vector<WebDocument> history_;
    std::size_t historyIndex_ = 0;
    std::uint64_t currentLoad_ = 0;
    std::uint64_t lastLoadNumber_ = 0;
    bool loading_ = false;
    int framesUnderWay_ = 0;
};

}  // namespace platform
