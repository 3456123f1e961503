// A mutation loop over the readers of what comes from outside: property lists (user defaults, the
// configuration, every .plist), JSON answers of the makeover server and the headers of pictures.
// libFuzzer cannot build our value type with the compilers here, so this loop stands in for it: it
// mutates a corpus at random, keeps the mutants whose outcome differs from every earlier one, and runs
// under AddressSanitizer and UBSan (run_fuzzer.sh builds it so). An input that crashes, aborts or
// runs longer than ten seconds is written to the output folder before the process ends.
//
//   answer-readers-fuzzer SECONDS CORPUS_DIR OUTPUT_DIR [RANDOM_SEED]
// The first byte of an input picks the reader, the rest is what it reads.

#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "makeover/MakeUpAnswer.h"
#include "makeover/UploadAnswer.h"
#include "platform/image/ImageDimensions.h"
#include "platform/values/Json.h"
#include "platform/values/PropertyList.h"

namespace {

using Input = std::vector<std::uint8_t>;

// Cap on an input's length, the selector byte included: corpus files longer than this are skipped
// when read, and every mutant is cut back to it after its steps.
constexpr std::size_t kLongestInput = 64 * 1024;
// Pool size at which growth stops; after that a new outcome overwrites a random entry that did not
// come from the corpus.
constexpr std::size_t kLargestPool = 4096;
// Number of consecutive one-second checks with no new run started after which the watchdog reports
// a timeout.
constexpr int kSlowInputSeconds = 10;
// Once the fingerprint set holds this many entries, no fingerprint counts as new any more, so the
// pool stops changing and the set stops growing.
constexpr std::size_t kLargestFingerprintSet = 1u << 20;

// What a crash handler writes out: set before each run, read only after a crash.
std::string findingFolder;
// Points at the input being read. It is null before the first run and after the loop, and
// writeFinding then writes nothing.
const Input* current = nullptr;
// Counts runs begun, not finished. The watchdog compares it across seconds, so it is bumped before
// runOne is called.
std::atomic<std::uint64_t> runsStarted{0};

// Writes the current input's bytes to "<folder>/<kind>-<pid>", so a crash and a timeout get
// different names and separate processes do not share a file. The note on stderr follows only when
// the file opened.
void writeFinding(const char* kind) {
    if (current == nullptr) {
        return;
    }
    const std::string path = findingFolder + "/" + kind + "-" + std::to_string(::getpid());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const auto written = ::write(fd, current->data(), current->size());
        ::close(fd);
        const std::string note = "finding written to " + path + "\n";
        [[maybe_unused]] const auto noted = ::write(STDERR_FILENO, note.data(), note.size());
    }
}

// Given to __sanitizer_set_death_callback, so it runs when a sanitizer ends the process after a
// report.
void onSanitizerDeath() { writeFinding("crash"); }

void onFatalSignal(int signal) {
    writeFinding("crash");
    // Restoring the default action and raising the same signal again lets the process still end by
    // that signal once the input is saved.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A fingerprint of what the reader made of an input: which reader, whether it accepted it, and the
// shape of what it read (the kinds of the first values, depth first). A mutant that gives a
// fingerprint not seen before reached something new and is kept to mutate further; this stands in
// for libFuzzer's coverage.
std::uint64_t mix(std::uint64_t hash, std::uint64_t value) { return (hash ^ value) * 0x100000001b3ull; }

// Folds the value's kind into hash and, for containers, a capped size, then recurses into the
// elements in order. budget is shared by the whole walk, so at most 64 values count; calls beyond
// that return hash unchanged, which keeps a huge document cheap to fingerprint.
std::uint64_t shapeOf(const platform::Value& value, std::uint64_t hash, int& budget) {
    if (budget-- <= 0) {
        return hash;
    }
    hash = mix(hash, static_cast<std::uint64_t>(value.kind()));
    if (const auto* list = value.list()) {
        // Sizes above 4 all fold as 4, so lists of 5 and of 500 elements fingerprint alike when
        // their first elements match.
        hash = mix(hash, std::min<std::size_t>(list->size(), 4));
        for (const auto& element : *list) {
            hash = shapeOf(element, hash, budget);
        }
    } else if (const auto* map = value.map()) {
        // The +16 keeps a map's size apart from a list's: an empty map folds 16, an empty list 0.
        hash = mix(hash, std::min<std::size_t>(map->size(), 4) + 16);
        for (const auto& [key, element] : *map) {
            // Each element is preceded by its key's length bucket: lengths 0 to 8 fold as
            // themselves, anything longer as 9.
            hash = shapeOf(element, mix(hash, key.size() > 8 ? 9 : key.size()), budget);
        }
    }
    return hash;
}

// Starts from the FNV-1a offset basis; mix multiplies by the FNV-1a 64-bit prime.
std::uint64_t shapeOf(const std::optional<platform::Value>& value) {
    int budget = 64;
    // A rejected input, with no value, fingerprints as 1 whatever its bytes.
    return value ? shapeOf(*value, 0xcbf29ce484222325ull, budget) : 1;
}

// Reads bytes as a property list; when that succeeds, writes the value as XML and reads the XML
// again.
std::uint64_t readPropertyList(const platform::Bytes& bytes) {
    const auto value = platform::parsePropertyList(bytes);
    if (value) {
        // What was read must also write back and read again.
        if (const auto xml = platform::toXmlPropertyList(*value)) {
            (void)platform::parsePropertyList(platform::Bytes(xml->begin(), xml->end()));
        }
    }
    // Only the first read shapes the fingerprint; the round trip's result is dropped and counts
    // only through what happens while it runs.
    return shapeOf(value);
}

// Runs the reader picked by the selector byte on the rest of the input and returns the outcome's
// fingerprint. Each case folds its own number first, so equal shapes from different readers still
// differ. An empty input returns 0 without reading.
std::uint64_t runOne(const Input& input) {
    if (input.empty()) {
        return 0;
    }
    const std::uint8_t reader = input[0];
    const platform::Bytes bytes(input.begin() + 1, input.end());
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Example: a selector of 0x10 is 16 % 5 = 1, the upload answer with 1 as third argument; 0x01
    // picks the same reader with 0; 0x09 is 9 % 5 = 4, the picture header.
    switch (reader % 5) {
        case 0: return mix(0, readPropertyList(bytes));
        case 1: {
            // Both answer readers get 200 as first argument, so only the text varies. The
            // fingerprint folds the verdict, the number of recommended template ids and the shape
            // of the fields.
            const auto answer = velorin::readUploadAnswer(200, text, reader & 0x10 ? 1 : 0);
            return mix(mix(mix(1, static_cast<std::uint64_t>(answer.verdict)), answer.recommendedTemplateIds.size()),
                       shapeOf(platform::Value(answer.fields)));
        }
        case 2: {
            const auto answer = velorin::readMakeUpAnswer(200, text);
            return mix(mix(2, static_cast<std::uint64_t>(answer.verdict)), shapeOf(platform::Value(answer.fields)));
        }
        // A rejected text gives mix(3, 1), since shapeOf maps no value to 1.
        case 3: return mix(3, shapeOf(platform::parseJson(text)));
        default: {
            const auto size = platform::declaredImageSize(bytes);
            // Folds the first data byte, then 0 when no size was read, 1 when the size is within
            // platform::kMaxImagePixels and 2 when it is larger.
            return mix(mix(4, bytes.empty() ? 0 : bytes[0]), size ? 1 + (size->pixels() > platform::kMaxImagePixels) : 0);
        }
    }
}

// Fragments that case 7 of mutateOnce splices in whole, so a mutant gets tags, keys and numbers
// that byte-level changes would rarely build.
const std::vector<std::string_view>& tokens() {
    static const std::vector<std::string_view> list = {
        "<dict>", "</dict>", "<key>", "</key>", "<string>", "</string>", "<array>", "</array>", "<array/>",
        "<dict/>", "<integer>", "</integer>", "<real>", "</real>", "<date>", "</date>", "<data>", "</data>",
        "<true/>", "<false/>", "&#0;", "&#x10FFFF;", "&#xD800;", "&amp;", "&lt;", "<![CDATA[", "]]>", "<!--", "-->",
        "<?xml version=\"1.0\"?>", "<plist version=\"1.0\">", "</plist>", "bplist00", "{", "}", "[", "]", ",", ":",
        "\"header\"", "\"success\"", "\"newFileURL\"", "\"recommend\"", "\"resultURL\"", "\"scoreAfter\"", "null",
        "\"\\u0000\"", "\"\\ud800\"", "1e999", "-1e-999", "18446744073709551616", "-9223372036854775809", "\xff\xd8\xff\xc0",
        "\x89PNG\r\n\x1a\n", "IHDR", "RIFF", "WEBPVP8X", "II*", "MM\0*", "P6\n"};
    return list;
}

// Holds the random generator; the same seed over the same corpus gives the same mutants, which is
// why main prints the seed.
class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : random_(seed) {}

    // Takes input by value so the pool entry stays untouched, applies 1 to 8 random steps and cuts
    // the result back to kLongestInput.
    Input mutate(Input input, const std::vector<Input>& pool) {
        const int steps = 1 + below(8);
        for (int step = 0; step < steps; ++step) {
            mutateOnce(input, pool);
        }
        if (input.size() > kLongestInput) {
            input.resize(kLongestInput);
        }
        return input;
    }

    // A draw in [0, bound); a bound of 0 gives 0 instead of a division by zero, which the possibly
    // empty ranges of mutateOnce rely on.
    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : random_() % bound; }

private:
    void mutateOnce(Input& input, const std::vector<Input>& pool) {
        // The first byte picks the reader: leave it alone.
        const std::size_t start = input.empty() ? 0 : 1;
        const std::size_t size = input.size();
        static constexpr std::uint8_t interesting[] = {0x00, 0x01, 0x0F, 0x10, 0x7F, 0x80, 0xD8, 0xDC, 0xFE, 0xFF};
        // On a non-empty input no case writes, erases or inserts before index 1, and the crossover
        // keeps at least the first byte, so the selector survives and a corpus input never becomes
        // empty. Cases 0 to 2 change one byte; the rest insert, erase, duplicate, write a number,
        // splice a token or cross over.
        switch (below(9)) {
            case 0:
                if (size > start) {
                    input[start + below(size - start)] ^= static_cast<std::uint8_t>(1u << below(8));
                }
                break;
            case 1:
                if (size > start) {
                    input[start + below(size - start)] = interesting[below(std::size(interesting))];
                }
                break;
            case 2:
                if (size > start) {
                    input[start + below(size - start)] = static_cast<std::uint8_t>(random_());
                }
                break;
            case 3: {
                // Insertion points run from start to size inclusive, so bytes can also be appended
                // at the end.
                const std::size_t at = start + below(size - start + 1);
                Input inserted(1 + below(16));
                for (auto& byte : inserted) {
                    byte = static_cast<std::uint8_t>(random_());
                }
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
                break;
            }
            case 4:
                // Needs at least two data bytes. length is at most 64 and at most the bytes from
                // at to the end, so the erase stays inside the input.
                if (size > start + 1) {
                    const std::size_t at = start + below(size - start);
                    const std::size_t length = 1 + below(std::min<std::size_t>(size - at, 64));
                    input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                                input.begin() + static_cast<std::ptrdiff_t>(at + length));
                }
                break;
            case 5:
                if (size > start + 1) {
                    const std::size_t at = start + below(size - start);
                    const std::size_t length = 1 + below(std::min<std::size_t>(size - at, 64));
                    const Input copy(input.begin() + static_cast<std::ptrdiff_t>(at),
                                     input.begin() + static_cast<std::ptrdiff_t>(at + length));
                    // The copy's target is drawn independently of its source and may lie right
                    // beside it.
                    const std::size_t to = start + below(size - start + 1);
                    input.insert(input.begin() + static_cast<std::ptrdiff_t>(to), copy.begin(), copy.end());
                }
                break;
            case 6: {
                // A big-endian number of 1, 2, 4 or 8 bytes: the width of binary offsets and counts.
                const std::size_t width = std::size_t{1} << below(4);
                // Skipped when fewer than width data bytes follow the selector.
                if (size >= start + width) {
                    const std::size_t at = start + below(size - start - width + 1);
                    // size and size - at give a count equal to the whole input or to what remains
                    // from the write position.
                    const std::uint64_t choices[] = {0, 1, 2, 0x7F, 0xFF, 0xFFFF, size, size - at, 0x7FFFFFFF,
                                                     0xFFFFFFFF, 0x7FFFFFFFFFFFFFFF, ~std::uint64_t{0}};
                    const std::uint64_t value = choices[below(std::size(choices))];
                    for (std::size_t index = 0; index < width; ++index) {
                        // Highest byte first; only the low width bytes of value are written.
                        // Example: width 2 with 0x7FFFFFFF writes 0xFF 0xFF; width 4 with 0xFFFF
                        // writes 0x00 0x00 0xFF 0xFF.
                        input[at + index] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - index)));
                    }
                }
                break;
            }
            case 7: {
                const std::string_view token = tokens()[below(tokens().size())];
                const std::size_t at = start + below(size - start + 1);
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), token.begin(), token.end());
                break;
            }
            default: {
                // Crossover: the input keeps its head up to to and gets the tail of a random pool
                // entry. from starts at 1, so the other entry's selector is never copied. The pool
                // is not empty here, as main returns before the loop when the corpus holds
                // nothing.
                const Input& other = pool[below(pool.size())];
                if (other.size() > 1) {
                    const std::size_t from = 1 + below(other.size() - 1);
                    const std::size_t to = start + below(size - start + 1);
                    // Truncating first drops the input's own bytes after to, instead of shifting
                    // them behind the spliced tail.
                    input.resize(to);
                    input.insert(input.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
                }
                break;
            }
        }
    }

    std::mt19937_64 random_;
};

// Reads every entry of folder as raw bytes, skipping empty ones and those longer than
// kLongestInput; their order is whatever the directory iterator yields. directory_iterator throws
// when folder cannot be opened.
std::vector<Input> readCorpus(const std::string& folder) {
    std::vector<Input> corpus;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        Input input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!input.empty() && input.size() <= kLongestInput) {
            corpus.push_back(std::move(input));
        }
    }
    return corpus;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SECONDS CORPUS_DIR OUTPUT_DIR [RANDOM_SEED]\n", argv[0]);
        return 2;
    }
    // atof gives 0 for text that is not a number; the deadline then equals the start, the loop
    // makes no run and the summary reports 0 inputs.
    const double seconds = std::atof(argv[1]);
    findingFolder = argv[3];
    // Without a fourth argument the seed comes from std::random_device; either way it is printed
    // at the end so the run can be repeated.
    const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : std::random_device{}();
    std::vector<Input> pool = readCorpus(argv[2]);
    if (pool.empty()) {
        std::fprintf(stderr, "the corpus folder %s holds no input\n", argv[2]);
        return 2;
    }
    // The first seeds entries of the pool are the corpus itself; replacement in the loop draws
    // indices from seeds on, so they are kept.
    const std::size_t seeds = pool.size();
    // Both hooks write the input in current before the process ends: the callback for sanitizer
    // reports, the signal handlers for faults and aborts.
    __sanitizer_set_death_callback(onSanitizerDeath);
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        std::signal(signal, onFatalSignal);
    }

    // The watchdog: an input that has not finished within the limit is a finding too.
    std::atomic<bool> finished{false};
    // Checks once a second whether runsStarted moved; a run stuck on one input stops the count.
    std::thread watchdog([&] {
        std::uint64_t lastSeen = 0;
        int stillFor = 0;
        while (!finished) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const std::uint64_t now = runsStarted;
            // Example: with the main loop stuck, stillFor rises 1, 2, … at each check and reaches
            // 10 about ten seconds after the last run began.
            stillFor = now == lastSeen ? stillFor + 1 : 0;
            lastSeen = now;
            if (stillFor >= kSlowInputSeconds) {
                writeFinding("timeout");
                // _Exit ends the process at once, without destructors or atexit handlers, so the
                // stuck main thread is not waited for; status 3 marks a timeout.
                std::_Exit(3);
            }
        }
    });

    Mutator mutator(seed);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(seconds));
    std::uint64_t runs = 0;
    std::unordered_set<std::uint64_t> seen;
    Input input;
    // The clock is read only once per 256 runs, so the loop can overrun its deadline by up to one
    // batch.
    while (std::chrono::steady_clock::now() < end) {
        for (int batch = 0; batch < 256; ++batch) {
            // Each mutant starts from a random pool entry, which mutate copies.
            input = mutator.mutate(pool[mutator.below(pool.size())], pool);
            // Set before runOne so that a crash or timeout during the read saves exactly this
            // input.
            current = &input;
            ++runsStarted;
            const std::uint64_t fingerprint = runOne(input);
            ++runs;
            // A fingerprint not seen before keeps the mutant. With the set full, the && skips the
            // insertion, so nothing joins the pool.
            if (seen.size() < kLargestFingerprintSet && seen.insert(fingerprint).second) {
                if (pool.size() < kLargestPool) {
                    pool.push_back(input);
                } else {
                    // With the pool full, a random entry past the corpus is replaced, so the
                    // corpus seeds stay in the pool.
                    pool[seeds + mutator.below(kLargestPool - seeds)] = input;
                }
            }
        }
    }
    // Cleared before the watchdog is stopped, so a signal from here on writes no file.
    current = nullptr;
    finished = true;
    watchdog.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("no finding: %llu inputs in %.0f s (seed %llu), %zu different outcomes, pool of %zu\n",
                static_cast<unsigned long long>(runs), elapsed, static_cast<unsigned long long>(seed), seen.size(),
                pool.size());
    return 0;
}
