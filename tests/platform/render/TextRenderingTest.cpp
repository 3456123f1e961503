/*
 * Checks how UILabel text is drawn through the renderer, and how TextPainter is used directly.
 * Covered are placement in the frame, glyph fallback, colour, alignment, wrapping, cutting,
 * shrinking, font size and weight, typewriter reveal and the pruning of kept text pictures. Most
 * checks measure the ink box: the points that paintedBox finds differing from white by more than
 * 60.
 */
#include <cmath>

#include "RenderTestSupport.h"
#include "platform/render/TextPainter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/TypewriterLabel.h"
#include "platform/ui/UILabel.h"

namespace platform {
namespace {

using testing::Frame;
using testing::Rgba;

class TextRendering : public testing::RenderTest {
protected:
    // Returns the label so a test can change it between draws.
    std::shared_ptr<UILabel> addLabel(Rect frame, std::string text) {
        auto label = std::make_shared<UILabel>(frame);
        label->setText(std::move(text));
        window->addSubview(label);
        return label;
    }
    // The box of the ink the window's only label paints.
    Rect inkBox() { return draw().paintedBox(kWhite, 60); }
};

TEST_F(TextRendering, LabelTextPaintsInsideItsFrameOnly) {
    const Rect frame(20, 100, 200, 30);
    addLabel(frame, "Hello, world");

    const Frame drawn = draw();

    EXPECT_GT(drawn.countDifferentIn(frame, kWhite, 60), 200);
    // Zero tolerance outside the frame: not even blended edges may leak.
    EXPECT_EQ(drawn.countDifferentOutside(frame, kWhite, 0), 0);
}

TEST_F(TextRendering, ChineseTextFindsAFontWithItsGlyphs) {
    TextPainter painter;
    EXPECT_TRUE(painter.hasGlyphsFor("确认"));
    EXPECT_FALSE(painter.hasGlyphsFor("\xEE\x80\x80"));  // U+E000, private use: no font has it.

    const Rect frame(20, 100, 200, 30);
    addLabel(frame, "确认");
    EXPECT_GT(draw().countDifferentIn(frame, kWhite, 60), 150);
}

TEST_F(TextRendering, TextIsInTheLabelsColour) {
    addLabel(Rect(20, 100, 200, 40), "Colour")->setTextColor(UIColor::rgb(1, 0, 0));
    // An empty label with a large font over the same frame must add no ink of its own colour.
    addLabel(Rect(20, 100, 200, 40), "")->setFont(UIFont::systemFontOfSize(30));

    const Frame drawn = draw();

    // More than 20 pixels within 10 of pure red show that the glyph cores take the label's colour.
    EXPECT_GT(drawn.countIn(Rect(20, 100, 200, 40), [](const Rgba& p) { return testing::near(p, {255, 0, 0, 255}, 10); }), 20);
    // Red blended over white never has green above red, so any such pixel came from other ink.
    EXPECT_EQ(drawn.countIn(Rect(20, 100, 200, 40), [](const Rgba& p) { return p.green > p.red + 10; }), 0);
}

TEST_F(TextRendering, TextIsCentredVertically) {
    const Rect frame(20, 100, 300, 100);
    addLabel(frame, "Middle");

    EXPECT_NEAR(inkBox().midY(), frame.midY(), 3);
}

TEST_F(TextRendering, LineSpacingMovesTheLinesApart) {
    const Rect frame(20, 100, 300, 200);
    const auto label = addLabel(frame, "First\nSecond\nThird");
    label->setNumberOfLines(0);
    // Ink height of the three lines at the default spacing.
    const double tight = inkBox().size.height;

    label->setLineSpacing(10);

    // Three lines have two gaps, each growing by 10, so the height grows by 20.
    EXPECT_NEAR(inkBox().size.height, tight + 2 * 10, 2);
}

struct AlignmentCase {
    NSTextAlignment alignment;
    // Which edge of the ink lies at which edge of the frame: -1 left, 0 centre, 1 right.
    int side;
};

class TextAlignments : public TextRendering, public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(TextAlignments, PlaceTheLineInTheFrame) {
    const Rect frame(20, 100, 300, 30);
    addLabel(frame, "Aligned")->setTextAlignment(GetParam().alignment);

    const Rect ink = inkBox();

    switch (GetParam().side) {
    case -1: EXPECT_NEAR(ink.minX(), frame.minX(), 3); break;
    case 0: EXPECT_NEAR(ink.midX(), frame.midX(), 3); break;
    case 1: EXPECT_NEAR(ink.maxX(), frame.maxX(), 3); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Alignments, TextAlignments,
                         ::testing::Values(AlignmentCase{NSTextAlignment::Left, -1}, AlignmentCase{NSTextAlignment::Natural, -1},
                                           AlignmentCase{NSTextAlignment::Center, 0},
                                           AlignmentCase{NSTextAlignment::Right, 1}));

// Long enough to need more than three lines in 150 points, which 742 asserts.
constexpr const char* kLongText = "The quick brown fox jumps over the lazy dog and keeps on running far away";

TEST_F(TextRendering, SingleLineTextTooLongIsCutToTheFrame) {
    const Rect frame(20, 100, 150, 60);
    addLabel(frame, kLongText);

    const Rect ink = inkBox();

    EXPECT_LE(ink.maxX(), frame.maxX());
    // A height under 20 points means only one line was drawn.
    EXPECT_LT(ink.size.height, 20);
}

struct LineCountCase {
    int numberOfLines;
    // 0: as many as the text needs in the frame's width.
    int expectedLines;
};

class LineCounts : public TextRendering, public ::testing::WithParamInterface<LineCountCase> {};

TEST_P(LineCounts, WrapTheTextIntoAsManyLines) {
    const Rect frame(20, 100, 150, 200);
    const UIFont font = UIFont::systemFontOfSize(17);
    TextPainter painter;
    // lineHeight is one measured line; linesNeeded divides the wrapped text's measured height by
    // it and rounds, e.g. 84 / 21 gives 4.
    const double lineHeight = painter.measure("Ag", font, 0, 1).height;
    const int linesNeeded =
        static_cast<int>(std::lround(painter.measure(kLongText, font, frame.size.width, 0).height / lineHeight));
    ASSERT_GT(linesNeeded, 3);
    const int expected = GetParam().expectedLines > 0 ? GetParam().expectedLines : linesNeeded;
    auto label = addLabel(frame, kLongText);
    // Measured before numberOfLines is set, while the label still draws a single line.
    const Rect oneLine = inkBox();
    label->setNumberOfLines(GetParam().numberOfLines);

    const Rect ink = inkBox();

    EXPECT_LE(ink.maxX(), frame.maxX());
    // Extra height over one line, divided by the line height, counts the added lines; for 3 lines
    // that is 2, within 0.3.
    EXPECT_NEAR((ink.size.height - oneLine.size.height) / lineHeight, expected - 1, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Counts, LineCounts,
                         ::testing::Values(LineCountCase{1, 1}, LineCountCase{2, 2}, LineCountCase{3, 3},
                                           LineCountCase{0, 0}));

TEST_F(TextRendering, MultilineTextStopsAtTheFramesHeight) {
    const Rect frame(20, 100, 150, 45);
    addLabel(frame, kLongText)->setNumberOfLines(0);

    const Rect ink = inkBox();

    // In 45 points the wrapped text must stop at whole lines that fit inside the frame.
    EXPECT_GE(ink.minY(), frame.minY());
    EXPECT_LE(ink.maxY(), frame.maxY());
}

TEST_F(TextRendering, ShrinkingToFitMakesTheWholeLineSmallerButNotBelowTheLimit) {
    const Rect frame(20, 100, 80, 40);
    auto label = addLabel(frame, "Shrink me to fit");
    // Before shrinking, the line is cut to the frame at full size.
    const Rect cut = inkBox();
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.1);
    const Rect shrunk = inkBox();
    // Because the natural width is over 1.2 times the frame, a limit of 0.9 cannot make it fit, so
    // the height stays close to the cut text's.
    label->setMinimumScaleFactor(0.9);
    const Rect limited = inkBox();

    const double natural = TextPainter().measure("Shrink me to fit", UIFont::systemFontOfSize(17), 0, 1).width;
    ASSERT_GT(natural, frame.size.width * 1.2);
    EXPECT_LT(shrunk.size.height, cut.size.height * 0.9);
    EXPECT_NEAR(shrunk.size.width, frame.size.width, 6);
    EXPECT_NEAR(limited.size.height, cut.size.height, 1.5);
}

TEST_F(TextRendering, BiggerFontPaintsTallerText) {
    auto label = addLabel(Rect(20, 100, 330, 80), "Size");
    const Rect small = inkBox();
    label->setFont(UIFont::systemFontOfSize(34));

    // Twice the 17-point size used elsewhere should give ink about twice as tall.
    EXPECT_NEAR(inkBox().size.height / small.size.height, 2, 0.3);
}

TEST_F(TextRendering, BoldFontPaintsHeavierStrokes) {
    const Rect frame(20, 100, 300, 40);
    auto label = addLabel(frame, "Weight");
    // A tolerance of 128 counts only strongly inked pixels; bold must add more than 15%.
    const int regular = draw().countDifferentIn(frame, kWhite, 128);
    label->setFont(UIFont::boldSystemFontOfSize(17));

    EXPECT_GT(draw().countDifferentIn(frame, kWhite, 128), regular * 1.15);
}

TEST_F(TextRendering, TypewriterShowsOnlyTheTypedCharactersWhenTheRestIsClear) {
    auto label = std::make_shared<TypewriterLabel>(Rect(20, 100, 300, 40));
    // A clear text colour leaves only the effect colour to show the typed characters.
    label->setTextColor(UIColor::clear());
    label->setEffectColor(UIColor::black());
    window->addSubview(label);
    label->setText("WWWWWWWW");

    // The extra 0.01 seconds carries the clock past the second character's time, so exactly two
    // are revealed.
    RunLoop::main().advance(TypewriterLabel::kDefaultTypingInterval * 2 + 0.01);
    const Rect typedTwo = inkBox();
    RunLoop::main().advance(TypewriterLabel::kDefaultTypingInterval * 6);
    const Rect typedAll = inkBox();

    ASSERT_EQ(label->revealedByteCount(), 8U);
    // Every W is equally wide, so 8 characters against 2 give a ratio of 4.
    EXPECT_NEAR(typedAll.size.width / typedTwo.size.width, 4, 0.4);
    // Matching left edges show typing reveals from the start without moving the text.
    EXPECT_NEAR(typedTwo.minX(), typedAll.minX(), 1);
    RunLoop::main().reset();
}

// A text that changes every few frames, as a typewriter's or a value's, leaves no picture of its
// earlier texts behind: each may be as large as the screen.
TEST(TextPictures, AreKeptOnlyForTextsDrawnInTheLastFrame) {
    // An off-screen 400 × 100 ARGB32 surface gives the painter something to draw into.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 100);
    cairo_t* cairo = cairo_create(surface);
    TextPainter painter;
    // Each of 30 texts is drawn for three frames, ending each frame.
    for (int step = 0; step < 30; ++step) {
        for (int frame = 0; frame < 3; ++frame) {
            painter.draw(cairo, "Step " + std::to_string(step), TextStyle{}, Rect(10, 10, 300, 40));
            painter.endFrame();
        }
    }
    // Only "Step 29" was drawn in the last frame, so one picture is kept.
    const std::size_t keptWhileDrawn = painter.pictureCount();
    // A frame in which nothing was drawn drops that last picture.
    painter.endFrame();
    const std::size_t keptOnceGone = painter.pictureCount();
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);

    EXPECT_EQ(keptWhileDrawn, 1u);
    EXPECT_EQ(keptOnceGone, 0u);
}

}  // namespace
}  // namespace platform
