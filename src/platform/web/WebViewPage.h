#pragma once

#include <cairo.h>

namespace platform {

class UIWebView;

// Makes every new UIWebView use the litehtml engine (LitehtmlWebViewEngine).
void installLitehtmlWebViewEngine();

// Lays the web view's page out to the view's size and gives its scroll view the page's size, so
// that a long page scrolls. The web view does not tell its engine its size, so whoever shows it
// does: drawWebViewPage calls this before each drawing. Answers whether the engine lays pages out
// (WebPageDrawing); other engines are left alone.
bool fitWebPageToView(UIWebView& webView);

// For the renderer: draws the part of the page that the web view's scroll view shows, with the
// web view's top left at the current origin of `cairo` (which draws `scale` device pixels per
// point). Call it after the web view's own background and before its subviews.
void drawWebViewPage(UIWebView& webView, cairo_t* cairo, double scale);

}  // namespace platform
