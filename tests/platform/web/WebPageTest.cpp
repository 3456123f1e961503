/*
 * Tests WebPage, which is built from HTML, its address and the resource folder it may read from,
 * then laid out at a viewport size. After layout it is asked for its title, the boxes a selector
 * picks and the link at a point, and it is drawn into a cairo surface. A fixture loads the shipped
 * home page. Other tests build small pages to check inline links and their padding, reads refused
 * outside the folder, and nesting too deep to lay out. The resources record lists the addresses
 * that were read and those that were refused.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WebTestSupport.h"
#include "platform/storage/FileSystem.h"
#include "platform/web/WebPage.h"
#include "support/TempDir.h"

namespace platform {
namespace {

using webtest::centreOf;
using webtest::shippedBundlePath;
using webtest::shippedHomeAddress;

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

class ShippedHomePage : public testing::Test {
protected:
    // Layout at the 375 × 667 viewport comes before any box, link or drawing query in these tests.
    void SetUp() override { page.layout({375, 667}); }

    // The resource folder is the one holding the page, so the page's style sheet and pictures may
    // be read.
    WebPage page{webtest::textOfFile(shippedBundlePath() + "/index.html"), shippedHomeAddress(),
                 WebResourceFolder::ofPageAt(shippedHomeAddress())};
};

TEST_F(ShippedHomePage, HasItsTitle) {
    EXPECT_EQ(page.title(), "眉妆试戴");
}

TEST_F(ShippedHomePage, ReadsItsStyleSheetAndPicturesRelativeToTheBaseAddress) {
    const std::string folder = fileAddressOfPath(shippedBundlePath());
    EXPECT_TRUE(contains(page.resources().loaded, folder + "/style.css"));
    EXPECT_TRUE(contains(page.resources().loaded, folder + "/images/hero.jpg"));
    EXPECT_TRUE(contains(page.resources().loaded, folder + "/images/brow_sword.png"));
    // Nothing that the page referred to was refused.
    EXPECT_TRUE(page.resources().notLoaded.empty());
    // The style sheet's rules apply: the banner is the size it gives, below the heading.
    const auto hero = page.boxesOf("#hero");
    ASSERT_EQ(hero.size(), 1u);
    // Boxes are in page points: x 16 with width 343 leaves 16 points on each side of the 375-wide
    // view.
    EXPECT_EQ(hero[0], Rect(16, 121, 343, 200));
}

TEST_F(ShippedHomePage, StartLinkIsAppCommandAndContentLinksResolveInTheBundle) {
    const std::string folder = fileAddressOfPath(shippedBundlePath());
    struct LinkCase {
        const char* selector;
        std::string address;
    };
    for (const LinkCase& link : {LinkCase{"#start", "command:startMakeUp"},
                                 LinkCase{"#styles-link", folder + "/pages/styles.html"},
                                 LinkCase{"#tips-link", folder + "/pages/tips.html"},
                                 LinkCase{"#product-link", folder + "/pages/product.html?product_device_id=iPhone"}}) {
        const auto boxes = page.boxesOf(link.selector);
        ASSERT_EQ(boxes.size(), 1u) << link.selector;
        EXPECT_EQ(page.linkAt(centreOf(boxes[0])), link.address) << link.selector;
        // The padding of a block link is part of it.
        EXPECT_EQ(page.linkAt({boxes[0].minX() + 2, boxes[0].minY() + 2}), link.address) << link.selector;
    }
    // A box with no link gives no link, and so does a point far below the whole page.
    EXPECT_EQ(page.linkAt(centreOf(page.boxesOf("#heading").at(0))), std::nullopt);
    EXPECT_EQ(page.linkAt({5, 5000}), std::nullopt);
}

TEST_F(ShippedHomePage, DrawsTheStartButtonWhereItsLinkIs) {
    const Rect start = page.boxesOf("#start").at(0);
    webtest::Canvas canvas(375, 667);
    page.draw(canvas.cairo(), {0, 0, 375, 667}, 1);
    // Thirty points in from the button's left edge, at its middle height, the button's colour
    // shows.
    EXPECT_EQ(canvas.colourAt(static_cast<int>(start.minX()) + 30, static_cast<int>(start.midY())), 0xE25C78u);

    // Scrolled by 300 points, the button is drawn 300 points higher.
    webtest::Canvas scrolled(375, 667);
    // The drawn area starts at page y 300, so the button appears 300 points higher on the canvas.
    page.draw(scrolled.cairo(), {0, 300, 375, 667}, 2);
    EXPECT_EQ(scrolled.colourAt(static_cast<int>(start.minX()) + 30, static_cast<int>(start.midY()) - 300), 0xE25C78u);
}

TEST(WebPage, FindsAnInlineLinkThroughTheWordsInsideIt) {
    WebPage page("<p style='margin:0;font-size:20px;line-height:30px'>Before <a href='next.html'>the link</a> after</p>",
                 "file:///bundle/index.html", WebResourceFolder(std::string()));
    page.layout({375, 667});
    const auto link = page.boxesOf("a");
    ASSERT_EQ(link.size(), 1u);
    // The link starts after "Before ", so its x is past 20, and its words are wider than 40.
    EXPECT_GT(link[0].minX(), 20);
    EXPECT_GT(link[0].size.width, 40);
    // The relative href resolves against the page's address.
    EXPECT_EQ(page.linkAt(centreOf(link[0])), "file:///bundle/next.html");
    // Points 10 outside the box on either side, on the same line, fall on plain text and give no
    // link.
    EXPECT_EQ(page.linkAt({link[0].minX() - 10, link[0].midY()}), std::nullopt);
    EXPECT_EQ(page.linkAt({link[0].maxX() + 10, link[0].midY()}), std::nullopt);
}

std::string sentenceWithLinkStyled(const std::string& style) {
    return "<p style='margin:0;font-size:20px;line-height:30px'>Before <a href='next.html' style='" + style +
           "'>the link</a> after</p>";
}

TEST(WebPage, AnInlineLinksPaddingIsPartOfItAndReachesNowhereElse) {
    WebPage plain(sentenceWithLinkStyled(""), "file:///bundle/index.html", WebResourceFolder(std::string()));
    WebPage page(sentenceWithLinkStyled("padding:4px 20px"), "file:///bundle/index.html", WebResourceFolder(std::string()));
    plain.layout({375, 667});
    page.layout({375, 667});
    const Rect words = plain.boxesOf("a").at(0);
    const Rect link = page.boxesOf("a").at(0);
    // Padding of 4 above and below and 20 on each side makes the box 8 taller and 40 wider. Its
    // left edge is where the unpadded words began, since the padding pushes the words right.
    EXPECT_EQ(link, Rect(words.minX(), words.minY() - 4, words.size.width + 40, words.size.height + 8));
    EXPECT_EQ(page.linkAt({link.minX() + 5, link.minY() + 2}), "file:///bundle/next.html");
    EXPECT_EQ(page.linkAt({link.maxX() - 5, link.maxY() - 2}), "file:///bundle/next.html");
    // Where the line starts, before "Before".
    EXPECT_EQ(page.linkAt({10, link.midY()}), std::nullopt);
}

// The style sheet and picture sit beside the bundle folder, so a page inside that folder must not
// read them.
TEST(WebPage, ReadsNothingFromAboveItsFolder) {
    testsupport::TempDir temp;
    ASSERT_TRUE(createDirectories(temp.file("bundle")));
    ASSERT_TRUE(writeFileAtomically(temp.file("outside.css"), std::string_view("h1 { margin-top: 300px; }")));
    const auto png = readFile(shippedBundlePath() + "/images/logo.png");
    ASSERT_TRUE(png.has_value());
    ASSERT_TRUE(writeFileAtomically(temp.file("outside.png"), *png));
    const std::string address = fileAddressOfPath(temp.file("bundle/index.html"));

    WebPage page("<link rel=stylesheet href='../outside.css'><style>body{margin:0} h1{margin:0}</style>"
                 "<h1>Title</h1><img id=picture src='../bundle/../outside.png'>",
                 address, WebResourceFolder::ofPageAt(address));
    page.layout({375, 667});

    // Both addresses are refused, in the order they appear, and nothing is loaded.
    EXPECT_TRUE(page.resources().loaded.empty());
    EXPECT_EQ(page.resources().notLoaded,
              (std::vector<std::string>{fileAddressOfPath(temp.file("outside.css")),
                                        fileAddressOfPath(temp.file("outside.png"))}));
    // The h1 stays at y 0, so the outside rule's 300-point top margin never applied.
    EXPECT_EQ(page.boxesOf("h1").at(0).minY(), 0);
    const auto picture = page.boxesOf("#picture");
    // The refused picture gets either no box or a zero-wide one.
    EXPECT_TRUE(picture.empty() || picture[0].size.width == 0);
}

TEST(WebPage, FlattensNestingTooDeepToLayOutAndShowsWhatFollows) {
    std::string html;
    for (int i = 0; i < 20000; ++i) {
        html += "<div>";
    }
    html += "deep text";
    for (int i = 0; i < 20000; ++i) {
        html += "</div>";
    }
    html += "<a href='after.html' style='display:block;height:40px'>after</a>";
    WebPage page(html, "file:///bundle/index.html", WebResourceFolder(std::string()));
    page.layout({375, 667});
    const auto link = page.boxesOf("a");
    ASSERT_EQ(link.size(), 1u);
    // The link lands below the deep text rather than at the top, and it can still be hit.
    EXPECT_GT(link[0].minY(), 8);
    EXPECT_EQ(page.linkAt(centreOf(link[0])), "file:///bundle/after.html");
}

}  // namespace
}  // namespace platform
