/*
 * Hands a server-given product link to the system only when it is a web address.
 */
#include "makeover/ProductLink.h"

#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIApplication.h"

namespace velorin {

bool openProductLink(const std::string& purhaseURL) {
    if (!purhaseURL.starts_with("http://") && !purhaseURL.starts_with("https://")) {
        platform::systemLog("the product link is no web address: \"" + purhaseURL + "\"");
        return false;
    }
    return platform::UIApplication::sharedApplication().openURL(purhaseURL);
}

}  // namespace velorin
