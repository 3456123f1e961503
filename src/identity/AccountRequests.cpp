/*
 * Builds the account server's two GET exchanges, registration and login, each set with its tag and
 * the shared timeout and returned unstarted, for the caller to give a delegate and start.
 */
#include "identity/AccountRequests.h"

#include <utility>
#include <vector>

#include "platform/net/FormEncoding.h"

namespace velorin {

std::shared_ptr<platform::HttpRequest> makeRegistrationRequest(const std::string& address,
                                                               const std::optional<std::string>& name,
                                                               const std::optional<std::string>& phone,
                                                               const std::optional<std::string>& passwd,
                                                               const std::optional<std::string>& hw,
                                                               const std::optional<std::string>& sw) {
    // Pointers to the parameters fix the field order; they are valid only during this call.
    const std::vector<std::pair<const char*, const std::optional<std::string>*>> fields{
        {"name", &name}, {"phone", &phone}, {"passwd", &passwd}, {"hw", &hw}, {"sw", &sw}};
    std::string query;
    for (const auto& [key, value] : fields) {
        // A field that is present is sent even when its text is empty, as "phone="; an absent one
        // leaves no key. Example: only name "ann" and hw "x1" give "?name=ann&hw=x1"; with none
        // the address ends in a bare "?".
        if (*value) {
            query += (query.empty() ? "" : "&") + std::string(key) + "=" + platform::percentEncode(**value);
        }
    }
    const auto request = platform::HttpRequest::requestWithURL(address + "?" + query);
    request->setTimeOutSeconds(kAccountTimeOutSeconds);
    request->setTag(kRegistrationTag);
    return request;
}

std::shared_ptr<platform::HttpRequest> makeLoginRequest(const std::string& address, const std::string& id) {
    const auto request = platform::HttpRequest::requestWithURL(address + "?id=" + platform::percentEncode(id));
    request->setTimeOutSeconds(kAccountTimeOutSeconds);
    request->setTag(kLoginTag);
    request->setUseCookiePersistence(true);
    return request;
}

}  // namespace velorin
