/*
 * Table-driven tests of splitTextAtBreaks that record each word passed to the first callback and
 * each blank passed to the second as "_". The cases cover runs of spaces, one piece per CJK
 * character, punctuation held to its neighbour, Latin runs kept whole beside CJK, and empty text.
 * A separate test checks that bytes which aren't valid UTF-8 stay inside their word.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/web/WebTextBreaks.h"

namespace platform {
namespace {

// The pieces in order, blanks shown as "_".
std::vector<std::string> piecesOf(const std::string& text) {
    std::vector<std::string> pieces;
    splitTextAtBreaks(
        text, [&](const char* word) { pieces.emplace_back(word); }, [&](const char*) { pieces.emplace_back("_"); });
    return pieces;
}

struct BreakCase {
    const char* text;
    std::vector<std::string> pieces;
};

// This lets gtest name a failing case by its text.
std::ostream& operator<<(std::ostream& out, const BreakCase& c) {
    return out << c.text;
}

class TextBreaks : public testing::TestWithParam<BreakCase> {};

TEST_P(TextBreaks, SplitWhereALineMayBreak) {
    EXPECT_EQ(piecesOf(GetParam().text), GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextBreaks,
    testing::Values(BreakCase{"try it  on", {"try", "_", "it", "_", "_", "on"}},
                    BreakCase{"试戴眉形", {"试", "戴", "眉", "形"}},
                    BreakCase{"好，世界。", {"好，", "世", "界。"}},
                    BreakCase{"看《眉形》吧", {"看", "《眉", "形》", "吧"}},
                    BreakCase{"iPhone版眉笔", {"iPhone", "版", "眉", "笔"}},
                    BreakCase{"眉笔iPhone.", {"眉", "笔", "iPhone."}},
                    BreakCase{"かな漢字", {"か", "な", "漢", "字"}},
                    BreakCase{"", {}}));

TEST(TextBreaks, KeepsMalformedBytesInTheirWord) {
    // Invalid bytes in the middle and a multibyte sequence cut short at the end both stay in their
    // words rather than being dropped or split off.
    EXPECT_EQ(piecesOf("ab\xff\xfe" "cd \xe4\xb8"), (std::vector<std::string>{"ab\xff\xfe" "cd", "_", "\xe4\xb8"}));
}

}  // namespace
}  // namespace platform
