/*
 * Renders HTML through a `UIWebView` that fills the 375×667 window and checks pixels of the drawn
 * frame. `SetUp` installs the litehtml engine and then attaches the web view. `load` hands the
 * page to the view and runs the main loop until idle before any test draws.
 */
#include <memory>
#include <string>

#include "RenderTestSupport.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/UIWebView.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebViewPage.h"

namespace platform::testing {
namespace {

class WebViewRendering : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The engine is installed before the web view is created.
        installLitehtmlWebViewEngine();
        webView = std::make_shared<UIWebView>(Rect(0, 0, 375, 667));
        window->addSubview(webView);
    }

    void load(const std::string& html) {
        const std::string folder = std::string(VELORIN_SOURCE_RESOURCES) + "/html";
        // The base address is a file address inside the resources `html` folder, so relative
        // references in the page resolve against that folder.
        webView->loadHTMLString(html, fileAddressOfPath(folder + "/index.html"));
        // Loading finishes through main-loop work, so the loop must be idle before `draw()` sees
        // the page.
        RunLoop::main().runUntilIdle();
    }

    std::shared_ptr<UIWebView> webView;
};

TEST_F(WebViewRendering, DrawsThePageInsideTheWebView) {
    load("<body style='margin:0;background:#ffffff'>"
         "<div style='margin-top:100px;height:50px;background:#e25c78'></div></body>");
    const Frame frame = draw();
    // The div spans y 100–150, so y=120 falls in it and y=60 falls in the white body above.
    EXPECT_TRUE(near(frame.at({180, 120}), Rgba{0xe2, 0x5c, 0x78, 255})) << frame.at({180, 120});
    EXPECT_TRUE(near(frame.at({180, 60}), kWhite)) << frame.at({180, 60});
}

TEST_F(WebViewRendering, DrawsTheScrolledPartOfALongPage) {
    load("<body style='margin:0;background:#ffffff'>"
         "<div style='height:1000px'></div><div style='height:50px;background:#e25c78'></div>"
         "<div style='height:1000px'></div></body>");
    // The page is drawn once before scrolling. The second frame then checks that the view redraws
    // for the new offset.
    draw();
    webView->scrollView()->setContentOffset({0, 900});
    const Frame frame = draw();
    // The coloured div sits at page y 1000–1050. An offset of 900 puts it at 100–150 in the view,
    // so y=120 is inside it.
    EXPECT_TRUE(near(frame.at({180, 120}), Rgba{0xe2, 0x5c, 0x78, 255})) << frame.at({180, 120});
}

}  // namespace
}  // namespace platform::testing
