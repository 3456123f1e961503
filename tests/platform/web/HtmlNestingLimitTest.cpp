/*
 * Tests htmlWithNestingLimited, which takes markup and a depth limit and returns the markup with
 * start tags beyond that depth removed along with their matching end tags. Two helpers build
 * repeated input and count the occurrences of a piece. The cases check that a 50-deep stack of
 * divs is cut to ten with its text kept, that a page of void elements, implicitly closed items and
 * cells, a comment and a script passes through unchanged, and that unfinished markup is copied as
 * it is.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/web/HtmlNestingLimit.h"

namespace platform {
namespace {

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

std::size_t countOf(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    // Searching again from at + 1 also counts overlapping matches; "<div>" and "</div>" cannot
    // overlap themselves, so each tag counts once.
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

TEST(HtmlNestingLimit, DropsTheTagsNestedTooDeepWithTheirEndTagsAndKeepsTheText) {
    const std::string html = repeated("<div>", 50) + "deep text" + repeated("</div>", 50) + "<p>after</p>";
    const std::string limited = htmlWithNestingLimited(html, 10);
    EXPECT_EQ(countOf(limited, "<div>"), 10u);
    EXPECT_EQ(countOf(limited, "</div>"), 10u);
    EXPECT_EQ(limited, repeated("<div>", 10) + "deep text" + repeated("</div>", 10) + "<p>after</p>");
}

TEST(HtmlNestingLimit, LeavesPagesThatCloseImplicitlyAlone) {
    const std::string html = "<html><body>" + repeated("<p>paragraph<br><img src=a.png>", 200) + "<ul>" +
                             repeated("<li>item", 200) + "</ul><table>" + repeated("<tr><td>a<td>b", 200) +
                             "</table><!-- <div><div><div> --><script>if (a<b) { '<div>'; }</script></body></html>";
    // Even with a limit of 8, the 200 paragraphs, items and rows come back unchanged, and so do
    // the divs inside the comment and the script string.
    EXPECT_EQ(htmlWithNestingLimited(html, 8), html);
}

TEST(HtmlNestingLimit, CopiesUnfinishedMarkupAsItIs) {
    for (const std::string html : {"<div class=\"a>b", "<", "text <", "<!-- open", "</", "<a href='x'", "a < b"}) {
        EXPECT_EQ(htmlWithNestingLimited(html, 4), html) << html;
    }
}

}  // namespace
}  // namespace platform
