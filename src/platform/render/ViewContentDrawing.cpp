/*
 * Sends a view to the drawer for its concrete class at three points in its layer's drawing: behind
 * its background, below its subviews and above them. Each function tests the view with
 * dynamic_cast in a fixed order and calls at most one drawer. A view of none of the listed classes
 * draws nothing. The drawers share the caller's DrawContext and are given the presented bounds.
 */
#include "platform/render/ViewContentDrawing.h"

#include "platform/render/ContentDrawers.h"
#include "platform/ui/BlurredSnapshotView.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UIWebView.h"

namespace platform {

void drawContentBehindBackground(const UIView& view, const Rect& bounds, DrawContext& context) {
    if (const auto* backdrop = dynamic_cast<const BlurredSnapshotView*>(&view)) {
        drawBlurredBackdrop(*backdrop, bounds, context);
    }
}

void drawContentBelowSubviews(const UIView& view, const Rect& bounds, DrawContext& context) {
    // The first matching cast wins, so a subclass of a listed class takes its base's branch unless
    // a branch for it comes earlier.
    if (const auto* imageView = dynamic_cast<const UIImageView*>(&view)) {
        drawImageViewContent(*imageView, bounds, context);
    } else if (const auto* label = dynamic_cast<const UILabel*>(&view)) {
        drawLabelContent(*label, bounds, context);
    } else if (const auto* button = dynamic_cast<const UIButton*>(&view)) {
        // Only the button's background is drawn here, beneath its subviews; its touch glow comes
        // in drawContentAboveSubviews so that it lies over them.
        drawButtonBackground(*button, bounds, context);
    } else if (const auto* slider = dynamic_cast<const UISlider*>(&view)) {
        drawSliderContent(*slider, bounds, context);
    } else if (const auto* control = dynamic_cast<const UISwitch*>(&view)) {
        drawSwitchContent(*control, bounds, context);
    } else if (const auto* pageControl = dynamic_cast<const UIPageControl*>(&view)) {
        drawPageControlContent(*pageControl, bounds, context);
    } else if (const auto* indicator = dynamic_cast<const UIActivityIndicatorView*>(&view)) {
        drawActivityIndicatorContent(*indicator, bounds, context);
    } else if (const auto* cell = dynamic_cast<const UITableViewCell*>(&view)) {
        // A cell's accessory lies beneath its subviews, while its separator is drawn above them in
        // drawContentAboveSubviews.
        drawTableCellAccessory(*cell, bounds, context);
    } else if (const auto* webView = dynamic_cast<const UIWebView*>(&view)) {
        drawWebViewContent(*webView, bounds, context);
    }
}

void drawContentAboveSubviews(const UIView& view, const Rect& bounds, DrawContext& context) {
    if (const auto* button = dynamic_cast<const UIButton*>(&view)) {
        drawButtonTouchGlow(*button, bounds, context);
    } else if (const auto* cell = dynamic_cast<const UITableViewCell*>(&view)) {
        drawTableCellSeparator(*cell, bounds, context);
    } else if (const auto* bar = dynamic_cast<const UINavigationBar*>(&view)) {
        drawNavigationBarShadow(*bar, bounds, context);
    }
}

}  // namespace platform
