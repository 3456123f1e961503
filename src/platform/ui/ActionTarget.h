#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "platform/ui/NSObject.h"

namespace platform {

class UIEvent;

// An object that controls and gesture recognizers send actions to. An action is named by its
// selector text ("nextBtnPressed:", colon included): that text is what layout files name and what
// the action log writes, so a target looks its member function up by it (see ActionTable).
class ActionTarget {
public:
    virtual ~ActionTarget() = default;

    // Runs the action named `selector`; `sender` is the control or gesture recognizer that sends it
    // and `event` the touch event behind it, when there is one. Answers whether the target knows
    // the action.
    virtual bool performAction(std::string_view selector, NSObject& sender, const UIEvent* event) = 0;
};

// A target's one table from selector text to member function. A member function may take nothing,
// the sender as NSObject&, or the sender as its own class (UIButton&, UIPinchGestureRecognizer&…);
// a sender of another class is not delivered.
//
//   bool performAction(std::string_view selector, NSObject& sender, const UIEvent* event) override {
//       static const ActionTable<ResultViewController> actions{
//           {"pinchView:", &ResultViewController::pinchView},
//           {"navHomeBtnPressed:", &ResultViewController::navHomeBtnPressed}};
//       return actions.perform(*this, selector, sender, event);
//   }
template <class Owner>
class ActionTable {
public:
    // Answers whether the action reached the member function.
    using Handler = std::function<bool(Owner&, NSObject& sender, const UIEvent* event)>;

    struct Entry {
        std::string_view selector;
        Handler handler;

        Entry(std::string_view selector, void (Owner::*member)())
            : selector(selector), handler([member](Owner& owner, NSObject&, const UIEvent*) {
                  (owner.*member)();
                  return true;
              }) {}

        template <class Sender>
        Entry(std::string_view selector, void (Owner::*member)(Sender&))
            : selector(selector), handler([member](Owner& owner, NSObject& sender, const UIEvent*) {
                  auto* typed = dynamic_cast<Sender*>(&sender);
                  if (typed == nullptr) {
                      return false;
                  }
                  (owner.*member)(*typed);
                  return true;
              }) {}

        Entry(std::string_view selector, Handler handler) : selector(selector), handler(std::move(handler)) {}
    };

    ActionTable(std::initializer_list<Entry> entries) {
        for (const Entry& entry : entries) {
            handlers_.emplace(std::string(entry.selector), entry.handler);
        }
    }

    bool contains(std::string_view selector) const { return handlers_.find(selector) != handlers_.end(); }

    bool perform(Owner& owner, std::string_view selector, NSObject& sender, const UIEvent* event) const {
        const auto found = handlers_.find(selector);
        return found != handlers_.end() && found->second(owner, sender, event);
    }

private:
    std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace platform
