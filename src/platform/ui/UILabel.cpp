/*
 * Label constructors switch off user interaction, and each setter stores its value through
 * assignVisible.
 */
#include "platform/ui/UILabel.h"

namespace platform {

UILabel::UILabel() { setUserInteractionEnabled(false); }

UILabel::UILabel(Rect frame) : UIView(frame) { setUserInteractionEnabled(false); }

void UILabel::setText(std::string text) { assignVisible(text_, text); }

void UILabel::setFont(UIFont font) { assignVisible(font_, font); }

void UILabel::setTextColor(UIColor color) { assignVisible(textColor_, color); }

void UILabel::setTextAlignment(NSTextAlignment alignment) { assignVisible(textAlignment_, alignment); }

void UILabel::setNumberOfLines(int lines) { assignVisible(numberOfLines_, lines); }

void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts) { assignVisible(adjustsFontSizeToFitWidth_, adjusts); }

void UILabel::setMinimumScaleFactor(double factor) { assignVisible(minimumScaleFactor_, factor); }

void UILabel::setLineSpacing(double points) { assignVisible(lineSpacing_, points); }

}  // namespace platform
