#include "app/StoreVersion.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIApplication.h"
#include "platform/web/WebAddress.h"

namespace velorin {
namespace {

std::vector<std::string_view> componentsOf(std::string_view version) {
    std::vector<std::string_view> components;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = version.find('.', start);
        components.push_back(version.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) {
            return components;
        }
        start = dot + 1;
    }
}

// The number of the component's leading decimal digits, held at the largest value a component can
// take, so that a very long run of digits still compares as very large.
std::int64_t numberOf(std::string_view component) {
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    std::int64_t number = 0;
    for (const char character : component) {
        if (character < '0' || character > '9') {
            break;
        }
        const int digit = character - '0';
        number = number > (kLargest - digit) / 10 ? kLargest : number * 10 + digit;
    }
    return number;
}

}  // namespace

bool isStoreVersionNewer(std::string_view storeVersion, std::string_view appVersion) {
    const std::vector<std::string_view> store = componentsOf(storeVersion);
    const std::vector<std::string_view> local = componentsOf(appVersion);
    const std::size_t count = std::max(store.size(), local.size());
    for (std::size_t index = 0; index < count; ++index) {
        const std::int64_t s = index < store.size() ? numberOf(store[index]) : 0;
        const std::int64_t l = index < local.size() ? numberOf(local[index]) : 0;
        if (s != l) {
            return l < s;
        }
    }
    return false;
}

bool openStorePage(const std::string& address) {
    const std::optional<platform::WebAddress> parsed = platform::WebAddress::parse(address);
    const bool isWebPage = parsed && (parsed->scheme == "http" || parsed->scheme == "https") &&
                           parsed->authority && !parsed->authority->empty();
    if (!isWebPage) {
        // Only the scheme is written: the rest of the address comes from the store's answer.
        platform::systemLog("The store page is not opened: it is no http or https address with a host (scheme \"" +
                            (parsed ? parsed->scheme : std::string()) + "\")");
        return false;
    }
    return platform::UIApplication::sharedApplication().openURL(address);
}

}  // namespace velorin
