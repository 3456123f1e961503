/*
 * Implements the page view's navigation and touch handling. A navigation goes through navigate or
 * moveInHistory, which first ask the delegate; then startLoad cancels any load under way, gives
 * the new load the next number and hands the document to the engine together with the one
 * EngineClient. The engine reports back through that client, and loadDidStart and loadDidEnd drop
 * every report whose load number is not the current one, so reports of replaced or stopped loads
 * are ignored. History is a vector with an index, and a new navigation drops the entries ahead of
 * the index. PageScrollView turns a short touch that did not scroll into followLinkAt, which
 * navigates as a link click.
 */
#include "platform/ui/UIWebView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/BasicWebViewEngine.h"
#include "platform/ui/UITouch.h"

namespace platform {
namespace {

// A function-local static, so the factory exists on first use; installEngineFactory replaces it
// and every later newEngine call reads the replacement.
UIWebView::EngineFactory& engineFactory() {
    static UIWebView::EngineFactory factory;
    return factory;
}

// Falls back to the basic engine both when no factory is installed and when the installed factory
// returns null.
std::shared_ptr<WebViewEngine> newEngine() {
    if (const auto& factory = engineFactory()) {
        if (auto engine = factory()) {
            return engine;
        }
    }
    return std::make_shared<BasicWebViewEngine>();
}

// Strips spaces, tabs, line breaks and semicolons from both ends, so " document.title; " compares
// equal to "document.title".
std::string_view trimmedScript(std::string_view script) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';'; };
    while (!script.empty() && isBlank(script.front())) {
        script.remove_prefix(1);
    }
    while (!script.empty() && isBlank(script.back())) {
        script.remove_suffix(1);
    }
    return script;
}

}  // namespace

// The page's scroll view: a touch that lifts near where it landed, without scrolling, is a tap on
// the page.
class UIWebView::PageScrollView : public UIScrollView {
public:
    // Only the first touch that lands is followed as a possible tap; other fingers are ignored
    // until it lifts or is cancelled. The landing point is taken with a null view, the same space
    // used for the lift point below.
    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override {
        UIScrollView::touchesBegan(touches, event);
        if (!tapTouch_ && !touches.empty()) {
            tapTouch_ = touches.front();
            landing_ = tapTouch_->locationInView(nullptr);
        }
    }

    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override {
        // Read before the base call handles the lift, so the value is the drag state as it was
        // while the touch was down.
        const bool scrolled = isDragging();
        UIScrollView::touchesEnded(touches, event);
        // Lifts of other fingers leave the followed touch in place until its own lift.
        if (!tapTouch_ || std::find(touches.begin(), touches.end(), tapTouch_) == touches.end()) {
            return;
        }
        const auto touch = std::exchange(tapTouch_, nullptr);
        const Point lift = touch->locationInView(nullptr);
        // A tap needs no drag and a lift at most kMultipleTapDistance from the landing, the same
        // tolerance the window uses for taps; the link point is taken in this scroll view's
        // coordinates.
        if (!scrolled && std::hypot(lift.x - landing_.x, lift.y - landing_.y) <= kMultipleTapDistance) {
            // When the scroll view's superview is not a UIWebView the cast yields null and no link
            // is followed.
            if (const auto webView = std::dynamic_pointer_cast<UIWebView>(superview())) {
                webView->followLinkAt(touch->locationInView(this));
            }
        }
    }

    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override {
        UIScrollView::touchesCancelled(touches, event);
        if (std::find(touches.begin(), touches.end(), tapTouch_) != touches.end()) {
            // Clearing the followed touch lets the next touch that lands start a new tap.
            tapTouch_.reset();
        }
    }

private:
    std::shared_ptr<UITouch> tapTouch_;
    Point landing_;
};

// Lives as long as its web view, which the engine must not keep alive.
class UIWebView::EngineClient : public WebViewEngineClient {
public:
    explicit EngineClient(UIWebView& webView) : webView_(webView) {}

    void engineDidStartLoad(std::uint64_t load) override { webView_.loadDidStart(load); }
    void engineDidFinishLoad(std::uint64_t load) override { webView_.loadDidEnd(load, std::nullopt); }
    void engineDidFailLoad(std::uint64_t load, int errorCode) override { webView_.loadDidEnd(load, errorCode); }
    // A navigation the engine asks for goes through the same delegate check and history as one the
    // app starts.
    void engineRequestsNavigation(const std::string& url, UIWebViewNavigationType type) override {
        webView_.navigate({url, std::nullopt}, type);
    }

private:
    UIWebView& webView_;
};

void UIWebView::installEngineFactory(EngineFactory factory) { engineFactory() = std::move(factory); }

UIWebView::UIWebView() : UIWebView(Rect()) {}

UIWebView::UIWebView(Rect frame) : UIWebView(frame, newEngine()) {}

// A null engine is replaced by one from the factory; one client, holding a reference to this view,
// is made here and shared by every load.
UIWebView::UIWebView(Rect frame, std::shared_ptr<WebViewEngine> engine)
    : UIView(frame),
      scrollView_(std::make_shared<PageScrollView>()),
      engine_(engine ? std::move(engine) : newEngine()),
      client_(std::make_shared<EngineClient>(*this)) {
    setBackgroundColor(UIColor::white());
    // The scroll view is only sized here; it joins the subviews later, in attachScrollView.
    scrollView_->setFrame({0, 0, frame.size.width, frame.size.height});
}

// Not from the constructor: a view gets its subviews' superview link only once it is shared.
void UIWebView::attachScrollView() {
    // Does nothing until the web view is owned by a shared_ptr, and nothing when the scroll view
    // already is its subview, so its three callers may call it repeatedly; index 0 keeps it below
    // any other subview.
    if (!weak_from_this().expired() && scrollView_->superview().get() != this) {
        insertSubviewAtIndex(scrollView_, 0);
    }
}

std::shared_ptr<UIScrollView> UIWebView::scrollView() {
    attachScrollView();
    return scrollView_;
}

void UIWebView::didMoveToSuperview() {
    UIView::didMoveToSuperview();
    attachScrollView();
}

// Stops the engine directly rather than through cancelLoadUnderWay, so no cancel report is posted
// for a view being destroyed.
UIWebView::~UIWebView() { engine_->stopLoading(); }

void UIWebView::layoutSubviews() {
    UIView::layoutSubviews();
    attachScrollView();
    scrollView_->setFrame({0, 0, bounds().size.width, bounds().size.height});
}

void UIWebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    // The HTML is kept in the history entry, so going back to it loads the same markup again.
    navigate({baseURL.empty() ? "about:blank" : baseURL, html}, UIWebViewNavigationType::Other);
}

void UIWebView::loadRequest(const std::string& url) { navigate({url, std::nullopt}, UIWebViewNavigationType::Other); }

std::string UIWebView::currentURL() const { return engine_->url(); }

void UIWebView::navigate(const WebDocument& document, UIWebViewNavigationType type) {
    const auto keepAlive = weak_from_this().lock();
    if (const auto listener = delegate_.lock()) {
        if (!listener->shouldStartLoadWithRequest(*this, document.url, type)) {
            return;
        }
    }
    // Drops every entry after the current one before appending: history A, B, C at index 0, then a
    // navigation to D, gives A, D at index 1. The empty check keeps resize(1) from adding a blank
    // entry when there is no history yet.
    if (!history_.empty()) {
        history_.resize(historyIndex_ + 1);
    }
    history_.push_back(document);
    historyIndex_ = history_.size() - 1;
    startLoad(document);
}

void UIWebView::goBack() {
    if (canGoBack()) {
        moveInHistory(historyIndex_ - 1);
    }
}

void UIWebView::goForward() {
    if (canGoForward()) {
        moveInHistory(historyIndex_ + 1);
    }
}

void UIWebView::moveInHistory(std::size_t index) {
    const auto keepAlive = weak_from_this().lock();
    // Copied rather than referenced, so a change to history_ during the delegate call cannot leave
    // it dangling; a refused step leaves the index unchanged.
    const WebDocument document = history_[index];
    if (const auto listener = delegate_.lock()) {
        if (!listener->shouldStartLoadWithRequest(*this, document.url, UIWebViewNavigationType::BackForward)) {
            return;
        }
    }
    historyIndex_ = index;
    startLoad(document);
}

void UIWebView::startLoad(const WebDocument& document) {
    // The old load is cancelled before currentLoad_ changes, and the new number is set before the
    // engine is called, so reports that carry it match. Numbers start at 1; 0 means no load.
    cancelLoadUnderWay();
    currentLoad_ = ++lastLoadNumber_;
    loading_ = true;
    framesUnderWay_ = 0;
    engine_->load(document, currentLoad_, client_);
}

void UIWebView::stopLoading() { cancelLoadUnderWay(); }

// Setting currentLoad_ to 0 makes loadDidStart and loadDidEnd ignore late reports of the stopped
// load. The cancel error is posted, not called, and reaches the delegate only if the view still
// exists when the post runs.
void UIWebView::cancelLoadUnderWay() {
    if (!loading_) {
        return;
    }
    engine_->stopLoading();
    loading_ = false;
    framesUnderWay_ = 0;
    currentLoad_ = 0;
    RunLoop::main().post([weakSelf = weak_from_this()] {
        const auto self = std::static_pointer_cast<UIWebView>(weakSelf.lock());
        if (!self) {
            return;
        }
        if (const auto listener = self->delegate_.lock()) {
            listener->didFailLoadWithError(*self, kWebLoadCancelledErrorCode);
        }
    });
}

void UIWebView::loadDidStart(std::uint64_t load) {
    if (load == 0 || load != currentLoad_) {
        return;
    }
    const auto keepAlive = weak_from_this().lock();
    loading_ = true;
    // Each accepted start counts one more frame under way.
    ++framesUnderWay_;
    if (const auto listener = delegate_.lock()) {
        listener->webViewDidStartLoad(*this);
    }
}

void UIWebView::loadDidEnd(std::uint64_t load, std::optional<int> errorCode) {
    if (load == 0 || load != currentLoad_) {
        return;
    }
    const auto keepAlive = weak_from_this().lock();
    // Clamped at zero for an end without a matching start. loading_ clears only when the last
    // frame ends: two starts and one end leave one frame and loading still true. Every accepted
    // end is reported to the delegate, so a page with several frames gets several finish or fail
    // calls.
    framesUnderWay_ = std::max(0, framesUnderWay_ - 1);
    if (framesUnderWay_ == 0) {
        loading_ = false;
    }
    const auto listener = delegate_.lock();
    if (!listener) {
        return;
    }
    if (errorCode) {
        listener->didFailLoadWithError(*this, *errorCode);
    } else {
        listener->webViewDidFinishLoad(*this);
    }
}

void UIWebView::followLinkAt(Point point) {
    if (const auto link = engine_->linkAtPoint(point)) {
        navigate({*link, std::nullopt}, UIWebViewNavigationType::LinkClicked);
    }
}

std::string UIWebView::stringByEvaluatingJavaScriptFromString(std::string_view script) {
    // Only the trimmed text is compared with the known expressions; the engine is given the
    // untrimmed script.
    const std::string_view expression = trimmedScript(script);
    if (expression == "document.title") {
        return engine_->title();
    }
    if (expression == "document.location.href" || expression == "window.location.href" ||
        expression == "location.href") {
        return engine_->url();
    }
    return engine_->evaluateScript(script);
}

}  // namespace platform
