/*
 * Drives the upload screen into the result screen with simulated taps, pans and touches, then
 * reads back state from the session, the screen's controls and the analytics journal. SetUp
 * records how many journal entries already exist, so analyticsEvents reports only what the test
 * itself caused. The two subclasses supply makeoverRequests and settleTheServer. One counts
 * requests on the in-process reference server and waits for a probe it logs; the other uses a fake
 * server whose image answers can be held and released. Open the screen first with openResultScreen
 * or openResultScreenWithImagesHeld, because the other helpers dereference `result`.
 */
#include "ResultScreenHarness.h"

#include "platform/clients/AnalyticsClient.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITableView.h"

namespace uploadscreen {

namespace {

// Converting the bounds to a null view gives the view's rectangle in window coordinates, the space
// that the window's tap, pan and touch calls take.
platform::Rect frameInWindow(const platform::UIView& view) { return view.convertRectToView(view.bounds(), nullptr); }

}  // namespace

void ResultScreenTest::SetUp() {
    UploadScreenTest::SetUp();
    // Read after the base SetUp, so entries logged while the upload fixture sets itself up never
    // show in analyticsEvents.
    analyticsEntriesBefore_ = platform::AnalyticsClient::shared().journal().entries().size();
}

// The flag is set on the session before the upload screen opens. The wait also stops on an alert,
// so a failing upload ends it at once and puts the alert's title and message in the failure.
// `result` is assigned even when the expectation fails, so it can come back null.
std::shared_ptr<velorin::ResultViewController> ResultScreenTest::openResultScreen(std::int64_t womanManFlag) {
    session->setWomanManFlag(womanManFlag);
    openUploadScreen();
    tapButton("下一步");
    const bool opened = platform::RunLoop::main().runUntil(
        [this] { return resultScreen() != nullptr || alert().has_value(); }, 60.0);
    EXPECT_TRUE(opened && resultScreen() != nullptr)
        << (alert() ? alert()->title + " " + alert()->message : std::string("no result screen"));
    // Lets the push finish before the screen is read, so `result` is the settled top screen.
    finishAnimations();
    result = resultScreen();
    return result;
}

void ResultScreenTest::touch(const platform::UIView& view) {
    const platform::Rect frame = frameInWindow(view);
    window->tap({frame.midX(), frame.midY()});
}

// The row index is the template's position in allBrowInfoList, so that list and the table rows
// must share one order. Each of up to eight rounds lays out the window and converts the row's rect
// to window coordinates. It returns the cell once the rect lies wholly within the screen's width
// and drags the strip otherwise. It returns null with a recorded failure if the id is absent or
// eight drags are not enough.
std::shared_ptr<platform::UITableViewCell> ResultScreenTest::rowOf(const std::string& templateId) {
    const auto& ids = result->allBrowInfoList();
    const auto found = std::find(ids.begin(), ids.end(), templateId);
    if (found == ids.end()) {
        ADD_FAILURE() << "the strip has no row " << templateId;
        return nullptr;
    }
    const platform::IndexPath row = platform::IndexPath::forRow(static_cast<int>(found - ids.begin()));
    platform::UITableView& table = *result->table();
    const double screenWidth = platform::UIScreen::mainScreen().bounds().size.width;
    for (int drag = 0; drag < 8; ++drag) {
        window->layoutIfNeeded();
        const platform::Rect onScreen = table.convertRectToView(table.rectForRowAtIndexPath(row), nullptr);
        if (onScreen.minX() >= 0 && onScreen.maxX() <= screenWidth) {
            return table.cellForRowAtIndexPath(row);
        }
        // Along the strip, from its middle, by the distance to the screen's edge and a little more.
        const platform::Rect strip = frameInWindow(table);
        // A positive distance drags right and a negative one drags left. Example on a 375-wide
        // screen: a row at minX -40 gives by = 45; a row whose maxX is 420 gives by = 375 - 420 -
        // 5 = -50. The extra 5 points move the row past the edge rather than onto it.
        const double by = onScreen.minX() < 0 ? -onScreen.minX() + 5 : screenWidth - onScreen.maxX() - 5;
        // Starting at the screen's horizontal middle and the strip's vertical middle keeps the
        // whole drag on the strip.
        const platform::Point from{screenWidth / 2, strip.midY()};
        window->pan(from, {from.x + by, from.y}, 20);
        finishAnimations();
    }
    ADD_FAILURE() << "dragging the strip does not bring " << templateId << " into view";
    return nullptr;
}

void ResultScreenTest::chooseTemplate(const std::string& templateId) {
    const auto cell = rowOf(templateId);
    // In a void helper ASSERT_NE returns only from this helper, so the calling test goes on after
    // the failure is recorded.
    ASSERT_NE(cell, nullptr);
    touch(*cell);
}


// Each value is mapped linearly onto the track, with half a thumb left free at each end. With min
// 0, max 1, width 300 and thumb side 30, the value 0.5 gives x = 15 + 0.5 * 270 = 150 in slider
// coordinates.
void ResultScreenTest::dragSlider(const std::vector<double>& values) {
    const platform::UISlider& slider = *result->AdjustSliderBtn();
    const auto pointFor = [&slider](double value) {
        const double side = platform::UISlider::kThumbSide;
        const double x = side / 2 + (value - slider.minimumValue()) / (slider.maximumValue() - slider.minimumValue()) *
                                        (slider.bounds().size.width - side);
        return slider.convertPointToView({x, slider.bounds().size.height / 2}, nullptr);
    };
    const platform::Rect thumb = slider.convertRectToView(slider.thumbRect(), nullptr);
    window->touchDown({thumb.midX(), thumb.midY()});
    platform::Point last{thumb.midX(), thumb.midY()};
    // The gap between where the thumb is touched and where its current value maps. Adding it to
    // every move keeps the finger on the same spot of the thumb, so the first move does not make
    // the value jump.
    const double offset = last.x - pointFor(slider.value()).x;
    for (const double value : values) {
        // Only x follows the values; y stays at the height of the touch-down.
        last = {pointFor(value).x + offset, last.y};
        window->touchMove(last);
    }
    window->touchUp(last);
}

void ResultScreenTest::waitForTheScreen() {
    // A lingering overlay is recorded as a failure, but the server is still settled and animations
    // finished.
    EXPECT_TRUE(waitFor([this] { return !overlayOnShow(); })) << "the overlay stays";
    settleTheServer();
    finishAnimations();
}

std::string ResultScreenTest::currentTemplate() const { return brow("templateID"); }

std::string ResultScreenTest::brow(const std::string& key) const {
    // A key with no text gives an empty string instead of a null dereference.
    const std::string* text = session->adjustKeyDic()->get(key).text();
    return text != nullptr ? *text : std::string();
}

std::string ResultScreenTest::titleOf(const std::shared_ptr<platform::UIButton>& button) const {
    // An empty string when the button has no title for the normal state.
    return button->titleForState(platform::UIControlState::Normal).value_or(std::string());
}

platform::UIImagePtr ResultScreenTest::backgroundOf(const std::shared_ptr<platform::UIButton>& button) const {
    return button->backgroundImageForState(platform::UIControlState::Normal);
}

std::vector<std::string> ResultScreenTest::analyticsEvents() const {
    const auto entries = platform::AnalyticsClient::shared().journal().entries();
    std::vector<std::string> events;
    // Starts at the count taken in SetUp and keeps only entries typed "event". It assumes each
    // such entry carries an "event" text, since that text is dereferenced.
    for (std::size_t index = analyticsEntriesBefore_; index < entries.size(); ++index) {
        if (entries[index]["type"] == platform::Value("event")) {
            events.push_back(*entries[index]["event"].text());
        }
    }
    return events;
}

void ReferenceResultScreen::SetUp() {
    ResultScreenTest::SetUp();
    std::string error;
    // The shared in-process server; on failure `error` explains why, and the assertion prints it.
    server = InProcessReferenceServer::shared(error);
    ASSERT_NE(server, nullptr) << error;
    // Every parameter map the app uses passes through the server, which takes over the makeover
    // addresses in it.
    useParameters([this](platform::Map& parameters) { server->takeOverAddresses(parameters); });
}

// Only POST requests to the makeup path count.
std::size_t ReferenceResultScreen::makeoverRequests() const { return server->requestsTo("POST /makeover/makeup"); }

void ReferenceResultScreen::settleTheServer() {
    // A request of the test's own, through the main loop: once the server has logged it, it has logged
    // every answer the screen received before it.
    const std::size_t probesBefore = server->requestsTo("GET /probe");
    // probesBefore is read before the round trip, so a count rising past it shows that this probe,
    // not an earlier one, was logged.
    roundTripTo(server->baseUrl() + "/probe");
    ASSERT_TRUE(waitFor([&] { return server->requestsTo("GET /probe") > probesBefore; }));
}

void FakeServerResultScreen::SetUp() {
    ResultScreenTest::SetUp();
    useParameters([this](platform::Map& parameters) { pointMakeoverAddressesAt(parameters, server.base()); });
}

std::size_t FakeServerResultScreen::makeoverRequests() const { return server.receivedAt("/makeup").size(); }

// Here settling is only the round trip itself; no probe count is checked.
void FakeServerResultScreen::settleTheServer() { roundTripTo(server.base() + "probe"); }

// The hold starts only after the session has the first result image, so that download finishes and
// every image download after the tap waits. Unlike openResultScreen, the screen is read straight
// after the animations. The method then waits until exactly one brow-line request has reached the
// server and is held there.
std::shared_ptr<velorin::ResultViewController> FakeServerResultScreen::openResultScreenWithImagesHeld() {
    session->setWomanManFlag(0);
    openUploadScreen();
    EXPECT_TRUE(waitFor([this] { return session->makeUpImage() != nullptr; }));
    server.hold(Place::Image);
    tapButton("下一步");
    finishAnimations();
    result = resultScreen();
    EXPECT_TRUE(waitFor([this] { return server.receivedAt("//files/line").size() == 1; }));
    return result;
}

}  // namespace uploadscreen
