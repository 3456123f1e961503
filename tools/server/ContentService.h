#pragma once

#include <httplib.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace refserver {

// The content peer of the app: GET "/content/<name>" answers the file of that relative name in the
// bundle folder ("cache.manifest" and every file it lists). A name that is absolute, has a ".."
// part, carries a query or leads outside the folder through a link is refused with 400; a missing
// file is 404, one larger than the limit 403.
class ContentService {
public:
    static constexpr const char* pathPrefix = "/content/";

    // Nothing, with the reason in `error`, when the folder does not exist.
    static std::unique_ptr<ContentService> open(const std::filesystem::path& folder, std::size_t maxFileBytes,
                                                std::string& error);

    void route(httplib::Server& server);

    // The file a relative name names inside the folder; nothing when it would lead outside.
    std::optional<std::filesystem::path> fileNamed(std::string_view name) const;

private:
    ContentService(std::filesystem::path root, std::size_t maxFileBytes);
    void serve(const httplib::Request& request, httplib::Response& response) const;

    const std::filesystem::path root_;
    const std::size_t maxFileBytes_;
};

}  // namespace refserver
