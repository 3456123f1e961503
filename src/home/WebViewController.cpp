#include "home/WebViewController.h"

#include <memory>

#include "platform/storage/Bundle.h"
#include "platform/ui/UILabel.h"

namespace velorin {

void WebViewController::viewWillAppear(bool /*animated*/) {}

void WebViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(platform::UIColor::white());
    auto name = std::make_shared<platform::UILabel>(view()->bounds());
    name->setText(platform::Bundle::main().objectForInfoDictionaryKey("CFBundleName"));
    name->setFont(platform::UIFont::boldSystemFontOfSize(28));
    name->setTextAlignment(platform::NSTextAlignment::Center);
    view()->addSubview(name);
}

}  // namespace velorin
