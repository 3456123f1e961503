#include "server/ResultStore.h"

#include "server/Sha256.h"

#include <fstream>
#include <sstream>

namespace refserver {

namespace {

constexpr std::size_t digestLength = 64;

}  // namespace

ResultStore::ResultStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<ResultStore> ResultStore::open(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        return std::nullopt;
    }
    return ResultStore(folder);
}

bool ResultStore::isStoredName(std::string_view name) {
    if (name.size() != digestLength + 4 || (!name.ends_with(".jpg") && !name.ends_with(".png"))) {
        return false;
    }
    return name.substr(0, digestLength).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool ResultStore::save(std::string_view name, std::string_view bytes) const {
    if (!isStoredName(name)) {
        return false;
    }
    const std::filesystem::path target = folder_ / name;
    const std::filesystem::path partial = folder_ / ("." + randomHex(8) + ".partial");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush()) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, target, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

bool ResultStore::contains(std::string_view name) const {
    std::error_code error;
    return isStoredName(name) && std::filesystem::is_regular_file(folder_ / name, error);
}

std::optional<std::string> ResultStore::read(std::string_view name) const {
    if (!isStoredName(name)) {
        return std::nullopt;
    }
    std::ifstream in(folder_ / name, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace refserver
