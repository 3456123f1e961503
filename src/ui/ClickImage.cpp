/*
 * An image view that, when tapped, enlarges a copy of its picture on the key window. canClickIt
 * attaches a tap recognizer whose selector the action table sends to tapIt, and tapIt calls
 * showImage. showImage lays a ZoomBackground holding the copy over the window. Without a
 * controller, the copy grows to the screen's width, and a tap on the background runs hideImage,
 * which shrinks it back. With a controller set, openScreen grows a picture of that controller's
 * view to full screen and then presents the controller, and the static dismissClickView reverses
 * this. One process-wide ZoomStage carries the state from openScreen to dismissClickView.
 */
#include "ui/ClickImage.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "ui/ViewPicture.h"
#include "ui/ZoomBackground.h"

namespace velorin {
namespace {

using platform::Rect;
using platform::UIColor;
using platform::UIImageView;
using platform::UIView;

// The zoom on show, shared by every ClickImage; the window holds its views.
struct ZoomStage {
    // Weak, so the window's subview list decides how long the background lives; each showImage
    // replaces it.
    std::weak_ptr<UIView> background;
    // For dismissClickView, from the last tap of a second use.
    double duration = 0;
    // Set, together with screenPicture and startRect, only once openScreen's grow has finished.
    std::weak_ptr<UIImageView> copy;
    std::weak_ptr<UIImageView> screenPicture;
    Rect startRect;
    // Set only after a presentation and reset when the dismissal's shrink ends; dismissClickView
    // returns at once while it is empty.
    std::weak_ptr<platform::UIViewController> presented;
};

// A function-local static, made on the first call and then shared by every ClickImage and by the
// static dismissClickView.
ZoomStage& zoomStage() {
    static ZoomStage stage;
    return stage;
}

// Black at the given alpha: 0 is fully clear and 0.5 is the darkened zoom.
UIColor dimming(double alpha) { return UIColor::rgba(0, 0, 0, alpha); }

}  // namespace

// Maps the selector strings given to the recognizers onto member functions; performAction looks
// them up here.
const platform::ActionTable<ClickImage>& ClickImage::actions() {
    static const platform::ActionTable<ClickImage> table{{"tapIt:", &ClickImage::tapIt},
                                                         {"hideImage:", &ClickImage::hideImage}};
    return table;
}

bool ClickImage::performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) {
    return actions().perform(*this, selector, sender, event);
}

void ClickImage::canClickIt(bool clickable) {
    // A second YES adds no second recognizer: one tap would zoom twice.
    if (!clickable || !zoomTap_.expired()) {
        return;
    }
    // The target is this view as a shared pointer, so the view must already be owned by a
    // shared_ptr; otherwise the lock yields null.
    auto tap = std::make_shared<platform::UITapGestureRecognizer>(
        std::static_pointer_cast<ClickImage>(weak_from_this().lock()), "tapIt:");
    tap->setNumberOfTapsRequired(1);
    setUserInteractionEnabled(true);
    // Resets the duration to 0.3 s, replacing any earlier setDuration.
    duration_ = kTapDuration;
    // Kept weak, so the view's recognizer list owns the tap; expired() then tells whether one was
    // already added.
    zoomTap_ = tap;
    addGestureRecognizer(tap);
}

void ClickImage::tapIt(platform::UITapGestureRecognizer& recognizer) {
    // Only a recognizer attached to an image view leads to a zoom; any other view is ignored.
    if (const auto tapped = std::dynamic_pointer_cast<UIImageView>(recognizer.view())) {
        showImage(*tapped);
    }
}

void ClickImage::showImage(UIImageView& tapped) {
    const platform::UIImagePtr picture = tapped.image();
    const auto window = platform::UIApplication::sharedApplication().keyWindow();
    // A picture of zero width is turned away here, because the height below divides by it.
    if (!picture || picture->size().width <= 0 || !window) {
        return;
    }
    ZoomStage& stage = zoomStage();
    // Copied to the stage because the static dismissClickView has no instance whose duration_ it
    // could read.
    stage.duration = duration_;
    const Rect screen = platform::UIScreen::mainScreen().bounds();
    const auto self = std::static_pointer_cast<ClickImage>(weak_from_this().lock());
    auto background = std::make_shared<ZoomBackground>(Rect(0, 0, screen.size.width, screen.size.height), self);
    // Converted to the window's coordinates so that, with the background at the window's origin,
    // the copy starts exactly over the view.
    defaultRect_ = tapped.convertRectToView(tapped.bounds(), window.get());
    background->setBackgroundColor(dimming(0));
    auto copy = std::make_shared<UIImageView>(defaultRect_);
    copy->setImage(picture);
    copy->setTag(kEnlargedCopyTag);
    auto screenPicture = std::make_shared<UIImageView>(defaultRect_);
    // screenPicture is added first, so the copy is drawn on top of it.
    background->addSubview(screenPicture);
    background->addSubview(copy);
    window->addSubview(background);
    stage.background = background;

    // The second use adds no hideImage tap and leaves the view visible; dismissClickView ends it
    // instead.
    if (clickViewController_) {
        openScreen(background, copy, screenPicture, screen);
        return;
    }
    background->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>(self, "hideImage:"));
    tapped.setAlpha(0);
    const double width = screen.size.width;
    // Keeps the picture's aspect ratio at full width: a 1000×500 picture on a 375×667 screen gets
    // height 187.5 and y = (667 − 187.5) / 2 = 239.75.
    const double height = picture->size().height * width / picture->size().width;
    UIView::animateWithDuration(duration_, [&] {
        copy->setFrame(Rect(0, (screen.size.height - height) / 2, width, height));
        background->setBackgroundColor(dimming(0.5));
    });
}

void ClickImage::hideImage(platform::UITapGestureRecognizer& recognizer) {
    const auto background = recognizer.view();
    if (!background) {
        return;
    }
    // Finds the enlarged copy by its tag; a null result skips the frame change but still clears
    // the dimming.
    const auto copy = background->viewWithTag(kEnlargedCopyTag);
    UIView::animateWithDuration(
        duration_,
        [&] {
            if (copy) {
                copy->setFrame(defaultRect_);
            }
            background->setBackgroundColor(dimming(0));
        },
        [self = weak_from_this(), weakBackground = std::weak_ptr<UIView>(background)](bool) {
            if (const auto view = self.lock()) {
                view->setAlpha(1);
            }
            if (const auto zoom = weakBackground.lock()) {
                zoom->removeFromSuperview();
            }
        });
}

void ClickImage::setClickToViewController(std::shared_ptr<platform::UIViewController> controller) {
    // Any non-null controller switches showImage to openScreen; null switches it back to the plain
    // zoom.
    clickViewController_ = std::move(controller);
}

void ClickImage::openScreen(const std::shared_ptr<UIView>& background, const std::shared_ptr<UIImageView>& copy,
                            const std::shared_ptr<UIImageView>& screenPicture, Rect screen) {
    // Cached at the first open, so later opens draw the same view.
    if (!snapView_) {
        snapView_ = clickViewController_->view();
    }
    screenPicture->setImage(pictureOfView(*snapView_));
    const Rect fullScreen(0, 0, screen.size.width, screen.size.height);
    UIView::animateWithDuration(
        duration_,
        [&] {
            // The copy fades out while both views grow to full screen, leaving the screen's
            // picture in view.
            copy->setAlpha(0);
            copy->setFrame(fullScreen);
            screenPicture->setFrame(fullScreen);
        },
        [self = weak_from_this(), weakBackground = std::weak_ptr<UIView>(background),
         weakCopy = std::weak_ptr<UIImageView>(copy), weakPicture = std::weak_ptr<UIImageView>(screenPicture)](bool) {
            // If the view is gone, nothing is recorded or presented.
            const auto view = std::static_pointer_cast<ClickImage>(self.lock());
            if (!view) {
                return;
            }
            ZoomStage& stage = zoomStage();
            // Recorded only after the grow, so a dismissClickView before then finds presented
            // empty and does nothing.
            stage.copy = weakCopy;
            stage.screenPicture = weakPicture;
            stage.startRect = view->defaultRect_;
            // A pause as long as half the grow, with the grown picture on show, before the screen comes.
            UIView::animateWithDuration(view->duration_ * 0.5, [] {}, [self, weakBackground](bool) {
                const auto paused = std::static_pointer_cast<ClickImage>(self.lock());
                if (!paused) {
                    return;
                }
                if (const auto zoom = weakBackground.lock()) {
                    // Hidden rather than removed, because dismissClickView shows it again for the
                    // shrink and removes it at the end.
                    zoom->setAlpha(0);
                }
                // When no view controller is found, nothing is presented and presented stays
                // empty.
                if (const auto owner = paused->owningScreen()) {
                    owner->presentViewController(paused->clickViewController_, false);
                    zoomStage().presented = paused->clickViewController_;
                }
            });
        });
}

std::shared_ptr<platform::UIViewController> ClickImage::owningScreen() const {
    // Starts from the next responder after this view and returns the first view controller on the
    // chain.
    for (auto responder = nextResponder(); responder; responder = responder->nextResponder()) {
        if (auto screen = std::dynamic_pointer_cast<platform::UIViewController>(responder)) {
            return screen;
        }
    }
    return nullptr;
}

void ClickImage::dismissClickView() {
    ZoomStage& stage = zoomStage();
    const auto presented = stage.presented.lock();
    if (!presented) {
        return;
    }
    const auto copy = stage.copy.lock();
    const auto screenPicture = stage.screenPicture.lock();
    if (screenPicture) {
        // Refreshes the picture from the presented view, so the shrink starts from how the screen
        // looks now.
        screenPicture->setImage(pictureOfView(*presented->view()));
    }
    if (const auto background = stage.background.lock()) {
        background->setAlpha(1);
    }
    // Dismissed without animation; the shrink below stands in for it.
    presented->dismissViewControllerAnimated(false);
    UIView::animateWithDuration(
        stage.duration,
        [&] {
            if (copy) {
                copy->setAlpha(1);
                copy->setFrame(stage.startRect);
            }
            if (screenPicture) {
                screenPicture->setFrame(stage.startRect);
            }
        },
        [](bool) {
            // Reads the stage afresh, and the reset makes a repeated dismissClickView return
            // early.
            ZoomStage& ended = zoomStage();
            ended.presented.reset();
            if (const auto background = ended.background.lock()) {
                background->removeFromSuperview();
            }
        });
}

}  // namespace velorin
