#pragma once

#include <string>

#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"

namespace platform {

enum class NSTextAlignment { Left, Center, Right, Justified, Natural };

// A text in a font and colour. The renderer measures, wraps and shrinks it; the label only keeps
// what the screens ask for. Takes no touches unless told to.
class UILabel : public UIView {
public:
    UILabel();
    explicit UILabel(Rect frame);

    std::string_view className() const override { return "UILabel"; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // The system font of 17 points by default.
    const UIFont& font() const { return font_; }
    void setFont(UIFont font);
    UIColor textColor() const { return textColor_; }
    void setTextColor(UIColor color);
    NSTextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    // 1 by default; 0 means as many as the text needs.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    // Points added between lines.
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double points);
    // How far the font may shrink to fit, as a fraction of its size; 0 means the renderer's own limit.
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor);

private:
    std::string text_;
    UIFont font_;
    UIColor textColor_ = UIColor::black();
    NSTextAlignment textAlignment_ = NSTextAlignment::Natural;
    int numberOfLines_ = 1;
    bool adjustsFontSizeToFitWidth_ = false;
    double minimumScaleFactor_ = 0;
    double lineSpacing_ = 0;
};

}  // namespace platform
