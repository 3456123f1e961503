/*
 * Shows a cat image in a small clear overlay near the lower left of the screen. After a delay it
 * types the current template's advice text beside the cat, then hides the text a further delay
 * after the last character. Each timer captures a strong pointer, so the controller lives until
 * the timer has fired. The advice is read from the application delegate's session at the moment
 * typing starts.
 */
#include "makeover/CatViewController.h"

#include "app/AppDelegate.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/UIScreen.h"

namespace velorin {
namespace {

platform::Size mainScreenSize() { return platform::UIScreen::mainScreen().bounds().size; }

}  // namespace

void CatViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    const double side = 0.1 * mainScreenSize().height;
    // With a screen height of 800, side is 80 and y is 720 − 180 = 540, so the square spans 540 to
    // 620.
    view()->setFrame(platform::Rect(0, 0.9 * mainScreenSize().height - 180, side, side));
    view()->setBackgroundColor(platform::UIColor::clear());

    catView_ = std::make_shared<platform::UIImageView>(platform::Rect(0, 0, side, side));
    catView_->setImage(platform::UIImage::imageNamed("btn_cat_0"));
    catView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    view()->addSubview(catView_);

    // The captured shared pointer keeps the controller alive until the timer fires, even if its
    // view is removed first.
    platform::RunLoop::main().scheduleTimer(kTextDelay, [self = shared_from_this()] {
        std::static_pointer_cast<CatViewController>(self)->catTextOutPut();
    });
}

void CatViewController::catTextOutPut() {
    const platform::Size screen = mainScreenSize();
    const double side = 0.1 * screen.height;
    // Starting at x = side puts the text just right of the cat, reaching the screen's right edge,
    // with the cat's height.
    catText_ = std::make_shared<platform::TypewriterLabel>(platform::Rect(side, 0, screen.width - side, side));
    catText_->setBackgroundColor(platform::UIColor::clear());
    catText_->setNumberOfLines(0);
    // The characters not typed yet take the overlay's own clear colour, so they stay invisible.
    catText_->setTextColor(view()->backgroundColor());
    catText_->setEffectColor(platform::UIColor::rgb(0, 0, 1));
    catText_->setTypingInterval(kTypingInterval);
    // The hide timer is only scheduled from the completion, so its 2 s count from the last typed
    // character.
    catText_->setCompletion([self = shared_from_this()] {
        platform::RunLoop::main().scheduleTimer(kHideDelay, [self] {
            std::static_pointer_cast<CatViewController>(self)->catTextHidden();
        });
    });
    catText_->setText(getFaceAndBrowAdvise());
    view()->addSubview(catText_);
}

std::string CatViewController::getFaceAndBrowAdvise() {
    delegateShareData_ = AppDelegate::shared();
    const auto session = delegateShareData();
    // Any missing piece, whether delegate, settings or makeover answers, yields the fallback text.
    if (!session || !session->adjustKeyDic() || !session->makeUpResponse()) {
        return kNoAdvice;
    }
    const platform::Value& templateId = session->adjustKeyDic()->get("templateID");
    // A non-text template id, an id with no stored answer, or a non-text "difference" all end in
    // kNoAdvice.
    const platform::Value* answer =
        templateId.text() != nullptr ? session->makeUpResponse()->find(*templateId.text()) : nullptr;
    const std::string* difference = answer != nullptr ? (*answer)["difference"].text() : nullptr;
    return difference != nullptr ? *difference : kNoAdvice;
}

void CatViewController::catTextHidden() {
    // Guards a direct call made before catTextOutPut has created the text.
    if (catText_) {
        catText_->setHidden(true);
    }
}

}  // namespace velorin
