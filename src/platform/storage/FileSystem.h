#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/Value.h"

namespace platform {

// Small file operations that report failure as a value and never throw.
bool fileExists(const std::string& path);
bool isDirectory(const std::string& path);
// Creates the folder with its intermediate folders. On failure, fills the error text when asked.
bool createDirectories(const std::string& path, std::string* error = nullptr);
// Reads a regular file of at most `limit` bytes; anything else (a device such as /dev/zero, a
// FIFO, a folder, a larger file) yields nothing, with the reason in `problem` when asked.
inline constexpr std::size_t kDefaultReadLimit = 64u << 20;
std::optional<Bytes> readFile(const std::string& path, std::size_t limit = kDefaultReadLimit,
                              std::string* problem = nullptr);
// Writes to a temporary file beside the path, then renames it into place.
bool writeFileAtomically(const std::string& path, const Bytes& bytes);
bool writeFileAtomically(const std::string& path, std::string_view text);
enum class NewFileOutcome { Written, Exists, Failed };
// Like writeFileAtomically, but never replaces a file: when the path is taken, nothing changes and
// the answer is Exists. A reader finds the whole file or none. On failure, fills the error text
// (the system's reason) when asked.
NewFileOutcome writeNewFileAtomically(const std::string& path, const Bytes& bytes, std::string* error = nullptr);
// Opens an existing file, writes at its end and closes it.
bool appendToFile(const std::string& path, std::string_view bytes);
// The same, telling a missing file apart from a failed write, so a caller that creates the file
// otherwise needs no lookup of its own first.
enum class AppendOutcome { Appended, NoSuchFile, Failed };
AppendOutcome appendToExistingFile(const std::string& path, std::string_view bytes);
bool removeItem(const std::string& path);
// Entry names of a folder in the order the file system gives them; nothing when it cannot be listed.
std::optional<std::vector<std::string>> listDirectory(const std::string& path);
// The names of a folder's sub-folders, those that are no symbolic link, in the same order.
std::optional<std::vector<std::string>> listRealSubfolders(const std::string& path);
std::string joinPath(const std::string& folder, const std::string& name);
// Whether a relative name ("img/a.png") stays inside the folder it is joined to: not empty, not
// absolute and without a ".." part. Links inside the folder are not looked at.
bool staysInsideFolder(std::string_view relativeName);

}  // namespace platform
