/*
 * Hands out the one shared screen, made on first use.
 */
#include "platform/ui/UIScreen.h"

namespace platform {

UIScreen& UIScreen::mainScreen() {
    static UIScreen screen;
    return screen;
}

}  // namespace platform
