/*
 * Sets up the advice screen and runs its two tabs. On load it reads the parameter table, resets
 * the flags, creates the spinner, starts the course-picture fetch, builds the pager and fills the
 * advice tab, which is shown while the course tab is hidden. The layout file's four actions then
 * switch tabs, open the product link or leave. The app delegate is held weakly and read through
 * delegateShareData for the session's settings, answers, images and clients.
 */
#include "makeover/AdviseViewController.h"

#include <array>

#include "app/AppDelegate.h"
#include "config/loadParameterPlist.h"
#include "makeover/ProductLink.h"
#include "platform/clients/AnalyticsClient.h"

namespace velorin {

namespace {

using Screen = AdviseViewController;

constexpr std::string_view kPageName = "PageSix";
constexpr const char* kLoadingText = "正在加载中...";
constexpr const char* kBrowHeadKey = "bheadPic";
constexpr const char* kNull = "无";

const platform::ActionTable<Screen>& adviseActions() {
    // Selector names as the layout file sends them; respondsToAction and performAction both answer
    // from this table.
    static const platform::ActionTable<Screen> actions{{"clickImage:", &Screen::clickImage},
                                                       {"returnToMakeUpBrow:", &Screen::returnToMakeUpBrow},
                                                       {"makeUpBrowCoursePic:", &Screen::makeUpBrowCoursePic},
                                                       {"advisePressed:", &Screen::advisePressed}};
    return actions;
}

// An advice text of the answer: "无" for a JSON null, nothing for an absent field.
std::string adviceText(const platform::Map* answer, std::string_view field) {
    // A missing answer counts as an absent field; a value that is neither null nor text also gives
    // empty text.
    const platform::Value* value = answer != nullptr ? answer->find(field) : nullptr;
    if (value == nullptr) {
        return std::string();
    }
    if (value->kind() == platform::Value::Kind::Null) {
        return kNull;
    }
    return value->text() != nullptr ? *value->text() : std::string();
}

void setButtonImage(const std::weak_ptr<platform::UIButton>& outlet, const char* name) {
    // An outlet whose button has gone is skipped.
    if (const auto button = outlet.lock()) {
        button->setImage(platform::UIImage::imageNamed(name), platform::UIControlState::Normal);
    }
}

}  // namespace

AdviseViewController::~AdviseViewController() {
    // Each exchange still in flight loses its delegate and is cancelled, so no answer reaches a
    // screen being destroyed.
    for (const auto& request : running_) {
        request->clearDelegatesAndCancel();
    }
}

platform::OutletBinding AdviseViewController::bindOutlet(std::string_view name,
                                                         const std::shared_ptr<platform::UIView>& view) {
    // Maps each outlet name of the layout file to its field; the fields are weak, so the screen
    // does not keep the views alive.
    static const platform::OutletTable<Screen> outlets{
        {"topPic", &Screen::topPic_},
        {"faceAnalysize", &Screen::faceAnalysize_},
        {"browAnalysize", &Screen::browAnalysize_},
        {"faceTypeTytle", &Screen::faceTypeTytle_},
        {"faceFeatureTytle", &Screen::faceFeatureTytle_},
        {"differenceTytle", &Screen::differenceTytle_},
        {"browHeightTytle", &Screen::browHeightTytle_},
        {"browThicknessTytle", &Screen::browThicknessTytle_},
        {"faceTypeText", &Screen::faceTypeText_},
        {"faceFeatureText", &Screen::faceFeatureText_},
        {"differenceText", &Screen::differenceText_},
        {"browHeightText", &Screen::browHeightText_},
        {"browThicknessText", &Screen::browThicknessText_},
        {"browLineImg", &Screen::browLineImg_},
        {"courseBtn", &Screen::courseBtn_},
        {"adviseBtn", &Screen::adviseBtn_}};
    return outlets.bind(*this, name, view);
}

bool AdviseViewController::respondsToAction(std::string_view selector) const {
    return adviseActions().contains(selector);
}

bool AdviseViewController::performAction(std::string_view selector, platform::NSObject& sender,
                                         const platform::UIEvent* event) {
    return adviseActions().perform(*this, selector, sender, event);
}

void AdviseViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // When no table loads, the lookups below run on an empty table and the header finds no
    // picture.
    parameter_ = loadParameterPlist::loadParameter().value_or(ParameterTable{});
    delegateShareData_ = AppDelegate::shared();
    bheadBtailFlag_ = false;
    readyBheadFlag_ = false;
    readyBtailFlag_ = false;
    makeUpBrowCourseFlag_ = false;
    for (const auto& picture : {browLineImg_.lock(), topPic_.lock()}) {
        if (picture) {
            picture->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        }
    }
    // Order matters: the spinner must exist before any exchange can finish and hide it, and the
    // pager must exist before hiddenMakeUpCourse, which dereferences it.
    showProgressHUD();
    getAllCoursePic();
    loadPageScrollView();
    showAdvise();
    hiddenAdviseWords(false);
    hiddenMakeUpCourse(true);
}

void AdviseViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Paired with endPage below under the same page name.
    delegateShareData()->clients().analytics.beginPage(kPageName);
}

void AdviseViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    delegateShareData()->clients().analytics.endPage(kPageName);
}

void AdviseViewController::showProgressHUD() {
    HUD_ = std::make_shared<platform::ProgressOverlay>(view());
    HUD_->setDelegate(std::static_pointer_cast<AdviseViewController>(shared_from_this()));
    HUD_->setLabelText(kLoadingText);
}

std::string AdviseViewController::currentTemplateId() const {
    const platform::SharedMap& keys = delegateShareData()->adjustKeyDic();
    // A missing key map, key or non-text value gives an empty id.
    const std::string* id = keys ? keys->get("templateID").text() : nullptr;
    return id != nullptr ? *id : std::string();
}

void AdviseViewController::showAdvise() {
    const std::string templateId = currentTemplateId();
    if (const auto header = topPic_.lock()) {
        // The parameter table's "womanAndMan" entry is indexed by womanManFlag, and the map found
        // there by template id.
        const platform::Value& templates = parameter_.get("womanAndMan")[delegateShareData()->womanManFlag()];
        const platform::Map* info = templates.map() != nullptr ? templates.map()->get(templateId).map() : nullptr;
        const std::string* picture = info != nullptr ? info->get("browCoursePic").text() : nullptr;
        // Any missing step clears the header picture instead of keeping the layout's.
        header->setImage(picture != nullptr ? platform::UIImage::imageNamed(*picture) : nullptr);
    }
    const platform::SharedMap& answers = delegateShareData()->makeUpResponse();
    const platform::Map* answer = answers ? answers->get(templateId).map() : nullptr;
    const std::array<std::pair<const std::weak_ptr<platform::UILabel>*, const char*>, 5> texts{{
        {&faceTypeText_, "faceType"},
        {&faceFeatureText_, "faceFeature"},
        {&differenceText_, "difference"},
        {&browHeightText_, "browHeight"},
        {&browThicknessText_, "browThickness"},
    }};
    for (const auto& [outlet, field] : texts) {
        if (const auto label = outlet->lock()) {
            label->setText(adviceText(answer, field));
            label->setNumberOfLines(0);
        }
    }
}

std::vector<std::shared_ptr<platform::UIView>> AdviseViewController::adviceGroup() const {
    // Views that have gone come back null, so callers check each one.
    return {topPic_.lock(),          faceAnalysize_.lock(),      faceTypeTytle_.lock(), faceTypeText_.lock(),
            faceFeatureTytle_.lock(), faceFeatureText_.lock(),    browAnalysize_.lock(), differenceTytle_.lock(),
            differenceText_.lock(),   browHeightTytle_.lock(),    browHeightText_.lock(), browThicknessTytle_.lock(),
            browThicknessText_.lock()};
}

void AdviseViewController::hiddenAdviseWords(bool hidden) {
    for (const auto& view : adviceGroup()) {
        if (view) {
            view->setHidden(hidden);
        }
    }
}

void AdviseViewController::hiddenMakeUpCourse(bool hidden) {
    // Needs the pager from loadPageScrollView; before it this dereferences null.
    PScrollView_->setHidden(hidden);
    if (const auto picture = browLineImg_.lock()) {
        picture->setHidden(hidden);
    }
}

void AdviseViewController::makeUpBrowCoursePic() {
    // The event is sent on every press, also when the course tab is already shown and nothing else
    // happens.
    sendAnalyticsEvent("advise_course");
    if (makeUpBrowCourseFlag_) {
        return;
    }
    makeUpBrowCourseFlag_ = true;
    // Reloaded so the pages follow the current template, which the third page depends on.
    PScrollView_->reloadData();
    setButtonImage(courseBtn_, "i_course_0");
    setButtonImage(adviseBtn_, "i_jianyi_1");
    hiddenAdviseWords(true);
    hiddenMakeUpCourse(false);
    // With both pictures ready the head shows at once; otherwise the waiting flag lets the
    // arriving pictures show it and hide the spinner, and a missing picture whose exchanges have
    // all ended is asked for again. The waiting flag stays set until the next load.
    if (readyBheadFlag_ && readyBtailFlag_) {
        showCoursePicture(kBrowHeadKey);
    } else {
        bheadBtailFlag_ = true;
        HUD_->show(true);
        askAgainForMissingCoursePictures();
    }
}

void AdviseViewController::advisePressed() {
    sendAnalyticsEvent("advise_advises");
    // Clearing the flag lets the next course press rebuild the course tab.
    makeUpBrowCourseFlag_ = false;
    setButtonImage(courseBtn_, "i_course_1");
    setButtonImage(adviseBtn_, "i_jianyi_0");
    hiddenAdviseWords(false);
    hiddenMakeUpCourse(true);
}

void AdviseViewController::showCoursePicture(const std::string& key) {
    const auto picture = browLineImg_.lock();
    if (!picture) {
        return;
    }
    const auto& images = *delegateShareData()->allBrowLineImg();
    const auto found = images.find(key);
    // A key with no filed picture clears the area.
    picture->setImage(found != images.end() ? found->second : nullptr);
}

void AdviseViewController::sendAnalyticsEvent(std::string_view name) {
    delegateShareData()->clients().analytics.event(name);
}

// The same link as the pager's last page, without its analytics event.
void AdviseViewController::clickImage() { openProductLink(delegateShareData()->purhaseURL()); }

void AdviseViewController::returnToMakeUpBrow() { leave(); }

}  // namespace velorin
