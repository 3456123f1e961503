/*
 * Installs two process-wide hooks, one for control actions and one for screens appearing, each
 * writing one action-log line; std::call_once keeps a second call, even from another thread, from
 * installing them again.
 */
#include "diagnostics/Tracking.h"

#include <mutex>
#include <string>

#include "diagnostics/LogWithJson.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIViewController.h"

namespace velorin {

void installTrackingHooks() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        platform::UIControl::installActionHook(
            [](std::string_view selector) { LogWithJson::actionToLog("Action:" + std::string(selector)); });
        platform::systemLog("classname UIViewController");
        platform::UIViewController::installWillAppearHook([](platform::UIViewController& screen) {
            LogWithJson::actionToLog("Page:" + std::string(screen.className()));
        });
    });
}

}  // namespace velorin
