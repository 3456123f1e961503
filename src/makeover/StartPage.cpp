/*
 * Builds each start page as a new ViewController under a shared pointer.
 */
#include "makeover/StartPage.h"

#include "makeover/ViewController.h"

namespace velorin {

std::shared_ptr<platform::UIViewController> makeStartPage() { return std::make_shared<ViewController>(); }

}  // namespace velorin
