#include "makeover/StartPage.h"

#include "home/WebViewController.h"

namespace velorin {

// The start page is not built yet; the home screen, where every makeover starts, stands in for it.
std::shared_ptr<platform::UIViewController> makeStartPage() { return std::make_shared<WebViewController>(); }

}  // namespace velorin
