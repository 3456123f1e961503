/*
 * Backs the settings screen. viewDidLoad loads the settings list, and the table's data-source
 * methods then read their sections and rows from it. switchAction writes a changed switch back
 * into that list and saves the whole list. Row taps open addresses from the parameter table,
 * compose a mail whose body carries the device record, or push the version or QR screens. Buttons
 * and switches reach this class as selector strings, which respondsToAction and performAction
 * route through one action table. The table gets this controller as its data source only after the
 * list is loaded.
 */
#include "settings/SetUpViewController.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/AppDelegate.h"
#include "config/loadParameterPlist.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "settings/QRScanViewController.h"
#include "settings/SettingsFile.h"
#include "settings/VersionInfoViewController.h"

namespace velorin {

namespace {

// Built once, on first use, and shared by every instance. It maps each selector string that
// controls send to the member it calls, so a selector given to addTarget below also needs an entry
// here before performAction can route it.
const platform::ActionTable<SetUpViewController>& setUpActions() {
    static const platform::ActionTable<SetUpViewController> actions{
        {"switchAction:", &SetUpViewController::switchAction},
        {"clickedClose:", &SetUpViewController::clickedClose}};
    return actions;
}

// The unreserved characters of RFC 3986 (letters, digits and - . _ ~), which never need escaping
// anywhere in a URL.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Unreserved characters plus the RFC 3986 reserved delimiters, so the separators of
// "mailto:name@host?body=" survive escaping; '%' is not in the set and is always escaped.
bool mayStandInAnAddress(unsigned char c) {
    return isUnreserved(c) || std::string_view("!*'();:@&=+$,/?#[]").find(static_cast<char>(c)) != std::string_view::npos;
}

// Writes each byte that keeps accepts as it is, and every other byte as '%' followed by two
// upper-case hex digits, high nibble first; a multi-byte UTF-8 character becomes one escape per
// byte. Example: a space (0x20) gives "%20" and '<' (0x3C) gives "%3C".
std::string percentEscaped(std::string_view text, bool (*keeps)(unsigned char)) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (keeps(byte)) {
            escaped += character;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        }
    }
    return escaped;
}

// A map as the platform describes one: entries in the order of their keys, values quoted unless
// they are plain letters and digits.
std::string describe(const platform::Map& map) {
    // Values that are not text are listed as empty strings, which the quoting below shows as "".
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [key, value] : map) {
        entries.emplace_back(key, value.text() != nullptr ? *value.text() : std::string());
    }
    // Sorting the pairs orders them by key, so the output does not depend on the map's own
    // iteration order.
    std::sort(entries.begin(), entries.end());
    std::string text = "{\n";
    for (const auto& [key, value] : entries) {
        // Only a non-empty run of ASCII letters and digits is left bare. For example, 1.2 is shown
        // as "1.2" because of the dot, and a"b is shown as "a\"b".
        const bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        });
        std::string shown = value;
        if (!plain) {
            shown = "\"";
            for (const char c : value) {
                if (c == '"' || c == '\\') {
                    shown += '\\';
                }
                shown += c;
            }
            shown += "\"";
        }
        text += "    " + key + " = " + shown + ";\n";
    }
    return text + "}";
}

// Ten HTML line breaks leave room for the user's message above a bold About heading; describe
// appends the device record after it.
constexpr std::string_view kMailBodyStart =
    "<br/><br/><br/><br/><br/><br/><br/><br/><br/><br/><b>About</b><br/>";

}  // namespace

platform::OutletBinding SetUpViewController::bindOutlet(std::string_view name,
                                                        const std::shared_ptr<platform::UIView>& view) {
    static const platform::OutletTable<SetUpViewController> outlets{
        {"setUpTableView", &SetUpViewController::setUpTableView_}};
    return outlets.bind(*this, name, view);
}

bool SetUpViewController::respondsToAction(std::string_view selector) const {
    return setUpActions().contains(selector);
}

bool SetUpViewController::performAction(std::string_view selector, platform::NSObject& sender,
                                        const platform::UIEvent* event) {
    return setUpActions().perform(*this, selector, sender, event);
}

// The list is loaded before the table receives its data source and delegate, so the table never
// asks for rows of an unloaded list. shared_from_this requires this controller to be held by a
// shared_ptr.
void SetUpViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    initNaviBar();
    plistPathNew_ = settingsDocumentsCopyPath();
    setUpItems_ = loadSettingsFile();
    if (const auto table = setUpTableView_.lock()) {
        const auto self = std::static_pointer_cast<SetUpViewController>(shared_from_this());
        table->setDataSource(self);
        table->setDelegate(self);
    }
}

// The close button is 50 by 36 points and shows only an image; a tap sends "clickedClose:" back to
// this controller through performAction.
void SetUpViewController::initNaviBar() {
    auto close = std::make_shared<platform::UIButton>(platform::Rect(0, 0, 50, 36));
    close->setImage(platform::UIImage::imageNamed("i_wrong_1"), platform::UIControlState::Normal);
    close->setTitleColor(platform::UIColor::rgb(0.5, 0.5, 0.5), platform::UIControlState::Normal);
    close->setShowsTouchWhenHighlighted(true);
    close->addTarget(std::static_pointer_cast<SetUpViewController>(shared_from_this()), "clickedClose:",
                     platform::UIControlEvents::TouchUpInside);
    navigationItem().setRightBarButtonItem(std::make_shared<platform::UIBarButtonItem>(close));
}

void SetUpViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // The table starts below the navigation bar, which lies over the screen's view.
    const auto table = setUpTableView_.lock();
    const auto stack = navigationController();
    if (table && stack && !stack->isNavigationBarHidden()) {
        // Example: a bar whose frame ends at y = 64 in a 667-point-high view gives the table the
        // frame (0, 64, width, 603). The height is clamped at 0 if the bar reaches below the view;
        // with no stack or a hidden bar, the frame is left as it is.
        const double top = stack->navigationBar()->frame().maxY();
        const platform::Rect bounds = view()->bounds();
        table->setFrame({0, top, bounds.size.width, std::max(0.0, bounds.size.height - top)});
    }
}

// Looks up one row without throwing: a negative section or row, or a section past the list, yields
// the null value, whose fields cellForRowAtIndexPath then turns into its defaults.
const platform::Value& SetUpViewController::rowAt(int section, int row) const {
    const platform::Value& sectionValue = section >= 0 && static_cast<std::size_t>(section) < setUpItems_.size()
                                              ? setUpItems_[static_cast<std::size_t>(section)]
                                              : platform::nullValue();
    return row >= 0 ? sectionValue["p_SetUp"][static_cast<std::size_t>(row)] : platform::nullValue();
}

int SetUpViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<int>(setUpItems_.size());
}

int SetUpViewController::numberOfRowsInSection(platform::UITableView&, int section) {
    const platform::List* rows = setUpItems_.at(static_cast<std::size_t>(section))["p_SetUp"].list();
    return rows != nullptr ? static_cast<int>(rows->size()) : 0;
}

std::optional<std::string> SetUpViewController::titleForHeaderInSection(platform::UITableView&, int section) {
    const std::string* title = setUpItems_.at(static_cast<std::size_t>(section))["p_Name"].text();
    return title != nullptr ? std::optional<std::string>(*title) : std::nullopt;
}

std::shared_ptr<platform::UITableViewCell> SetUpViewController::cellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::IndexPath& indexPath) {
    // Reuses a cell of the shared identifier when the table has one, and makes a new one only
    // otherwise.
    auto cell = tableView.dequeueReusableCellWithIdentifier("cell");
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, "cell");
    }
    const platform::Value& row = rowAt(indexPath.section, indexPath.row);
    const std::string* title = row["itemName"].text();
    cell->textLabel()->setText(title != nullptr ? *title : std::string());
    // A missing or non-integer number reads as -1. The cast to unsigned lets one comparison pick
    // the switch rows: only 0 and 1 get a switch, while -1 becomes 4294967295 and, like 2 or more,
    // gets a disclosure arrow.
    const auto number = static_cast<std::int32_t>(row["number"].integerValue().value_or(-1));
    if (static_cast<std::uint32_t>(number) > 1) {
        // A reused cell may still carry a switch from a switch row, so its accessory view is
        // cleared before the arrow is set.
        cell->setAccessoryView(nullptr);
        cell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    // A new switch is made each time, so a reused cell never keeps a switch that carries another
    // row's tag.
    auto toggle = std::make_shared<platform::UISwitch>(platform::Rect(0, 0, 0, 0));
    toggle->setOn(row["value"].boolValue().value_or(false));
    // The tag carries the row's number, which switchAction splits into section tag / 10 and row
    // tag % 10. Number 0 therefore stands for section 0 row 0, and number 1 for section 0 row 1.
    toggle->setTag(number);
    toggle->addTarget(std::static_pointer_cast<SetUpViewController>(shared_from_this()), "switchAction:",
                      platform::UIControlEvents::ValueChanged);
    cell->setAccessoryType(platform::UITableViewCellAccessoryType::None);
    cell->setAccessoryView(toggle);
    return cell;
}

void SetUpViewController::didSelectRowAtIndexPath(platform::UITableView& tableView,
                                                  const platform::IndexPath& indexPath) {
    // Logs the tapped place, e.g. "--------->2-1"; 64 bytes are enough for the prefix and any two
    // longs.
    char line[64];
    std::snprintf(line, sizeof line, "--------->%ld-%ld", static_cast<long>(indexPath.section),
                  static_cast<long>(indexPath.row));
    platform::systemLog(line);
    // The parameter table is read on every tap; when it cannot be loaded, an empty table is used
    // instead.
    const ParameterTable parameter = loadParameterPlist::loadParameter().value_or(ParameterTable{});
    const auto open = [&parameter](std::string_view name) {
        if (const std::optional<std::string> address = addressNamed(parameter, name)) {
            platform::UIApplication::sharedApplication().openURL(*address);
        }
    };
    // Pushing needs a navigation controller; without one, the new screen is made and then dropped.
    const auto push = [this](std::shared_ptr<platform::UIViewController> screen, std::string title) {
        screen->setTitle(std::move(title));
        if (const auto stack = navigationController()) {
            stack->pushViewController(std::move(screen), true);
        }
    };
    // Taps are matched by (section, row): (1,0) opens the address named AppEvalute_URL, (1,1) the
    // mail, (2,0) web_URL, (2,1) the version screen and (2,2) the QR reader. Any other place,
    // including the switch rows of section 0, only deselects.
    const std::pair<int, int> place{indexPath.section, indexPath.row};
    if (place == std::pair{1, 0}) {
        open("AppEvalute_URL");
    } else if (place == std::pair{1, 1}) {
        if (const std::optional<std::string> address = addressNamed(parameter, "contractMail")) {
            launchMailApp(*address);
        }
    } else if (place == std::pair{2, 0}) {
        open("web_URL");
    } else if (place == std::pair{2, 1}) {
        push(std::make_shared<VersionInfoViewController>(), "版本信息");
    } else if (place == std::pair{2, 2}) {
        push(std::make_shared<QRScanViewController>(), "扫码验证");
    }
    // Deselecting at the end clears the highlight even when the tap did nothing else.
    tableView.deselectRowAtIndexPath(indexPath, false);
}

// The unescaped form of mailAddress, built from the same parts.
std::string SetUpViewController::mailText(const std::string& address, const platform::Map& deviceInfo) {
    return "mailto:" + address + "?body=" + std::string(kMailBodyStart) + describe(deviceInfo);
}

std::string SetUpViewController::mailAddress(const std::string& address, const platform::Map& deviceInfo) {
    const std::string body = std::string(kMailBodyStart) + describe(deviceInfo);
    // The prefix keeps its separators, while the body keeps only unreserved characters. A '&', '?'
    // or '#' from the device record therefore becomes %26, %3F or %23 and cannot start another
    // field. The address is escaped together with the prefix and keeps '@'.
    return percentEscaped("mailto:" + address + "?body=", mayStandInAnAddress) + percentEscaped(body, isUnreserved);
}

void SetUpViewController::launchMailApp(const std::string& address) {
    const std::shared_ptr<AppDelegate> session = AppDelegate::shared();
    // Without an application delegate or a device record, the mail still opens, with the empty
    // record "{" and "}" on two lines after the heading.
    const platform::SharedMap record = session ? session->deviceInfo() : nullptr;
    platform::UIApplication::sharedApplication().openURL(mailAddress(address, record ? *record : platform::Map{}));
}

// Finds the switch's row through its tag (see cellForRowAtIndexPath), stores the new state as that
// row's "value" and saves the whole list, so later loads read the documents copy. Example: tag 1
// gives section 0, row 1.
void SetUpViewController::switchAction(platform::UISwitch& changed) {
    const bool state = changed.isOn();
    const int tag = changed.tag();
    const auto section = static_cast<std::size_t>(tag / 10);
    const auto row = static_cast<std::size_t>(tag % 10);
    platform::Map* sectionMap = section < setUpItems_.size() ? setUpItems_[section].map() : nullptr;
    platform::Value* rowsValue = sectionMap != nullptr ? sectionMap->find("p_SetUp") : nullptr;
    platform::List* rows = rowsValue != nullptr ? rowsValue->list() : nullptr;
    // A tag that points at no row map is logged and dropped, leaving both the list in memory and
    // the file unchanged.
    if (rows == nullptr || row >= rows->size() || (*rows)[row].map() == nullptr) {
        platform::systemLog("the settings have no row " + std::to_string(tag) + " for this switch");
        return;
    }
    (*rows)[row].map()->set("value", state);
    writeSettingsFile(setUpItems_);
}

void SetUpViewController::clickedClose() { leave(); }

}  // namespace velorin
