#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "FakeMakeoverServer.h"
#include "InProcessReferenceServer.h"
#include "UploadScreenHarness.h"
#include "makeover/ResultViewController.h"
#include "platform/ui/UITableViewCell.h"

namespace uploadscreen {

// A user's view of the result screen: the upload screen opened on the astronaut photo, its next
// button touched, and the result screen that the first result image opens. The makeover server is
// the reference server or a fake one (see the two fixtures below).
class ResultScreenTest : public UploadScreenTest {
protected:
    // Opens the upload screen for the gender, touches "next" and waits for the result screen.
    std::shared_ptr<velorin::ResultViewController> openResultScreen(std::int64_t womanManFlag = 0);

    // Touches the centre of a view, as a finger would.
    void touch(const platform::UIView& view);
    // Drags the strip until the template's row is wholly on screen, then answers its cell.
    std::shared_ptr<platform::UITableViewCell> rowOf(const std::string& templateId);
    void chooseTemplate(const std::string& templateId);
    // Drags the density slider's thumb to the value, in one drag whose moves each send an action.
    void dragSlider(const std::vector<double>& values);
    // Runs the main loop until the overlay is gone and nothing of the screen is running.
    void waitForTheScreen();

    bool overlayOnShow() const { return result->HUD()->isShown(); }
    std::string currentTemplate() const;
    std::string brow(const std::string& key) const;
    std::string titleOf(const std::shared_ptr<platform::UIButton>& button) const;
    platform::UIImagePtr backgroundOf(const std::shared_ptr<platform::UIButton>& button) const;
    // The events the analytics client was told since the test began.
    std::vector<std::string> analyticsEvents() const;
    // How many makeover requests reached the server so far.
    virtual std::size_t makeoverRequests() const = 0;
    // Lets every request sent so far reach the server and be counted.
    virtual void settleTheServer() = 0;

    void SetUp() override;

    std::shared_ptr<velorin::ResultViewController> result;

private:
    std::size_t analyticsEntriesBefore_ = 0;
};

// Against the reference makeover server.
class ReferenceResultScreen : public ResultScreenTest {
protected:
    void SetUp() override;
    std::size_t makeoverRequests() const override;
    void settleTheServer() override;

    InProcessReferenceServer* server = nullptr;
};

// Against a fake makeover server whose answers the test chooses.
class FakeServerResultScreen : public ResultScreenTest {
protected:
    void SetUp() override;
    std::size_t makeoverRequests() const override;
    void settleTheServer() override;
    // The result screen of a woman's makeover, opened once the first result image is there; every
    // image download after that waits, from the brow line the screen asks for as it opens.
    std::shared_ptr<velorin::ResultViewController> openResultScreenWithImagesHeld();

    using Place = FakeMakeoverServer::Place;
    FakeMakeoverServer server;
};

}  // namespace uploadscreen
