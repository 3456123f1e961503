/*
 * Fetches the two course pictures and drives the course tab's pager and picture area. Each picture
 * takes two exchanges: a path request whose answer text is the picture's path, then a picture
 * request to the address built from that path. start and forget keep running_ as the list of
 * exchanges in flight, and each answer is routed by its tag. Arrived pictures go into the
 * session's brow-line images and set the ready flags, which the course tab and the waiting flag
 * read to decide when to show the head picture and hide the spinner.
 */
#include <cmath>

#include "app/AppDelegate.h"
#include "makeover/AdviseViewController.h"
#include "makeover/ImageAddress.h"
#include "makeover/ProductLink.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIScreen.h"

namespace velorin {

namespace {

constexpr const char* kBrowHeadKey = "bheadPic";
constexpr const char* kBrowTailKey = "btailPic";
constexpr int kProductPage = 5;

const char* keyOf(CoursePicture picture) { return picture == CoursePicture::BrowHead ? kBrowHeadKey : kBrowTailKey; }

const char* nameOf(CoursePicture picture) { return picture == CoursePicture::BrowHead ? "first" : "second"; }

}  // namespace

void AdviseViewController::getAllCoursePic() {
    const platform::SharedMap& keys = delegateShareData()->adjustKeyDic();
    // The session's image map is dereferenced directly, so it must exist before this screen loads.
    const auto& images = *delegateShareData()->allBrowLineImg();
    // Present only when the brow settings name the picture and the map holds that name.
    const auto present = [&](const char* key) {
        const std::string* name = keys ? keys->get(key).text() : nullptr;
        return name != nullptr && images.find(*name) != images.end();
    };
    if (present(kBrowHeadKey)) {
        readyBheadFlag_ = true;
    } else {
        getCoursePic(CoursePicture::BrowHead);
    }
    if (present(kBrowTailKey)) {
        readyBtailFlag_ = true;
    } else {
        getCoursePic(CoursePicture::BrowTail);
    }
}

// When every exchange has ended and a picture is still missing, nothing would come to take the
// spinner away: the missing pictures are asked for again, and their answers end the wait.
void AdviseViewController::askAgainForMissingCoursePictures() {
    if (!running_.empty()) {
        return;
    }
    if (!readyBheadFlag_) {
        getCoursePic(CoursePicture::BrowHead);
    }
    if (!readyBtailFlag_) {
        getCoursePic(CoursePicture::BrowTail);
    }
    // Nothing was started, because both pictures are ready or no address is configured, so the
    // spinner is taken away here.
    if (running_.empty()) {
        HUD_->hide(true);
    }
}

void AdviseViewController::getCoursePic(CoursePicture picture) {
    const std::shared_ptr<platform::FormDataRequest> request = makeCoursePathRequest(parameter_, picture);
    // With no address in the parameter table no exchange starts; the picture stays missing and its
    // flag false.
    if (!request) {
        platform::systemLog("the configuration names no address for the course pictures");
        return;
    }
    start(request);
}

void AdviseViewController::getBrowLinePicture(const std::string& path, CoursePicture picture) {
    const std::optional<std::string> address = pathImageAddress(parameter_, path);
    // When no address can be built from the path only a log line follows, and the picture's flag
    // stays false.
    if (!address) {
        platform::systemLog(std::string("no address for the ") + nameOf(picture) + " course picture from the path \"" +
                            path + "\"");
        return;
    }
    start(makeCoursePictureRequest(*address, picture));
}

void AdviseViewController::start(const std::shared_ptr<platform::HttpRequest>& request) {
    // The screen must already be owned by a shared pointer for shared_from_this; the request then
    // holds it as its delegate.
    request->setDelegate(std::static_pointer_cast<AdviseViewController>(shared_from_this()));
    // Listed before starting, so that the destructor can cancel it and forget can find it when it
    // ends.
    running_.push_back(request);
    request->startAsynchronous();
}

void AdviseViewController::forget(const platform::HttpRequest& request) {
    std::erase_if(running_, [&request](const auto& running) { return running.get() == &request; });
}

void AdviseViewController::requestFinished(platform::HttpRequest& request) {
    forget(request);
    // The spinner goes on every finished exchange, even when a path answer is about to start the
    // picture exchange.
    HUD_->hide(true);
    switch (request.tag()) {
        // Tags 20 and 30 are the path answers of the head and tail pictures, whose text is the
        // path; 2 and 3 are the picture answers, whose body is image data. Any other tag is
        // ignored.
        case 20:
            getBrowLinePicture(request.responseString(), CoursePicture::BrowHead);
            break;
        case 30:
            getBrowLinePicture(request.responseString(), CoursePicture::BrowTail);
            break;
        case 2:
            coursePictureArrived(request, CoursePicture::BrowHead);
            break;
        case 3:
            coursePictureArrived(request, CoursePicture::BrowTail);
            break;
        default:
            break;
    }
}

void AdviseViewController::coursePictureArrived(const platform::HttpRequest& request, CoursePicture picture) {
    const platform::UIImagePtr image = platform::UIImage::imageWithData(request.responseData());
    if (!image) {
        // Nothing is filed: the page of this picture stays empty.
        platform::systemLog(std::string("the ") + nameOf(picture) + " course picture does not decode (status " +
                            std::to_string(request.responseStatusCode()) + ")");
        return;
    }
    (*delegateShareData()->allBrowLineImg())[keyOf(picture)] = image;
    const bool head = picture == CoursePicture::BrowHead;
    // The other picture's flag is read before this one's is set. Example: while the course tab
    // waits, the head arriving first finds the tail not ready and shows nothing; the tail arriving
    // next finds the head ready and shows the head.
    if (bheadBtailFlag_ && (head ? readyBtailFlag_ : readyBheadFlag_)) {
        // The pair is complete: the first picture, whichever came last.
        showCoursePicture(kBrowHeadKey);
        HUD_->hide(true);
    }
    (head ? readyBheadFlag_ : readyBtailFlag_) = true;
}

void AdviseViewController::requestFailed(platform::HttpRequest& request) {
    forget(request);
    const platform::HttpError error = request.error().value_or(platform::HttpError{});
    platform::systemLog("Failed:" + error.description);
    // Nothing else would take the spinner away once the last exchange has failed.
    HUD_->hide(true);
}

void AdviseViewController::loadPageScrollView() {
    const platform::Size screen = platform::UIScreen::mainScreen().bounds().size;
    // The pager's top is 160 above the screen's bottom and it is 110 high, leaving 50 below it; on
    // a 568-high screen it spans 408 to 518.
    PScrollView_ = std::make_shared<platform::PagedScrollView>(
        platform::Rect(0, screen.height - 160, screen.width, kPagerHeight));
    PScrollView_->setBackgroundColor(platform::UIColor::clear());
    const auto self = std::static_pointer_cast<AdviseViewController>(shared_from_this());
    PScrollView_->setDataSource(self);
    PScrollView_->setDelegate(self);
    PScrollView_->setSpaceBetweenPages(0);
    PScrollView_->setEdgeInset(0);
    PScrollView_->reloadData();
    view()->addSubview(PScrollView_);
}

int AdviseViewController::numberOfPagesInPagedScrollView(platform::PagedScrollView&) { return kCoursePages; }

platform::Size AdviseViewController::pageSizeInPagedScrollView(platform::PagedScrollView&) {
    return {platform::UIScreen::mainScreen().bounds().size.width, kPagerHeight};
}

std::shared_ptr<platform::UIView> AdviseViewController::viewForPageAtIndex(platform::PagedScrollView&, int index) {
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    auto page = std::make_shared<platform::UIView>(platform::Rect(0, 0, kPagerHeight, kPagerHeight));
    std::string name = "course_" + std::to_string(index + 1);
    // The third page has its own picture for the template "P003"; otherwise the pages are
    // "course_1" to "course_6".
    if (index == 2 && currentTemplateId() == "P003") {
        name = "course_3_p";
    }
    auto picture = std::make_shared<platform::UIImageView>(platform::UIImage::imageNamed(name));
    picture->setFrame(platform::Rect(0, 0, width, kPagerHeight));
    picture->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    page->addSubview(picture);
    return page;
}

void AdviseViewController::didTapPageAtIndex(platform::PagedScrollView&, int index) {
    platform::systemLog("1click cell at " + std::to_string(index));
    // Only the last page, index 5, opens the product link.
    if (index == kProductPage) {
        sendAnalyticsEvent("advise_ad3");
        openProductLink(delegateShareData()->purhaseURL());
    }
}

void AdviseViewController::didEndScrollingAtPage(platform::PagedScrollView& pager, int) {
    scrollViewDidEndScrolling(pager);
}

void AdviseViewController::scrollViewDidEndScrolling(platform::UIScrollView& scrollView) {
    const double width = scrollView.frame().size.width;
    // Example: a frame 320 wide at offset 650 gives 2.03, page 2, the tail picture; an offset of
    // -10 cuts to 0, the head; a zero width counts as page 0.
    const long index = width > 0 ? static_cast<long>(std::trunc(scrollView.contentOffset().x / width)) : 0;
    platform::systemLog("2click cell at " + std::to_string(index));
    const auto picture = browLineImg();
    if (!picture) {
        return;
    }
    switch (index) {
        case 0:
            showCoursePicture(kBrowHeadKey);
            break;
        case 1:
        case 2:
            showCoursePicture(kBrowTailKey);
            break;
        case 3:
        case 4:
            // Pages 3 and 4 show the template's brow line, filed under the template id.
            showCoursePicture(currentTemplateId());
            break;
        case 5:
            // The last page shows the makeover result instead of a filed picture.
            picture->setImage(delegateShareData()->makeUpImage());
            break;
        default:
            break;
    }
}

}  // namespace velorin
