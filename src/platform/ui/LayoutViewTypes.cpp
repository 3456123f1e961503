/*
 * Builds the table of view classes that layout files may name: for each, a factory and the ordered
 * list of properties it accepts. Each property pairs a field name with a setter. The setter reads
 * a Value through a reader (flag, number, integer, text, colour, size, enum or per-state), checks
 * that the view is of the property's class, then applies the typed value. It answers "expects …"
 * on any mismatch. Class lists build on one another: control lists start from the view list, and
 * the table-view list starts from the scroll-view list. viewTypeNamed builds the table once, on
 * its first call, and hands out pointers into it that stay valid because the table is never
 * changed.
 */
#include "platform/ui/LayoutViewTypes.h"

#include <cstdint>
#include <limits>
#include <map>
#include <utility>

#include "platform/image/UIImage.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableView.h"

namespace platform::layout {

namespace {

// Only a JSON boolean is accepted; a number such as 0 or 1, or the text "true", gives nothing.
std::optional<bool> readFlag(const Value& value) {
    const bool* flag = value.boolean();
    return flag != nullptr ? std::optional<bool>(*flag) : std::nullopt;
}

// Integers are read as numbers too, so "fontSize": 15 and "fontSize": 15.0 both give 15.0; the
// integer check comes first because an integer Value offers no real.
std::optional<double> readNumber(const Value& value) {
    if (const auto* integer = value.integer()) {
        return static_cast<double>(*integer);
    }
    const double* real = value.real();
    return real != nullptr ? std::optional<double>(*real) : std::nullopt;
}

// Only integer Values inside int's range are accepted: a real such as 7.0 gives nothing, and with
// a 32-bit int so does 3000000000, rather than wrapping to a negative tag.
std::optional<int> readInteger(const Value& value) {
    const auto* integer = value.integer();
    if (integer == nullptr || *integer < std::numeric_limits<int>::min() || *integer > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*integer);
}

std::optional<std::string> readText(const Value& value) {
    const std::string* text = value.text();
    return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

// Accepts both letter cases, so "#ff8000" and "#FF8000" read alike; any other character rejects
// the whole colour.
std::optional<int> hexDigit(char character) {
    if (character >= '0' && character <= '9') {
        return character - '0';
    }
    if (character >= 'a' && character <= 'f') {
        return character - 'a' + 10;
    }
    if (character >= 'A' && character <= 'F') {
        return character - 'A' + 10;
    }
    return std::nullopt;
}

// "#RRGGBB" or "#RRGGBBAA".
std::optional<UIColor> readColor(const Value& value) {
    const std::string* text = value.text();
    // The length check leaves only the 3-pair and 4-pair forms, so "#FFF" or "#FF8000F" give
    // nothing before any digit is read.
    if (text == nullptr || (text->size() != 7 && text->size() != 9) || text->front() != '#') {
        return std::nullopt;
    }
    // Alpha starts at 1, so the 7-character form is opaque and only "#RRGGBBAA" overrides it.
    double components[4] = {0, 0, 0, 1};
    // Reads one pair per pass while the pair's second digit is inside the text: length 7 gives
    // indices 0, 1 and 2 (digits 1–6), and length 9 gives 0 to 3.
    for (std::size_t index = 0; index * 2 + 1 < text->size(); ++index) {
        const auto high = hexDigit((*text)[1 + index * 2]);
        const auto low = hexDigit((*text)[2 + index * 2]);
        if (!high || !low) {
            return std::nullopt;
        }
        // Each pair becomes a fraction of 255: "#FF8000" gives 1.0, 128/255 ≈ 0.502 and 0.0, with
        // alpha left at 1.
        components[index] = (*high * 16 + *low) / 255.0;
    }
    return UIColor::rgba(components[0], components[1], components[2], components[3]);
}

// Only a list of exactly two numbers is a size; [320] or [320, "a"] gives nothing.
std::optional<Size> readSize(const Value& value) {
    const List* list = value.list();
    if (list == nullptr || list->size() != 2) {
        return std::nullopt;
    }
    const auto width = readNumber((*list)[0]);
    const auto height = readNumber((*list)[1]);
    return width && height ? std::optional<Size>(Size{*width, *height}) : std::nullopt;
}

template <class Enum>
auto enumReader(std::map<std::string, Enum, std::less<>> names) {
    // The name map is moved into the reader, so each reader owns its own names. Lookup is exact
    // and case-sensitive, and a non-text value or an unknown name gives nothing, which property()
    // reports as "expects …".
    return [names = std::move(names)](const Value& value) -> std::optional<Enum> {
        const std::string* text = value.text();
        if (text == nullptr) {
            return std::nullopt;
        }
        const auto found = names.find(*text);
        return found != names.end() ? std::optional<Enum>(found->second) : std::nullopt;
    };
}

// A value for the normal state, or an object of states.
template <class Reader>
auto perStateReader(Reader read) {
    using Element = typename decltype(read(std::declval<const Value&>()))::value_type;
    using States = std::vector<std::pair<UIControlState, Element>>;
    // A value the element reader accepts on its own counts as the normal state alone, so "title":
    // "Next" gives [(Normal, "Next")]. Only when that fails must the value be an object of states.
    return [read](const Value& value) -> std::optional<States> {
        if (auto single = read(value)) {
            return States{{UIControlState::Normal, std::move(*single)}};
        }
        // Built once per reader type and shared by every reader of that type.
        static const std::map<std::string, UIControlState, std::less<>> stateNames{
            {"normal", UIControlState::Normal},
            {"highlighted", UIControlState::Highlighted},
            {"disabled", UIControlState::Disabled},
            {"selected", UIControlState::Selected}};
        const Map* map = value.map();
        if (map == nullptr) {
            return std::nullopt;
        }
        States states;
        // One key that is not a state name, or one element the reader rejects, fails the whole
        // object: {"normal": "Next", "pressed": "Go"} gives nothing because of "pressed". An empty
        // object gives an empty list and sets nothing.
        for (const auto& [name, element] : *map) {
            const auto state = stateNames.find(name);
            // An unknown state name yields nothing here, so the state->second read below is
            // reached only for a found name.
            auto elementValue = state != stateNames.end() ? read(element) : std::nullopt;
            if (!elementValue) {
                return std::nullopt;
            }
            states.emplace_back(state->second, std::move(*elementValue));
        }
        return states;
    };
}

// A missing image does not fail the property: it is noted in `warnings`, and the empty image is
// still passed on to the setter.
UIImagePtr imageNamedNoting(const std::string& name, std::vector<std::string>& warnings) {
    UIImagePtr image = UIImage::imageNamed(name);
    if (!image) {
        warnings.push_back("no image named \"" + name + "\"");
    }
    return image;
}

// A property of views of class View: read by `read`, which names what it expects, then applied.
template <class View, class Reader, class Apply>
Property property(std::string_view name, std::string expected, Reader read, Apply apply) {
    return {name, [expected = std::move(expected), read, apply](UIView& view, const Value& value,
                                                                std::vector<std::string>& warnings)
                      -> std::optional<std::string> {
                // Reading comes before the class check. A value of the wrong kind and a view of
                // another class both answer the same "expects …" text.
                auto typed = read(value);
                auto* target = dynamic_cast<View*>(&view);
                if (!typed || target == nullptr) {
                    return "expects " + expected;
                }
                // Chosen at compile time: apply functions that take the warnings list (image
                // lookups) get it; all others are called with the view and value alone.
                if constexpr (std::is_invocable_v<Apply, View&, decltype(*typed), std::vector<std::string>&>) {
                    apply(*target, *typed, warnings);
                } else {
                    apply(*target, *typed);
                }
                return std::nullopt;
            }};
}

template <class View>
Property flag(std::string_view name, void (View::*setter)(bool)) {
    // Adapts a member setter taking bool into a property that accepts only true or false; number,
    // integer, color and image below do the same for their kinds.
    return property<View>(name, "true or false", readFlag, [setter](View& view, bool on) { (view.*setter)(on); });
}

template <class View>
Property number(std::string_view name, void (View::*setter)(double)) {
    return property<View>(name, "a number", readNumber, [setter](View& view, double value) { (view.*setter)(value); });
}

template <class View>
Property integer(std::string_view name, void (View::*setter)(int)) {
    return property<View>(name, "an integer", readInteger, [setter](View& view, int value) { (view.*setter)(value); });
}

template <class View>
Property color(std::string_view name, void (View::*setter)(UIColor)) {
    return property<View>(name, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", readColor,
                          [setter](View& view, UIColor value) { (view.*setter)(value); });
}

template <class View>
Property image(std::string_view name, void (View::*setter)(UIImagePtr)) {
    // The file gives a name, which is looked up at set time through imageNamedNoting, so a missing
    // image still counts as set.
    return property<View>(name, "an image name", readText,
                          [setter](View& view, const std::string& imageName, std::vector<std::string>& warnings) {
                              (view.*setter)(imageNamedNoting(imageName, warnings));
                          });
}

// Lets fontSize and bold serve labels and buttons alike; a button's font is that of its
// titleLabel().
UILabel& labelOf(UILabel& label) { return label; }
UILabel& labelOf(UIButton& button) { return *button.titleLabel(); }

template <class View>
Property fontSize() {
    // Keeps the label's current boldness and changes only the size. bold below keeps the size, so
    // "fontSize": 15 with "bold": true gives UIFont{15, true} in either order.
    return property<View>("fontSize", "a number", readNumber, [](View& view, double size) {
        auto& label = labelOf(view);
        label.setFont(UIFont{size, label.font().bold});
    });
}

template <class View>
Property bold() {
    return property<View>("bold", "true or false", readFlag, [](View& view, bool isBold) {
        auto& label = labelOf(view);
        label.setFont(UIFont{label.font().pointSize, isBold});
    });
}

// The base list that every view type starts from; each type's extra fields are appended after
// these.
std::vector<Property> viewProperties() {
    return {
        integer<UIView>("tag", &UIView::setTag),
        color<UIView>("backgroundColor", &UIView::setBackgroundColor),
        number<UIView>("alpha", &UIView::setAlpha),
        flag<UIView>("hidden", &UIView::setHidden),
        flag<UIView>("userInteractionEnabled", &UIView::setUserInteractionEnabled),
        flag<UIView>("multipleTouchEnabled", &UIView::setMultipleTouchEnabled),
        flag<UIView>("clipsToBounds", &UIView::setClipsToBounds),
        property<UIView>("contentMode", "a content mode",
                         enumReader<UIViewContentMode>({{"scaleToFill", UIViewContentMode::ScaleToFill},
                                                        {"scaleAspectFit", UIViewContentMode::ScaleAspectFit},
                                                        {"scaleAspectFill", UIViewContentMode::ScaleAspectFill},
                                                        {"redraw", UIViewContentMode::Redraw},
                                                        {"center", UIViewContentMode::Center},
                                                        {"top", UIViewContentMode::Top},
                                                        {"bottom", UIViewContentMode::Bottom},
                                                        {"left", UIViewContentMode::Left},
                                                        {"right", UIViewContentMode::Right},
                                                        {"topLeft", UIViewContentMode::TopLeft},
                                                        {"topRight", UIViewContentMode::TopRight},
                                                        {"bottomLeft", UIViewContentMode::BottomLeft},
                                                        {"bottomRight", UIViewContentMode::BottomRight}}),
                         [](UIView& view, UIViewContentMode mode) { view.setContentMode(mode); }),
        number<UIView>("cornerRadius", &UIView::setCornerRadius),
        number<UIView>("borderWidth", &UIView::setBorderWidth),
        color<UIView>("borderColor", &UIView::setBorderColor),
    };
}

// Controls add enabled and selected to the view fields; button, slider, switch and page-control
// lists start from here.
std::vector<Property> controlProperties() {
    auto properties = viewProperties();
    properties.push_back(flag<UIControl>("enabled", &UIControl::setEnabled));
    properties.push_back(flag<UIControl>("selected", &UIControl::setSelected));
    return properties;
}

std::vector<Property> labelProperties() {
    auto properties = viewProperties();
    properties.insert(
        properties.end(),
        {property<UILabel>("text", "a text", readText, [](UILabel& label, const std::string& text) { label.setText(text); }),
         fontSize<UILabel>(), bold<UILabel>(), color<UILabel>("textColor", &UILabel::setTextColor),
         property<UILabel>("alignment", "an alignment",
                           enumReader<NSTextAlignment>({{"left", NSTextAlignment::Left},
                                                        {"center", NSTextAlignment::Center},
                                                        {"right", NSTextAlignment::Right},
                                                        {"justified", NSTextAlignment::Justified},
                                                        {"natural", NSTextAlignment::Natural}}),
                           [](UILabel& label, NSTextAlignment alignment) { label.setTextAlignment(alignment); }),
         integer<UILabel>("numberOfLines", &UILabel::setNumberOfLines),
         flag<UILabel>("adjustsFontSizeToFitWidth", &UILabel::setAdjustsFontSizeToFitWidth),
         number<UILabel>("minimumScaleFactor", &UILabel::setMinimumScaleFactor)});
    return properties;
}

std::vector<Property> imageViewProperties() {
    auto properties = viewProperties();
    properties.insert(properties.end(), {image<UIImageView>("image", &UIImageView::setImage),
                                         image<UIImageView>("highlightedImage", &UIImageView::setHighlightedImage),
                                         flag<UIImageView>("highlighted", &UIImageView::setHighlighted)});
    return properties;
}

std::vector<Property> buttonProperties() {
    auto properties = controlProperties();
    // Turns a UIButton image setter into an apply that, for each state, looks the name up (noting
    // a missing image) and sets it for that state.
    const auto imagesNamed = [](auto setter) {
        return [setter](UIButton& button, const std::vector<std::pair<UIControlState, std::string>>& names,
                        std::vector<std::string>& warnings) {
            for (const auto& [state, name] : names) {
                (button.*setter)(imageNamedNoting(name, warnings), state);
            }
        };
    };
    // title and titleColor also take either a single value for the normal state or an object of
    // states, each entry set with its own state.
    properties.insert(
        properties.end(),
        {property<UIButton>("title", "a text or an object of states", perStateReader(readText),
                            [](UIButton& button, const std::vector<std::pair<UIControlState, std::string>>& titles) {
                                for (const auto& [state, title] : titles) {
                                    button.setTitle(title, state);
                                }
                            }),
         property<UIButton>("titleColor", "a colour or an object of states", perStateReader(readColor),
                            [](UIButton& button, const std::vector<std::pair<UIControlState, UIColor>>& colors) {
                                for (const auto& [state, color] : colors) {
                                    button.setTitleColor(color, state);
                                }
                            }),
         property<UIButton>("image", "an image name or an object of states", perStateReader(readText),
                            imagesNamed(&UIButton::setImage)),
         property<UIButton>("backgroundImage", "an image name or an object of states", perStateReader(readText),
                            imagesNamed(&UIButton::setBackgroundImage)),
         fontSize<UIButton>(), bold<UIButton>(),
         flag<UIButton>("showsTouchWhenHighlighted", &UIButton::setShowsTouchWhenHighlighted)});
    return properties;
}

// The list puts minimumValue and maximumValue before value, so when properties are set in list
// order the bounds are in place before the value.
std::vector<Property> sliderProperties() {
    auto properties = controlProperties();
    properties.insert(properties.end(),
                      {number<UISlider>("minimumValue", &UISlider::setMinimumValue),
                       number<UISlider>("maximumValue", &UISlider::setMaximumValue),
                       property<UISlider>("value", "a number", readNumber,
                                          [](UISlider& slider, double value) { slider.setValue(value); }),
                       property<UISlider>("continuous", "true or false", readFlag,
                                          [](UISlider& slider, bool on) { slider.setContinuous(on); })});
    return properties;
}

std::vector<Property> switchProperties() {
    auto properties = controlProperties();
    properties.push_back(
        property<UISwitch>("on", "true or false", readFlag, [](UISwitch& control, bool on) { control.setOn(on); }));
    return properties;
}

// Scroll-view fields; contentSize needs exactly [width, height], read through readSize.
std::vector<Property> scrollViewProperties() {
    auto properties = viewProperties();
    properties.insert(
        properties.end(),
        {property<UIScrollView>("contentSize", "[width, height]", readSize,
                                [](UIScrollView& view, Size size) { view.setContentSize(size); }),
         property<UIScrollView>("pagingEnabled", "true or false", readFlag,
                                [](UIScrollView& view, bool on) { view.setPagingEnabled(on); }),
         property<UIScrollView>("bounces", "true or false", readFlag,
                                [](UIScrollView& view, bool on) { view.setBounces(on); }),
         property<UIScrollView>("scrollEnabled", "true or false", readFlag,
                                [](UIScrollView& view, bool on) { view.setScrollEnabled(on); }),
         flag<UIScrollView>("showsHorizontalScrollIndicator", &UIScrollView::setShowsHorizontalScrollIndicator),
         flag<UIScrollView>("showsVerticalScrollIndicator", &UIScrollView::setShowsVerticalScrollIndicator)});
    return properties;
}

// Starts from the scroll-view list, so table views also take contentSize, pagingEnabled and the
// other scroll fields.
std::vector<Property> tableViewProperties() {
    auto properties = scrollViewProperties();
    properties.insert(
        properties.end(),
        {number<UITableView>("rowHeight", &UITableView::setRowHeight),
         color<UITableView>("separatorColor", &UITableView::setSeparatorColor),
         property<UITableView>("separatorStyle", "none or singleLine",
                               enumReader<UITableViewCellSeparatorStyle>(
                                   {{"none", UITableViewCellSeparatorStyle::None},
                                    {"singleLine", UITableViewCellSeparatorStyle::SingleLine}}),
                               [](UITableView& view, UITableViewCellSeparatorStyle style) { view.setSeparatorStyle(style); }),
         flag<UITableView>("allowsSelection", &UITableView::setAllowsSelection)});
    return properties;
}

// Page controls start from the control list, so they also take enabled and selected.
std::vector<Property> pageControlProperties() {
    auto properties = controlProperties();
    properties.insert(properties.end(),
                      {integer<UIPageControl>("numberOfPages", &UIPageControl::setNumberOfPages),
                       integer<UIPageControl>("currentPage", &UIPageControl::setCurrentPage),
                       flag<UIPageControl>("hidesForSinglePage", &UIPageControl::setHidesForSinglePage),
                       color<UIPageControl>("pageIndicatorTintColor", &UIPageControl::setPageIndicatorTintColor),
                       color<UIPageControl>("currentPageIndicatorTintColor",
                                            &UIPageControl::setCurrentPageIndicatorTintColor)});
    return properties;
}

// Activity indicators start from the plain view list, so they take no enabled or selected.
std::vector<Property> activityIndicatorProperties() {
    auto properties = viewProperties();
    properties.insert(
        properties.end(),
        {property<UIActivityIndicatorView>(
             "style", "whiteLarge, white or gray",
             enumReader<UIActivityIndicatorViewStyle>({{"whiteLarge", UIActivityIndicatorViewStyle::WhiteLarge},
                                                       {"white", UIActivityIndicatorViewStyle::White},
                                                       {"gray", UIActivityIndicatorViewStyle::Gray}}),
             [](UIActivityIndicatorView& view, UIActivityIndicatorViewStyle style) {
                 view.setActivityIndicatorViewStyle(style);
             }),
         flag<UIActivityIndicatorView>("hidesWhenStopped", &UIActivityIndicatorView::setHidesWhenStopped),
         property<UIActivityIndicatorView>("animating", "true or false", readFlag,
                                           [](UIActivityIndicatorView& view, bool animating) {
                                               // "animating": true starts the indicator, and false
                                               // stops it, rather than storing a flag.
                                               if (animating) {
                                                   view.startAnimating();
                                               } else {
                                                   view.stopAnimating();
                                               }
                                           })});
    return properties;
}

template <class View>
std::function<std::shared_ptr<UIView>()> maker() {
    return [] { return std::make_shared<View>(); };
}

}  // namespace

const ViewType* viewTypeNamed(std::string_view name) {
    // The third field marks UIButton, UISlider, UISwitch and UIPageControl as controls; every
    // other entry leaves isControl false. Names are matched exactly and case-sensitively.
    static const std::map<std::string, ViewType, std::less<>> types{
        {"UIView", {maker<UIView>(), viewProperties()}},
        {"UIImageView", {maker<UIImageView>(), imageViewProperties()}},
        {"UILabel", {maker<UILabel>(), labelProperties()}},
        {"UIButton", {maker<UIButton>(), buttonProperties(), true}},
        {"UISlider", {maker<UISlider>(), sliderProperties(), true}},
        {"UISwitch", {maker<UISwitch>(), switchProperties(), true}},
        {"UIScrollView", {maker<UIScrollView>(), scrollViewProperties()}},
        {"UITableView", {maker<UITableView>(), tableViewProperties()}},
        {"UIPageControl", {maker<UIPageControl>(), pageControlProperties(), true}},
        {"UIActivityIndicatorView", {maker<UIActivityIndicatorView>(), activityIndicatorProperties()}},
    };
    // std::less<> lets the string_view be looked up without building a std::string.
    const auto found = types.find(name);
    return found != types.end() ? &found->second : nullptr;
}

}  // namespace platform::layout
