/*
 * Reads a curves file made of big-endian 16-bit words and turns a curve's points into a 256-entry
 * lookup table. parseAcvCurves checks the size and the header, then reads each curve through
 * readCurve. It keeps the first four as composite, red, green and blue; later curves are checked
 * and then dropped. ToneCurve::sampled fits a natural cubic spline through the points and samples
 * it at every input.
 */
#include "platform/camera/AcvCurves.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

namespace {

constexpr int kMinPoints = 2;
constexpr int kMaxPoints = 19;
constexpr int kMaxCurves = 64;

class BigEndianReader {
public:
    explicit BigEndianReader(const Bytes& bytes) : bytes_(bytes) {}

    std::optional<int> next() {
        // When fewer than two bytes are left, including a single trailing byte, the read counts as
        // the end.
        if (offset_ + 2 > bytes_.size()) {
            return std::nullopt;
        }
        // The high byte comes first: the bytes 0x01, 0x02 read as 258.
        const int value = (bytes_[offset_] << 8) | bytes_[offset_ + 1];
        offset_ += 2;
        return value;
    }

private:
    const Bytes& bytes_;
    std::size_t offset_ = 0;
};

std::variant<ToneCurve, std::string> readCurve(BigEndianReader& reader, int index) {
    const std::string which = "curve " + std::to_string(index + 1);
    const std::optional<int> count = reader.next();
    if (!count) {
        return which + " is cut off before its point count";
    }
    if (*count < kMinPoints || *count > kMaxPoints) {
        return which + " has " + std::to_string(*count) + " points, not 2 to 19";
    }
    ToneCurve curve;
    curve.points.clear();
    // Each point is stored output first, then input.
    for (int i = 0; i < *count; ++i) {
        const std::optional<int> output = reader.next();
        const std::optional<int> input = reader.next();
        if (!output || !input) {
            return which + " is cut off after " + std::to_string(i) + " points";
        }
        if (*output > 255 || *input > 255) {
            return which + " has a point outside 0 to 255";
        }
        // Inputs must rise strictly, because the spline divides by the gaps between inputs and a
        // repeated input would make a gap of zero.
        if (!curve.points.empty() && *input <= curve.points.back().input) {
            return which + " has inputs that do not rise";
        }
        curve.points.push_back({*input, *output});
    }
    return curve;
}

}  // namespace

std::variant<ToneCurves, std::string> parseAcvCurves(const Bytes& bytes) {
    if (bytes.size() > kMaxAcvFileSize) {
        return "the file is larger than " + std::to_string(kMaxAcvFileSize) + " bytes";
    }
    BigEndianReader reader(bytes);
    const std::optional<int> version = reader.next();
    const std::optional<int> count = reader.next();
    if (!version || !count) {
        return std::string("the file is cut off in its header");
    }
    if (*version != 1 && *version != 4) {
        return "version " + std::to_string(*version) + " is not a curves file's";
    }
    if (*count < 1 || *count > kMaxCurves) {
        return "it holds " + std::to_string(*count) + " curves";
    }
    ToneCurves curves;
    ToneCurve* const channels[] = {&curves.composite, &curves.red, &curves.green, &curves.blue};
    for (int index = 0; index < *count; ++index) {
        std::variant<ToneCurve, std::string> curve = readCurve(reader, index);
        if (auto* problem = std::get_if<std::string>(&curve)) {
            return std::move(*problem);
        }
        // With fewer than four curves, the remaining channels keep a default ToneCurve.
        if (index < 4) {
            *channels[index] = std::get<ToneCurve>(std::move(curve));
        }
    }
    // Bytes after the last curve are not looked at.
    return curves;
}

std::array<std::uint8_t, 256> ToneCurve::sampled() const {
    const std::size_t n = points.size();
    std::vector<double> x(n);
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = points[i].input;
        y[i] = points[i].output;
    }
    // Second derivatives of the natural spline (zero at both ends), by the tridiagonal sweep.
    std::vector<double> second(n, 0.0);
    std::vector<double> carried(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // sigma places x[i] between its neighbours, from 0 to 1; p is the pivot of the
        // elimination.
        const double sigma = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sigma * second[i - 1] + 2.0;
        second[i] = (sigma - 1.0) / p;
        const double slopes = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        carried[i] = (6.0 * slopes / (x[i + 1] - x[i - 1]) - sigma * carried[i - 1]) / p;
    }
    // Back-substitution from the end; second[n - 1] stays zero, which is the natural end.
    for (std::size_t i = n - 1; i-- > 0;) {
        second[i] = second[i] * second[i + 1] + carried[i];
    }

    std::array<std::uint8_t, 256> table{};
    // Inputs are sampled in rising order, so the segment only moves forward.
    std::size_t segment = 0;
    for (int input = 0; input < 256; ++input) {
        double value;
        if (n == 0) {
            value = input;
        } else if (input <= x.front()) {
            value = y.front();
        } else if (input >= x.back()) {
            value = y.back();
        } else {
            while (x[segment + 1] < input) {
                ++segment;
            }
            const double h = x[segment + 1] - x[segment];
            const double a = (x[segment + 1] - input) / h;
            const double b = (input - x[segment]) / h;
            // With two points, (0, 0) and (255, 255), every second derivative is zero and the
            // curve is a straight line. Input 100 gives a = 155/255 and b = 100/255, so the value
            // is 100.
            value = a * y[segment] + b * y[segment + 1] +
                    ((a * a * a - a) * second[segment] + (b * b * b - b) * second[segment + 1]) * h * h / 6.0;
        }
        // The spline can overshoot between points, so the rounded value is clamped to 0 to 255.
        table[static_cast<std::size_t>(input)] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
    return table;
}

}  // namespace platform
