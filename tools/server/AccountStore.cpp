/*
 * Keeps issued installation ids and the log-file index in one SQLite database. open creates the
 * file with owner-only permissions, opens it in serialized mode, applies the schema and prepares
 * every statement up front, failing as a whole if any step fails. Each public method takes mutex_,
 * binds its values through a short-lived Run on one of the prepared Statements, and steps once.
 * Run's destructor resets the statement, so the same prepared statement can be used by the next
 * call.
 */
#include "server/AccountStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <chrono>
#include <vector>

namespace refserver {

namespace {

constexpr const char* schema = R"(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS installations (
    id TEXT PRIMARY KEY,
    model TEXT NOT NULL,
    system_version TEXT NOT NULL,
    registered REAL NOT NULL,
    last_login REAL
);
CREATE TABLE IF NOT EXISTS log_files (
    user_id TEXT NOT NULL,
    name TEXT NOT NULL,
    size INTEGER NOT NULL,
    received REAL NOT NULL,
    PRIMARY KEY (user_id, name)
);
)";

constexpr int busyTimeoutMilliseconds = 5000;
constexpr int registrationAttempts = 8;

// Times are stored as fractional seconds since the epoch, matching the REAL columns.
double secondsNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Builds the id by rejection sampling over 36 symbols. 256 % 36 is 4, so only bytes below 252 are
// used, each symbol then standing for exactly 7 byte values. The outer loop fetches another 32
// random bytes whenever too many were rejected to reach 16 characters.
std::optional<std::string> newId() {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr unsigned alphabetSize = sizeof alphabet - 1;
    std::string id;
    while (id.size() < AccountStore::idLength) {
        unsigned char bytes[32];
        // RAND_bytes reports success only with 1; any other result means no random id can be made,
        // and registration fails.
        if (RAND_bytes(bytes, sizeof bytes) != 1) {
            return std::nullopt;
        }
        for (const unsigned char byte : bytes) {
            // Bytes past the last whole multiple of the alphabet would favour its first letters.
            if (byte < 256 - 256 % alphabetSize && id.size() < AccountStore::idLength) {
                id += alphabet[byte % alphabetSize];
            }
        }
    }
    return id;
}

// Created before SQLite opens it, so that the database never exists readable by others; SQLite
// gives its write-ahead log and shared-memory files the database file's mode.
bool createPrivately(const std::filesystem::path& file) {
    // O_CREAT without O_TRUNC leaves an existing database intact. The 0600 mode given to open
    // applies only to a new file, so fchmod also narrows a file that already existed.
    const int descriptor = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    const bool narrowed = ::fchmod(descriptor, 0600) == 0;
    // Both the close and the mode change have to succeed; open is not attempted on a file whose
    // mode could not be narrowed.
    return ::close(descriptor) == 0 && narrowed;
}

class Statement {
public:
    // When preparing fails, SQLite leaves statement_ null, which ready reports. Finalizing a null
    // statement in the destructor does nothing.
    Statement(sqlite3* database, const char* sql) { sqlite3_prepare_v2(database, sql, -1, &statement_, nullptr); }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ready() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Binds texts and numbers in order, runs the statement once, and leaves it ready for the next use.
class Run {
public:
    explicit Run(const Statement& statement) : statement_(statement.get()) {}
    // Most Runs are temporaries, so this reset happens at the end of the full expression, after
    // step has returned its result.
    ~Run() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Run& text(std::string_view value) {
        // index_ is incremented before binding because SQLite numbers parameters from 1.
        // SQLITE_TRANSIENT makes SQLite copy the text, so the viewed string need not outlive the
        // Run.
        sqlite3_bind_text(statement_, ++index_, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Run& number(double value) {
        sqlite3_bind_double(statement_, ++index_, value);
        return *this;
    }
    Run& integer(std::int64_t value) {
        sqlite3_bind_int64(statement_, ++index_, value);
        return *this;
    }
    int step() { return sqlite3_step(statement_); }
    std::int64_t column(int index) const { return sqlite3_column_int64(statement_, index); }

private:
    sqlite3_stmt* statement_;
    int index_ = 0;
};

}  // namespace

// Statement texts are prepared once per connection. Their ? order is the order in which callers
// must chain text, number and integer.
struct AccountStore::Statements {
    explicit Statements(sqlite3* database)
        : insertInstallation(database,
                             "INSERT INTO installations (id, model, system_version, registered) VALUES (?, ?, ?, ?)"),
          recordLogin(database, "UPDATE installations SET last_login = ? WHERE id = ?"),
          indexLogFile(database,
                       "INSERT OR REPLACE INTO log_files (user_id, name, size, received) VALUES (?, ?, ?, ?)"),
          countLogFiles(database, "SELECT COUNT(*) FROM log_files WHERE user_id = ?") {}

    bool ready() const {
        return insertInstallation.ready() && recordLogin.ready() && indexLogFile.ready() && countLogFiles.ready();
    }

    Statement insertInstallation;
    Statement recordLogin;
    Statement indexLogFile;
    Statement countLogFiles;
};

AccountStore::AccountStore(sqlite3* database, std::unique_ptr<Statements> statements)
    : database_(database), statements_(std::move(statements)) {}

AccountStore::~AccountStore() {
    // Statements are finalized before the connection is closed, because sqlite3_close refuses to
    // close while prepared statements remain.
    statements_.reset();
    sqlite3_close(database_);
}

std::unique_ptr<AccountStore> AccountStore::open(const std::filesystem::path& file, std::string& error) {
    // sqlite3_open_v2 below is not given SQLITE_OPEN_CREATE, so it relies on the file this call
    // creates.
    if (!createPrivately(file)) {
        error = "cannot create the account database " + file.string();
        return nullptr;
    }
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        // A failed open can still return a handle that carries the error message, so the message
        // is read from it before it is closed.
        error = "cannot open the account database " + file.string() + ": " + sqlite3_errmsg(database);
        sqlite3_close(database);
        return nullptr;
    }
    // With busy_timeout set, a locked database is waited on for up to 5 seconds before a statement
    // fails with SQLITE_BUSY.
    sqlite3_busy_timeout(database, busyTimeoutMilliseconds);
    char* message = nullptr;
    if (sqlite3_exec(database, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = "cannot set up the account database: " + std::string(message != nullptr ? message : "");
        sqlite3_free(message);
        sqlite3_close(database);
        return nullptr;
    }
    auto statements = std::make_unique<Statements>(database);
    if (!statements->ready()) {
        error = "cannot prepare the account statements: " + std::string(sqlite3_errmsg(database));
        statements.reset();
        sqlite3_close(database);
        return nullptr;
    }
    return std::unique_ptr<AccountStore>(new AccountStore(database, std::move(statements)));
}

std::optional<std::string> AccountStore::registerInstallation(std::string_view model, std::string_view systemVersion) {
    const std::lock_guard lock(mutex_);
    // A constraint failure here means the random id already exists under the primary key, so a
    // fresh id is tried, up to 8 times. Any other failure ends registration at once.
    for (int attempt = 0; attempt < registrationAttempts; ++attempt) {
        const std::optional<std::string> id = newId();
        if (!id) {
            return std::nullopt;
        }
        const int result =
            Run(statements_->insertInstallation).text(*id).text(model).text(systemVersion).number(secondsNow()).step();
        if (result == SQLITE_DONE) {
            return id;
        }
        if (result != SQLITE_CONSTRAINT) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool AccountStore::logIn(std::string_view id) {
    const std::lock_guard lock(mutex_);
    // The UPDATE succeeds even for an unknown id, so the id counts as known only when exactly one
    // row changed. Holding mutex_ keeps sqlite3_changes tied to this statement.
    return Run(statements_->recordLogin).number(secondsNow()).text(id).step() == SQLITE_DONE &&
           sqlite3_changes(database_) == 1;
}

bool AccountStore::indexLogFile(std::string_view userId, std::string_view name, std::size_t size) {
    const std::lock_guard lock(mutex_);
    // Because (user_id, name) is the primary key, INSERT OR REPLACE overwrites an earlier row with
    // the same name instead of adding a second.
    return Run(statements_->indexLogFile)
               .text(userId)
               .text(name)
               .integer(static_cast<std::int64_t>(size))
               .number(secondsNow())
               .step() == SQLITE_DONE;
}

std::size_t AccountStore::logFileCount(std::string_view userId) {
    const std::lock_guard lock(mutex_);
    // The Run is named here so the counted row can be read before its destructor resets the
    // statement. A failed step is answered with 0.
    Run count(statements_->countLogFiles);
    count.text(userId);
    return count.step() == SQLITE_ROW ? static_cast<std::size_t>(count.column(0)) : 0;
}

}  // namespace refserver
