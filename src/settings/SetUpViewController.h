#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"
#include "platform/values/Value.h"

namespace velorin {

// The settings screen: the settings file as a table. The two rows of section 0 carry the switches
// (the app's sounds; also saving the photo as taken); a change writes the whole list to the
// documents copy. The other rows open the rating page, a mail to the maker, the web page, the
// version information and the QR reader.
class SetUpViewController : public platform::UIViewController,
                            public platform::UITableViewDataSource,
                            public platform::UITableViewDelegate {
public:
    std::string_view className() const override { return "SetUpViewController"; }
    std::string_view layoutName() const override { return "SetUpViewController"; }

    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::UITableView& tableView) override;
    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::optional<std::string> titleForHeaderInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, const platform::IndexPath& indexPath) override;

    void launchMailApp(const std::string& address);
    void switchAction(platform::UISwitch& changed);
    void clickedClose();

    // The mail's address before escaping: "mailto:", the address, "?body=", the device record.
    static std::string mailText(const std::string& address, const platform::Map& deviceInfo);
    // The address that opens the mail: the prefix escaped as an address, the body so that no
    // character of it can add a field or a recipient.
    static std::string mailAddress(const std::string& address, const platform::Map& deviceInfo);

    const platform::List& setUpItems() const { return setUpItems_; }
    const std::string& plistPathNew() const { return plistPathNew_; }
    std::shared_ptr<platform::UITableView> setUpTableView() const { return setUpTableView_.lock(); }

    platform::OutletBinding bindOutlet(std::string_view name, const std::shared_ptr<platform::UIView>& view) override;
    bool respondsToAction(std::string_view selector) const override;
    bool performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) override;

protected:
    void viewDidLoad() override;

private:
    void initNaviBar();
    const platform::Value& rowAt(int section, int row) const;

    platform::List setUpItems_;
    std::string plistPathNew_;
    std::weak_ptr<platform::UITableView> setUpTableView_;
};

}  // namespace velorin
