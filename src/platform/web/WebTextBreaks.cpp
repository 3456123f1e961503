/*
 * Breaks UTF-8 text into the pieces a line may break between. takeCodePoint decodes one code point
 * at a time and never stalls on bad bytes. splitTextAtBreaks then sorts each code point as a
 * blank, closing or opening punctuation, or other. Two flags remember how the current word ends:
 * in an ideograph, or in opening punctuation. Those flags decide whether the next code point
 * starts a new word or joins the current one.
 */
#include "platform/web/WebTextBreaks.h"

#include <string>

namespace platform {
namespace {

bool isBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isIdeographic(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF) ||    // radicals
           (c >= 0x3040 && c <= 0x30FF) ||    // kana
           (c >= 0x3100 && c <= 0x31FF) ||    // bopomofo, kana extensions
           (c >= 0x3400 && c <= 0x4DBF) ||    // ideographs, extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||    // ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||    // hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||    // compatibility ideographs
           (c >= 0x20000 && c <= 0x3FFFF);    // supplementary ideographs
}

bool isClosingPunctuation(char32_t c) {
    static constexpr std::u32string_view kClosing =
        U"、。，．：；？！）］｝〉》」』】〕〗〙〛”’…—～・ー々ゝゞヽヾぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ,.:;?!)]}%％";
    return kClosing.find(c) != std::u32string_view::npos;
}

bool isOpeningPunctuation(char32_t c) {
    static constexpr std::u32string_view kOpening = U"（［｛〈《「『【〔〖〘〚“‘";
    return kOpening.find(c) != std::u32string_view::npos;
}

// One code point from the front of the text; a malformed byte stands for itself, so that nothing is
// lost and the loop always moves on.
char32_t takeCodePoint(std::string_view& text, std::string_view& bytes) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    char32_t c = lead;
    // A lead of 0xF8 and above starts no sequence, and neither does a stray continuation byte
    // below 0xC0; both are taken as one byte.
    if (lead >= 0xF8) {
        length = 1;
    } else if (lead >= 0xF0) {
        length = 4;
        c = lead & 0x07;
    } else if (lead >= 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xC0) {
        length = 2;
        c = lead & 0x1F;
    }
    // A sequence cut off by the end of the text falls back to its lead byte alone.
    if (length > text.size()) {
        length = 1;
        c = lead;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        // A byte that does not continue the sequence ends it: the lead stands alone and the next
        // byte is read fresh on the next call. Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29
        // = 0xE9.
        if ((next & 0xC0) != 0x80) {
            length = 1;
            c = lead;
            break;
        }
        c = (c << 6) | (next & 0x3F);
    }
    bytes = text.substr(0, length);
    text.remove_prefix(length);
    return c;
}

}  // namespace

void splitTextAtBreaks(std::string_view text, const std::function<void(const char*)>& onWord,
                       const std::function<void(const char*)>& onSpace) {
    std::string word;
    bool wordEndsInIdeograph = false;
    bool wordEndsInOpening = false;
    // The pointer given to onWord is valid only during the call, since the word is cleared right
    // after.
    const auto flush = [&] {
        if (!word.empty()) {
            onWord(word.c_str());
            word.clear();
        }
    };
    while (!text.empty()) {
        std::string_view bytes;
        const char32_t c = takeCodePoint(text, bytes);
        if (isBlank(c)) {
            flush();
            // The string passed to onSpace is a temporary, alive only for the call.
            onSpace(std::string(bytes).c_str());
            wordEndsInIdeograph = wordEndsInOpening = false;
            continue;
        }
        // Closing punctuation always joins the current word: "你好，世界" gives 你, 好，, 世, 界.
        if (isClosingPunctuation(c)) {
            word += bytes;
            wordEndsInOpening = false;
            continue;
        }
        if (isOpeningPunctuation(c)) {
            // Consecutive openings stay together. Otherwise an opening starts a new word that the
            // next character joins, so "《书》" stays one piece.
            if (!wordEndsInOpening) {
                flush();
            }
            word += bytes;
            wordEndsInOpening = true;
            wordEndsInIdeograph = false;
            continue;
        }
        const bool ideograph = isIdeographic(c);
        // An ideograph starts its own word, and so does anything after one: "中a" gives 中 and a.
        // Both cases are skipped right after an opening.
        if ((ideograph || wordEndsInIdeograph) && !wordEndsInOpening) {
            flush();
        }
        word += bytes;
        wordEndsInIdeograph = ideograph;
        wordEndsInOpening = false;
    }
    flush();
}

}  // namespace platform
