/*
 * Settings switches read as off when the list is missing, the index is past its end, or the
 * element holds no boolean.
 */
#include "app/AppDelegate.h"

namespace velorin {

bool SessionState::settingsSwitch(std::size_t index) const {
    if (!setup_main_section0_ || index >= setup_main_section0_->size()) {
        return false;
    }
    return (*setup_main_section0_)[index].boolValue().value_or(false);
}

}  // namespace velorin
