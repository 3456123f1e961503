#include "platform/render/ContentDrawers.h"
#include "platform/ui/UIWebView.h"
#include "platform/web/WebViewPage.h"

namespace platform {

void drawWebViewContent(const UIWebView& webView, const Rect& bounds, DrawContext& context) {
    cairo_save(context.cairo);
    cairo_translate(context.cairo, bounds.minX(), bounds.minY());
    // Drawing lays the page out to the view's size and sizes its scroll view, which is model state
    // the page owns; the view tree itself is left as it was.
    drawWebViewPage(const_cast<UIWebView&>(webView), context.cairo, context.scale);
    cairo_restore(context.cairo);
}

}  // namespace platform
