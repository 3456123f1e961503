#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace refserver {

// The folder of stored pictures: uploaded photos, results and brow-line images. Files are named by
// the server (64 hex digits and an extension), never by a client, and served under "/files/".
//
// A face is personal data: the folder is the user's alone (0700) and so is every file (0600). The
// pictures share a disk budget: when a new one would pass it, the pictures used least recently
// (stored or read) go first, those left from an earlier run included.
class ResultStore {
public:
    static constexpr std::string_view urlPrefix = "/files/";
    static constexpr std::uint64_t kDefaultDiskBudget = 1ull << 30;

    // Creates the folder when it is missing and makes it the user's alone; absent when it cannot.
    static std::optional<ResultStore> open(const std::filesystem::path& folder,
                                           std::uint64_t diskBudget = kDefaultDiskBudget);

    static bool isStoredName(std::string_view name);

    // Writes the file whole or not at all, so a reader never sees half a picture. False on failure,
    // and for a picture larger than the whole budget.
    bool save(std::string_view name, std::string_view bytes) const;

    std::optional<std::string> read(std::string_view name) const;

    // Whether a file of that name is stored, whole.
    bool contains(std::string_view name) const;

    // The bytes the stored pictures take.
    std::uint64_t bytesStored() const;

private:
    class Index;
    ResultStore(std::filesystem::path folder, std::shared_ptr<Index> index);

    std::filesystem::path folder_;
    std::shared_ptr<Index> index_;
};

}  // namespace refserver
