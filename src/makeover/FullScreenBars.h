#pragma once

namespace platform {
class UIViewController;
}

namespace velorin {

// Each time the makeover's full-screen pages are about to show: the status bar slides away and the
// navigation bar hides without animation; the next screen decides when they come back.
void hideBarsForFullScreen(platform::UIViewController& screen);

}  // namespace velorin
