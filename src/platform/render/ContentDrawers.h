#pragma once

#include <optional>

#include "platform/geometry/Geometry.h"
#include "platform/render/DrawContext.h"

namespace platform {

class BlurredSnapshotView;
class UIActivityIndicatorView;
class UIButton;
class UIImageView;
class UILabel;
class UINavigationBar;
class UIPageControl;
class UISlider;
class UISwitch;
class UITableViewCell;
class UIWebView;

// One drawer per view class; each draws in the view's bounds' coordinates.
void drawImageViewContent(const UIImageView& view, const Rect& bounds, DrawContext& context);
// Where the image view's content paints every pixel wholly inside fully opaque, in its bounds'
// coordinates; nothing when it may not.
std::optional<Rect> opaqueImageViewContent(const UIImageView& view, const Rect& bounds, DrawContext& context);
void drawLabelContent(const UILabel& label, const Rect& bounds, DrawContext& context);
void drawButtonBackground(const UIButton& button, const Rect& bounds, DrawContext& context);
void drawButtonTouchGlow(const UIButton& button, const Rect& bounds, DrawContext& context);
void drawSliderContent(const UISlider& slider, const Rect& bounds, DrawContext& context);
void drawSwitchContent(const UISwitch& control, const Rect& bounds, DrawContext& context);
void drawPageControlContent(const UIPageControl& control, const Rect& bounds, DrawContext& context);
void drawActivityIndicatorContent(const UIActivityIndicatorView& view, const Rect& bounds, DrawContext& context);
void drawTableCellAccessory(const UITableViewCell& cell, const Rect& bounds, DrawContext& context);
void drawTableCellSeparator(const UITableViewCell& cell, const Rect& bounds, DrawContext& context);
// The picture of what lies beneath, drawn behind the backdrop's background colour.
void drawBlurredBackdrop(const BlurredSnapshotView& view, const Rect& bounds, DrawContext& context);
// The page the web view shows, scrolled as its scroll view is.
void drawWebViewContent(const UIWebView& webView, const Rect& bounds, DrawContext& context);
void drawNavigationBarShadow(const UINavigationBar& bar, const Rect& bounds, DrawContext& context);

}  // namespace platform
