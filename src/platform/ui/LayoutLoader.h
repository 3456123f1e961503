#pragma once

// Layout files: a screen's view tree as JSON, "layouts/<name>.json" in the main bundle (any
// sub-folder of the bundle may hold the "layouts" folder). The top object describes the screen's
// view; every object in a "subviews" list describes a subview, back to front.
//
//   {
//     "backgroundColor": "#FFFFFF",
//     "subviews": [
//       {"type": "UIImageView", "frame": [0, 0, 375, 200], "image": "welcome_bg", "outlet": "backImage"},
//       {"type": "UIButton", "frame": [20, 600, 335, 44], "tag": 7, "outlet": "nextBtn",
//        "title": {"normal": "Next", "highlighted": "Next"}, "titleColor": "#333333FF",
//        "backgroundImage": "btn_bg",
//        "actions": [{"event": "touchUpInside", "selector": "nextBtnPressed:"}]},
//       {"type": "UIView", "subviews": [{"type": "UILabel", "text": "Hello", "fontSize": 15}]}
//     ]
//   }
//
// Fields of every view:
//   type      UIView, UIImageView, UILabel, UIButton, UISlider, UISwitch, UIScrollView,
//             UIPageControl, UIActivityIndicatorView or UITableView; required in subviews, UIView by
//             default for the top view
//   frame     [x, y, width, height]; the top view defaults to the main screen's bounds, others to
//             zero (screens that place a view by formula do it in code); applied after the rest
//   outlet    the screen's outlet that gets the view (see OutletTable)
//   actions   controls only: [{"event": …, "selector": …}] sent to the screen, which must know the
//             selector (UIViewController::respondsToAction); events: touchDown, touchUpInside,
//             touchUpOutside, touchCancel, valueChanged
//   subviews  list of views
//   tag (integer), backgroundColor, alpha, hidden, userInteractionEnabled, multipleTouchEnabled,
//   clipsToBounds, contentMode (scaleToFill, scaleAspectFit, scaleAspectFill, redraw, center, top,
//   bottom, left, right, topLeft, topRight, bottomLeft, bottomRight), cornerRadius, borderWidth,
//   borderColor
// By type (a control also takes enabled and selected):
//   UILabel       text, fontSize, bold, textColor, alignment (left, center, right, justified,
//                 natural), numberOfLines, adjustsFontSizeToFitWidth, minimumScaleFactor
//   UIImageView   image, highlightedImage, highlighted
//   UIButton      (a custom button) title, titleColor, image, backgroundImage, each a value for
//                 the normal state or an object of states (normal, highlighted, disabled,
//                 selected); fontSize, bold (of the title); showsTouchWhenHighlighted
//   UISlider      minimumValue, maximumValue, value, continuous
//   UISwitch      on
//   UIScrollView  contentSize [width, height], pagingEnabled, bounces, scrollEnabled,
//                 showsHorizontalScrollIndicator, showsVerticalScrollIndicator
//   UITableView   the scroll view's, and rowHeight, separatorColor, separatorStyle (none,
//                 singleLine), allowsSelection
//   UIPageControl numberOfPages, currentPage, hidesForSinglePage, pageIndicatorTintColor,
//                 currentPageIndicatorTintColor
//   UIActivityIndicatorView  style (whiteLarge, white, gray), hidesWhenStopped, animating
// Colours are "#RRGGBB" or "#RRGGBBAA"; images are names for UIImage::imageNamed (a missing image
// is logged and left empty); flags are true/false; numbers are JSON numbers.
//
// A file that is missing, is not JSON, or has an unknown type or field, a value of the wrong kind,
// an unknown outlet, an outlet of another class or an unknown selector does not load: one
// system-log line names the file and the field, and the loader answers nothing.

#include <memory>
#include <string_view>

#include "platform/ui/UIView.h"

namespace platform {

class UIViewController;

// The view tree of the layout `name` with its outlets bound to, and its actions sent to, `owner`;
// nothing when it cannot be loaded (see above). Names are identifiers: letters, digits and "_".
std::shared_ptr<UIView> loadLayout(std::string_view name, UIViewController& owner);

}  // namespace platform
