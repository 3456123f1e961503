#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace refserver {

// The folder of stored pictures: uploaded photos, results and brow-line images. Files are named by
// the server (64 hex digits and an extension), never by a client, and served under "/files/".
class ResultStore {
public:
    static constexpr std::string_view urlPrefix = "/files/";

    // Creates the folder when it is missing; absent when it cannot.
    static std::optional<ResultStore> open(const std::filesystem::path& folder);

    static bool isStoredName(std::string_view name);

    // Writes the file whole or not at all, so a reader never sees half a picture. False on failure.
    bool save(std::string_view name, std::string_view bytes) const;

    std::optional<std::string> read(std::string_view name) const;

    // Whether a file of that name is stored, whole.
    bool contains(std::string_view name) const;

private:
    explicit ResultStore(std::filesystem::path folder);

    std::filesystem::path folder_;
};

}  // namespace refserver
