/*
 * Builds the brow settings of a try-on from the configuration entry chosen by the gender index.
 * After the first start, it overlays the remembered colour, density and size from user defaults.
 * On the first start, it instead marks the start and stores the configured list so later runs can
 * read it back.
 */
#include "makeover/BrowAdjustKeys.h"

#include <array>

namespace velorin {

namespace {

// These keys are taken from the remembered choices as a group, all or none.
constexpr std::array kRememberedKeys{"color", "density", "browSize"};

const platform::Value& entryForGender(const platform::Value& list, std::int64_t womanManFlag) {
    // A negative flag indexes nothing and yields the shared null value instead, so a flag of -1
    // gives no entry at all.
    return womanManFlag < 0 ? platform::nullValue() : list[static_cast<std::size_t>(womanManFlag)];
}

void takeRememberedChoices(platform::Map& keys, const platform::Value& remembered) {
    const platform::Map* choices = remembered.map();
    if (choices == nullptr) {
        return;
    }
    // Every key is checked before any is copied, so a partial set such as only "color" and
    // "density" leaves all three configured values in place.
    for (const char* key : kRememberedKeys) {
        if (!choices->contains(key)) {
            return;
        }
    }
    for (const char* key : kRememberedKeys) {
        keys.set(key, choices->get(key));
    }
}

}  // namespace

platform::SharedMap makeBrowAdjustKeys(const ParameterTable& table, std::int64_t womanManFlag,
                                       platform::UserDefaults& defaults) {
    const platform::Value& configured = table.get("adjustKeyDic");
    const platform::Map* entry = entryForGender(configured, womanManFlag).map();
    platform::SharedMap keys = platform::makeSharedMap(entry != nullptr ? *entry : platform::Map());

    // The flag is set on every run after the first, so those runs read the list that the first run
    // stored.
    if (defaults.boolForKey("firstStart")) {
        takeRememberedChoices(*keys, entryForGender(defaults.objectForKey("allMakeUpInfo"), womanManFlag));
    } else {
        defaults.setBool("firstStart", true);
        if (configured.list() != nullptr) {
            defaults.setObject("allMakeUpInfo", configured);
        }
    }
    return keys;
}

}  // namespace velorin
