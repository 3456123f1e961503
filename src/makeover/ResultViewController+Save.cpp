/*
 * Saves the result and follows up with a rating prompt. SaveAndShareBtn writes pictures to the
 * photo album, shows SaveViewController as a blurred popup and turns the main controls off. A
 * single tap on the screen's view then calls dismissPopup, unless it lands on a table row or on
 * the popup's own view. dismissPopup turns the controls back on and, while the user has not gone
 * to the rating page, schedules evaluationPopup three seconds later. loadExitSavePageTouch must
 * run first, since everything else here uses popupPresenter_. The evaluated flag and the snooze
 * date are kept in user defaults.
 */
#include "app/AppDelegate.h"
#include "makeover/ResultViewController.h"
#include "makeover/SaveViewController.h"
#include "platform/image/PhotoAlbum.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UITouch.h"

namespace velorin {

namespace {

constexpr const char* kEvaluateFlagKey = "evaluateFlag";
constexpr const char* kEvaluated = "EVALUATE";
constexpr const char* kEvaluateAlertDateKey = "evaluateAlertDate";
constexpr double kPromptDelaySeconds = 3.0;
// "不再提示" silences the prompt for two hours, not for ever.
constexpr double kSnoozeSeconds = 7200;

// True only after a non-snooze choice in the rating prompt has stored the marker.
bool hasEvaluated() {
    return platform::UserDefaults::standard().stringForKey(kEvaluateFlagKey) == std::optional<std::string>(kEvaluated);
}

}  // namespace

void ResultViewController::loadExitSavePageTouch() {
    const auto self = std::static_pointer_cast<ResultViewController>(shared_from_this());
    auto tap = std::make_shared<platform::UITapGestureRecognizer>(self, "dismissPopup");
    tap->setNumberOfTapsRequired(1);
    tap->setDelegate(self);
    view()->addGestureRecognizer(tap);
    // popupPresenter_ is created only here, so this must run before any save, tap or dismissal.
    popupPresenter_ = std::make_unique<platform::PopupPresenter>(self);
    popupPresenter_->setUsesBlurredBackground(true);
}

void ResultViewController::SaveAndShareBtn() {
    sendAnalyticsEvent("saveAndShare");
    makeupSaveFlag_ = true;
    // The photo goes first, so the result is the newer of the two pictures.
    if (delegateShareData()->settingsSwitch(1)) {
        platform::UIImageWriteToSavedPhotosAlbum(delegateShareData()->getImage());
    }
    platform::UIImageWriteToSavedPhotosAlbum(delegateShareData()->makeUpImage());
    popupPresenter_->presentPopup(std::make_shared<SaveViewController>(), true);
    // The main controls stay off until dismissPopup's completion turns them on again.
    touchAction(false);
}

// Only a touch whose view is the popup's root view itself is held back. A touch on one of that
// view's subviews still reaches the tap.
bool ResultViewController::gestureRecognizerShouldReceiveTouch(platform::UIGestureRecognizer&,
                                                               const platform::UITouch& touch) {
    const std::shared_ptr<platform::UIView> touched = touch.view();
    // A row of the template strip, or of the popup's sticker chooser.
    if (touched && touched->className() == "UITableViewCellContentView") {
        return false;
    }
    const std::shared_ptr<platform::UIViewController> popup = popupPresenter_->shownPopup();
    return !(popup && touched == popup->view());
}

void ResultViewController::dismissPopup() {
    // With no popup shown, stray taps on the screen do nothing.
    if (!popupPresenter_->shownPopup()) {
        return;
    }
    const auto self = std::static_pointer_cast<ResultViewController>(shared_from_this());
    popupPresenter_->dismissPopup(true, [self] {
        platform::systemLog("popup view dismissed");
        self->touchAction(true);
        // hasEvaluated is checked at dismissal; the snooze is checked later, when the timer fires.
        if (!hasEvaluated()) {
            // The timer keeps the screen until it has fired.
            platform::RunLoop::main().scheduleTimer(kPromptDelaySeconds, [self] { self->evaluationPopup(); });
        }
    });
}

void ResultViewController::evaluationPopup() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const platform::Value snoozedAt = defaults.objectForKey(kEvaluateAlertDateKey);
    if (const platform::Date* date = snoozedAt.date()) {
        // Returns while the snooze is less than two hours old. For example, a snooze 3600 s ago
        // gives -3600 and returns, while 7300 s ago gives -7300, which removes the date and shows
        // the prompt. A date in the future also returns.
        if (date->secondsSince1970 - platform::now() >= -kSnoozeSeconds) {
            return;
        }
        defaults.removeObjectForKey(kEvaluateAlertDateKey);
        defaults.synchronize();
    }

    // Empty when the configuration names no such address; the failed open is then logged.
    const std::string ratingPage = addressNamed(parameter_, "AppEvalute_URL").value_or(std::string());
    // Both non-cancel choices set the flag and open the same page. The flag is set before the
    // open, so it stays set even when the page cannot be opened.
    const auto goToTheStore = [ratingPage](const platform::UIAlertAction&) {
        platform::UserDefaults::standard().setString(kEvaluateFlagKey, kEvaluated);
        if (!platform::UIApplication::sharedApplication().openURL(ratingPage)) {
            platform::systemLog("the rating page could not be opened: \"" + ratingPage + "\"");
        }
    };
    auto prompt = std::make_shared<platform::UIAlertController>("(⊙＿⊙)", "", platform::UIAlertControllerStyle::Alert);
    prompt->addAction(platform::UIAlertAction("我要点赞", platform::UIAlertActionStyle::Default, goToTheStore));
    prompt->addAction(platform::UIAlertAction("我要吐槽", platform::UIAlertActionStyle::Default, goToTheStore));
    // This choice only stores the current time, so each later dismissal still schedules the
    // prompt, which stays quiet for two hours.
    prompt->addAction(platform::UIAlertAction("不再提示", platform::UIAlertActionStyle::Cancel, [](const auto&) {
        platform::UserDefaults::standard().setObject(kEvaluateAlertDateKey, platform::Date{platform::now()});
    }));
    presentViewController(prompt, true);
}

}  // namespace velorin
