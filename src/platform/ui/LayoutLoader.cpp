/*
 * Turns a bundled JSON layout file into a view tree for a view controller. loadLayout checks the
 * name, then finds the file, reads it within a size limit and parses it. It hands the top object
 * to LayoutBuilder, which builds views depth first. For each view the builder checks the type and
 * every field, applies the type's properties, builds the subviews, sets the frame, binds the
 * outlet and wires the actions. The first problem is logged with the file and a dotted field path,
 * and it ends the whole load with null.
 */
#include "platform/ui/LayoutLoader.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/SystemLog.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/LayoutViewTypes.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewController.h"
#include "platform/values/Json.h"

namespace platform {

namespace {

// Far beyond any screen's layout; a larger file is refused before it is parsed.
constexpr std::size_t kLargestLayoutFile = 1 << 20;

// The keys any view description may hold in addition to its own type's properties.
constexpr std::array<std::string_view, 5> kStructureFields{"type", "frame", "outlet", "actions", "subviews"};

// Only ASCII letters, digits and underscores pass, so no slash or dot can carry the name outside
// layouts/.
bool isPlainName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char character) {
        return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
               (character >= '0' && character <= '9') || character == '_';
    });
}

// Accepts JSON integers and reals alike. Any other value is no number.
std::optional<double> numberIn(const Value& value) {
    if (const auto* integer = value.integer()) {
        return static_cast<double>(*integer);
    }
    const double* real = value.real();
    return real != nullptr ? std::optional<double>(*real) : std::nullopt;
}

// Needs exactly four numbers, taken as x, y, width, height. For example, [0, 20, 320, 44] gives
// that rect, while three items, or a string among the four, gives nothing.
std::optional<Rect> readFrame(const Value& value) {
    const List* list = value.list();
    if (list == nullptr || list->size() != 4) {
        return std::nullopt;
    }
    double numbers[4];
    for (std::size_t index = 0; index < 4; ++index) {
        const auto number = numberIn((*list)[index]);
        if (!number) {
            return std::nullopt;
        }
        numbers[index] = *number;
    }
    return Rect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

// The only names an action's event field may use; any other name gives nothing.
std::optional<UIControlEvents> eventNamed(std::string_view name) {
    static const std::map<std::string, UIControlEvents, std::less<>> events{
        {"touchDown", UIControlEvents::TouchDown},
        {"touchUpInside", UIControlEvents::TouchUpInside},
        {"touchUpOutside", UIControlEvents::TouchUpOutside},
        {"touchCancel", UIControlEvents::TouchCancel},
        {"valueChanged", UIControlEvents::ValueChanged}};
    const auto found = events.find(name);
    return found != events.end() ? std::optional<UIControlEvents>(found->second) : std::nullopt;
}

void logFileProblem(const std::string& file, const std::string& problem) {
    systemLog("Layout file \"" + file + "\": " + problem);
}

// Builds one file's view tree, stopping at the first problem, which it logs.
class LayoutBuilder {
public:
    // owner_ is a reference, so the controller must outlive the builder. The builder lives only
    // for one loadLayout call.
    LayoutBuilder(std::string file, UIViewController& owner) : file_(std::move(file)), owner_(owner) {}

    std::shared_ptr<UIView> build(const Map& top) { return buildView(top, "", true); }

private:
    // path is the prefix for field names in messages: empty at the top, and "subviews[1]." for the
    // top view's second subview. Only the top view may leave out type, and it is then a UIView.
    std::shared_ptr<UIView> buildView(const Map& description, const std::string& path, bool isTop) {
        const Value* typeValue = description.find("type");
        if (typeValue == nullptr && !isTop) {
            return fail(path + "type", "missing");
        }
        // An absent type gives UIView, and a type that is not text gives an empty name. The check
        // just below refuses the empty name.
        const std::string typeName = typeValue == nullptr ? "UIView" : typeValue->text() ? *typeValue->text() : "";
        if (typeValue != nullptr && typeValue->text() == nullptr) {
            return fail(path + "type", "expects a type name");
        }
        const layout::ViewType* type = layout::viewTypeNamed(typeName);
        if (type == nullptr) {
            return fail(path + "type", "unknown view type \"" + typeName + "\"");
        }
        // All keys are checked before the view is made, so an unknown field such as a misspelt
        // property fails before anything is built.
        for (const auto& [key, value] : description) {
            const bool known = std::find(kStructureFields.begin(), kStructureFields.end(), key) != kStructureFields.end() ||
                               std::any_of(type->properties.begin(), type->properties.end(),
                                           [&key](const layout::Property& property) { return property.name == key; });
            if (!known) {
                return fail(path + key, "not a field of " + typeName);
            }
        }

        const auto view = type->make();
        // Properties are applied in the type's own order, not the file's.
        for (const layout::Property& property : type->properties) {
            const Value* value = description.find(property.name);
            if (value == nullptr) {
                continue;
            }
            std::vector<std::string> warnings;
            // A problem returned by set stops the load. The warnings it collects are only logged,
            // and building goes on.
            if (const auto problem = property.set(*view, *value, warnings)) {
                return fail(path + std::string(property.name), *problem);
            }
            for (const std::string& warning : warnings) {
                systemLog("Layout file \"" + file_ + "\", field \"" + path + std::string(property.name) + "\": " + warning);
            }
        }
        // The || chain stops at the first failure. Subviews are built and added before the frame,
        // outlet and actions. A failing step has already logged its reason, so this only returns
        // null.
        if (!addSubviews(*view, description.find("subviews"), path) || !placeView(*view, description.find("frame"), path, isTop) ||
            !bindOutlet(view, description.find("outlet"), path, typeName) ||
            !wireActions(*view, *type, description.find("actions"), path)) {
            return nullptr;
        }
        return view;
    }

    bool addSubviews(UIView& view, const Value* subviews, const std::string& path) {
        if (subviews == nullptr) {
            return true;
        }
        const List* list = subviews->list();
        if (list == nullptr) {
            return failed(path + "subviews", "expects a list of views");
        }
        for (std::size_t index = 0; index < list->size(); ++index) {
            const std::string itemPath = path + "subviews[" + std::to_string(index) + "]";
            const Map* description = (*list)[index].map();
            if (description == nullptr) {
                return failed(itemPath, "expects an object");
            }
            // Recursive. A failing subview has logged its own problem, so false is simply passed
            // up.
            const auto subview = buildView(*description, itemPath + ".", false);
            if (!subview) {
                return false;
            }
            view.addSubview(subview);
        }
        return true;
    }

    bool placeView(UIView& view, const Value* frameValue, const std::string& path, bool isTop) {
        if (frameValue == nullptr) {
            // Only the top view fills the main screen's bounds when it has no frame. A subview
            // without one keeps whatever frame its type gave it.
            if (isTop) {
                view.setFrame(UIScreen::mainScreen().bounds());
            }
            return true;
        }
        const auto frame = readFrame(*frameValue);
        if (!frame) {
            return failed(path + "frame", "expects [x, y, width, height]");
        }
        view.setFrame(*frame);
        return true;
    }

    bool bindOutlet(const std::shared_ptr<UIView>& view, const Value* outletValue, const std::string& path,
                    const std::string& typeName) {
        if (outletValue == nullptr) {
            return true;
        }
        const std::string* name = outletValue->text();
        if (name == nullptr) {
            return failed(path + "outlet", "expects an outlet name");
        }
        // The controller decides whether the outlet exists and whether it takes a view of this
        // type.
        switch (owner_.bindOutlet(*name, view)) {
        case OutletBinding::Bound:
            return true;
        case OutletBinding::UnknownOutlet:
            return failed(path + "outlet", std::string(owner_.className()) + " has no outlet \"" + *name + "\"");
        case OutletBinding::WrongType:
            return failed(path + "outlet", "outlet \"" + *name + "\" of " + std::string(owner_.className()) +
                                               " does not take a " + typeName);
        }
        // Reached only for an OutletBinding value that the switch does not name.
        return false;
    }

    bool wireActions(UIView& view, const layout::ViewType& type, const Value* actionsValue, const std::string& path) {
        if (actionsValue == nullptr) {
            return true;
        }
        const List* actions = actionsValue->list();
        // Checked before the list's shape, so actions on a view that is not a control fail even
        // when well formed.
        if (!type.isControl) {
            return failed(path + "actions", "only controls send actions");
        }
        if (actions == nullptr) {
            return failed(path + "actions", "expects a list of actions");
        }
        // isControl vouches for the cast: only control types are let past the check above.
        auto& control = static_cast<UIControl&>(view);
        for (std::size_t index = 0; index < actions->size(); ++index) {
            const std::string actionPath = path + "actions[" + std::to_string(index) + "]";
            const Map* action = (*actions)[index].map();
            if (action == nullptr) {
                return failed(actionPath, "expects an object with an event and a selector");
            }
            // Unknown keys are refused here, just as in view descriptions.
            for (const auto& [key, value] : *action) {
                if (key != "event" && key != "selector") {
                    return failed(actionPath + "." + key, "not a field of an action");
                }
            }
            const Value& eventValue = action->get("event");
            const Value& selectorValue = action->get("selector");
            // A null value is reported the same way as a missing key.
            if (eventValue.isNull()) {
                return failed(actionPath + ".event", "missing");
            }
            const auto event = eventValue.text() ? eventNamed(*eventValue.text()) : std::nullopt;
            if (!event) {
                return failed(actionPath + ".event", "expects touchDown, touchUpInside, touchUpOutside, touchCancel or valueChanged");
            }
            if (selectorValue.isNull()) {
                return failed(actionPath + ".selector", "missing");
            }
            const std::string* selector = selectorValue.text();
            if (selector == nullptr) {
                return failed(actionPath + ".selector", "expects a selector");
            }
            // Checked at load time, so a misspelt selector fails when the layout is built, not on
            // the first tap.
            if (!owner_.respondsToAction(*selector)) {
                return failed(actionPath + ".selector",
                              std::string(owner_.className()) + " has no action \"" + *selector + "\"");
            }
            // The controller itself is the target, held weakly, so the control does not keep it
            // alive.
            control.addTarget(std::weak_ptr<ActionTarget>(owner_.weak_from_this().lock()), *selector, *event);
        }
        return true;
    }

    // failed returns false for the bool steps, and fail wraps it to return null for buildView.
    bool failed(const std::string& field, const std::string& reason) {
        systemLog("Layout file \"" + file_ + "\", field \"" + field + "\": " + reason);
        return false;
    }

    std::shared_ptr<UIView> fail(const std::string& field, const std::string& reason) {
        failed(field, reason);
        return nullptr;
    }

    std::string file_;
    UIViewController& owner_;
};

}  // namespace

std::shared_ptr<UIView> loadLayout(std::string_view name, UIViewController& owner) {
    // Used only in messages until the file is found; later messages name the bundle path.
    const std::string fileName = "layouts/" + std::string(name) + ".json";
    if (!isPlainName(name)) {
        logFileProblem(fileName, "is not a plain layout name");
        return nullptr;
    }
    const auto path = Bundle::main().pathForResource("layouts/" + std::string(name), "json");
    if (!path) {
        logFileProblem(fileName, "is missing from the bundle");
        return nullptr;
    }
    std::string problem;
    // A file above kLargestLayoutFile is refused unparsed, and problem receives the reader's
    // reason for a failure.
    const auto bytes = readFile(*path, kLargestLayoutFile, &problem);
    if (!bytes) {
        logFileProblem(*path, "cannot be read (" + problem + ")");
        return nullptr;
    }
    // Views the bytes as characters without copying them.
    const auto json = parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!json) {
        logFileProblem(*path, "is not valid JSON");
        return nullptr;
    }
    const Map* top = json->map();
    if (top == nullptr) {
        logFileProblem(*path, "does not hold an object");
        return nullptr;
    }
    // The builder gets the full path, so every field message names the actual file.
    return LayoutBuilder(*path, owner).build(*top);
}

}  // namespace platform
