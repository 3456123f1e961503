#pragma once

#include <cstdint>

#include "config/ParameterTable.h"
#include "platform/storage/UserDefaults.h"
#include "platform/values/Value.h"

namespace velorin {

// The brow settings of the current try-on ("templateID", "color", "density", "browSize" and whatever
// else the configuration's entry carries), made afresh each time the upload screen opens:
//
// - a copy of the entry [womanManFlag] of the configuration's "adjustKeyDic" list (an empty map when
//   the table has no such entry);
// - when the user default "firstStart" is set: "color", "density" and "browSize" of the entry
//   [womanManFlag] of the user default "allMakeUpInfo" replace the configured ones, only when all
//   three are there;
// - otherwise "firstStart" is set and the configuration's whole "adjustKeyDic" list is stored as
//   "allMakeUpInfo" (nothing is stored when the table has no such list).
platform::SharedMap makeBrowAdjustKeys(const ParameterTable& table, std::int64_t womanManFlag,
                                       platform::UserDefaults& defaults);

}  // namespace velorin
