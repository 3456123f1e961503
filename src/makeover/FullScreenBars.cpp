/*
 * Hides the status bar every time. The navigation bar is touched only when the screen sits in a
 * stack whose bar still shows.
 */
#include "makeover/FullScreenBars.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"

namespace velorin {

void hideBarsForFullScreen(platform::UIViewController& screen) {
    platform::UIApplication::sharedApplication().setStatusBarHidden(true, platform::UIStatusBarAnimation::Slide);
    if (const auto stack = screen.navigationController(); stack && !stack->isNavigationBarHidden()) {
        stack->setNavigationBarHidden(true, false);
    }
}

}  // namespace velorin
