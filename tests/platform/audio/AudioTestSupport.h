#pragma once

// Header-only, so that the audio tests and the sound player's tests share it.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace audiotest {

// Sets an environment variable for the life of the object, then puts the earlier value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* earlier = std::getenv(name)) {
            earlier_ = earlier;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (earlier_) {
            ::setenv(name_, earlier_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> earlier_;
};

inline std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The samples of a file of raw native-endian signed 16-bit samples, as SDL's disk driver writes.
inline std::vector<std::int16_t> rawSamples(const std::string& path) {
    const std::vector<char> bytes = fileBytes(path);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) {
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    }
    return samples;
}

// The samples from the first one that is not silent. An output device may play a moment of
// silence while it starts, before the first sample of the sound.
inline std::vector<std::int16_t> audible(const std::vector<std::int16_t>& samples) {
    std::size_t first = 0;
    while (first < samples.size() && samples[first] == 0) {
        ++first;
    }
    return {samples.begin() + static_cast<long>(first), samples.end()};
}

inline void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

inline std::uint32_t littleEndianAt(const std::vector<char>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// A canonical 16-bit PCM WAV file.
inline void writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate, int channels) {
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    putLittleEndian(out, 36 + dataSize, 4);
    out += "WAVEfmt ";
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, static_cast<std::uint32_t>(channels), 2);
    putLittleEndian(out, static_cast<std::uint32_t>(rate), 4);
    putLittleEndian(out, static_cast<std::uint32_t>(rate * channels * 2), 4);
    putLittleEndian(out, static_cast<std::uint32_t>(channels * 2), 2);
    putLittleEndian(out, 16, 2);
    out += "data";
    putLittleEndian(out, dataSize, 4);
    for (const std::int16_t sample : samples) {
        putLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
    }
    std::ofstream(path, std::ios::binary) << out;
}

// The samples of the "data" chunk of a 16-bit PCM WAV file.
inline std::vector<std::int16_t> wavSamples(const std::string& path) {
    const std::vector<char> bytes = fileBytes(path);
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4);
        const std::uint32_t size = littleEndianAt(bytes, at + 4, 4);
        if (id == "data") {
            std::vector<std::int16_t> samples;
            for (std::size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < bytes.size(); i += 2) {
                samples.push_back(static_cast<std::int16_t>(littleEndianAt(bytes, i, 2)));
            }
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// Waits in real time, checking the condition often, until it holds or the limit passes.
inline bool waitUntil(const std::function<bool()>& condition, double seconds = 10.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Whether some file descriptor of this process refers to the file: SDL's disk driver keeps its
// output file open exactly as long as the audio device is open.
inline bool isOpenInThisProcess(const std::string& path) {
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, error);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError) == wanted) {
            return true;
        }
    }
    return false;
}

}  // namespace audiotest
