#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/UIView.h"

namespace platform {

enum class OutletBinding { Bound, UnknownOutlet, WrongType };

// A screen's one table from the outlet names its layout file uses to its weak view members. An
// outlet takes only a view of its member's class (or a subclass).
//
//   OutletBinding bindOutlet(std::string_view name, const std::shared_ptr<UIView>& view) override {
//       static const OutletTable<StartViewController> outlets{
//           {"startBtn", &StartViewController::startBtn_},
//           {"titleLabel", &StartViewController::titleLabel_}};
//       return outlets.bind(*this, name, view);
//   }
template <class Owner>
class OutletTable {
public:
    using Binder = std::function<OutletBinding(Owner&, const std::shared_ptr<UIView>&)>;

    struct Entry {
        std::string_view name;
        Binder binder;

        template <class View>
        Entry(std::string_view name, std::weak_ptr<View> Owner::*member)
            : name(name), binder([member](Owner& owner, const std::shared_ptr<UIView>& view) {
                  auto typed = std::dynamic_pointer_cast<View>(view);
                  if (typed == nullptr) {
                      return OutletBinding::WrongType;
                  }
                  owner.*member = typed;
                  return OutletBinding::Bound;
              }) {}
    };

    OutletTable(std::initializer_list<Entry> entries) {
        for (const Entry& entry : entries) {
            binders_.emplace(std::string(entry.name), entry.binder);
        }
    }

    OutletBinding bind(Owner& owner, std::string_view name, const std::shared_ptr<UIView>& view) const {
        const auto found = binders_.find(name);
        return found == binders_.end() ? OutletBinding::UnknownOutlet : found->second(owner, view);
    }

private:
    std::map<std::string, Binder, std::less<>> binders_;
};

}  // namespace platform
