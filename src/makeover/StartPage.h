#pragma once

#include <memory>

#include "platform/ui/UIViewController.h"

namespace velorin {

// A new start page, where a new makeover begins with the choice of woman or man.
std::shared_ptr<platform::UIViewController> makeStartPage();

}  // namespace velorin
