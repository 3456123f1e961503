#pragma once

#include <string>

#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"

namespace platform {

struct NSParagraphStyle {
    NSTextAlignment alignment = NSTextAlignment::Natural;
    // Points added between the lines of a paragraph.
    double lineSpacing = 0;
};

// A text with one font and one paragraph style over the whole of it.
struct NSAttributedString {
    std::string string;
    UIFont font;
    NSParagraphStyle paragraphStyle;
};

}  // namespace platform
