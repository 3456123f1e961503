/*
 * Connects UIWebView to the litehtml engine and, for engines that implement WebPageDrawing, fits
 * the page to the view and draws the part its scroll view shows. Only WebPageDrawing is used here.
 */
#include "platform/web/WebViewPage.h"

#include <memory>

#include "platform/ui/UIWebView.h"
#include "platform/web/LitehtmlWebViewEngine.h"

namespace platform {
namespace {

std::shared_ptr<WebPageDrawing> drawingOf(const UIWebView& webView) {
    // Null for any engine that does not implement WebPageDrawing.
    return std::dynamic_pointer_cast<WebPageDrawing>(webView.engine());
}

}  // namespace

void installLitehtmlWebViewEngine() {
    UIWebView::installEngineFactory([] { return std::make_shared<LitehtmlWebViewEngine>(); });
}

bool fitWebPageToView(UIWebView& webView) {
    const auto drawing = drawingOf(webView);
    if (!drawing) {
        return false;
    }
    drawing->setViewportSize(webView.bounds().size);
    const auto scrollView = webView.scrollView();
    // The content size is set only when it differs from the page's size.
    if (scrollView->contentSize() != drawing->contentSize()) {
        scrollView->setContentSize(drawing->contentSize());
    }
    return true;
}

void drawWebViewPage(UIWebView& webView, cairo_t* cairo, double scale) {
    if (!fitWebPageToView(webView)) {
        return;
    }
    const auto scrollView = webView.scrollView();
    const Rect frame = scrollView->frame();
    cairo_save(cairo);
    // The scroll view's bounds are in page coordinates and land at the cairo origin, so the origin
    // is first moved to where the scroll view sits in the web view.
    cairo_translate(cairo, frame.origin.x, frame.origin.y);
    drawingOf(webView)->draw(cairo, scrollView->bounds(), scale);
    cairo_restore(cairo);
}

}  // namespace platform
