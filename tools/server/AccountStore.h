#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace refserver {

// The installations the account route has issued ids to, and the log files the log route has
// stored, in one SQLite database (write-ahead log, one connection that every request shares in
// turn, prepared statements only). The file is the user's alone (0600), as are SQLite's companions.
class AccountStore {
public:
    static constexpr std::size_t idLength = 16;

    // Nothing, with the reason in `error`, when the database cannot be opened or set up.
    static std::unique_ptr<AccountStore> open(const std::filesystem::path& file, std::string& error);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // A new id of 16 upper-case letters and digits, stored with the model and system version;
    // nothing when it cannot be stored.
    std::optional<std::string> registerInstallation(std::string_view model, std::string_view systemVersion);
    // Whether the id was issued here; a known id's login is recorded.
    bool logIn(std::string_view id);
    // Records one stored log file (a later copy of the same name for the same user replaces it).
    bool indexLogFile(std::string_view userId, std::string_view name, std::size_t size);
    // How many log files are indexed for the user.
    std::size_t logFileCount(std::string_view userId);

private:
    struct Statements;
    AccountStore(sqlite3* database, std::unique_ptr<Statements> statements);

    std::mutex mutex_;
    sqlite3* database_;
    std::unique_ptr<Statements> statements_;
};

}  // namespace refserver
