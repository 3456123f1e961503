#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/values/Value.h"

namespace platform {

// One tone curve: control points (input, output) on 0…255, inputs strictly increasing.
struct ToneCurve {
    struct ControlPoint {
        int input = 0;
        int output = 0;
        friend bool operator==(const ControlPoint&, const ControlPoint&) = default;
    };
    std::vector<ControlPoint> points{{0, 0}, {255, 255}};

    // The curve at every input 0…255: a natural cubic spline through the points, flat beyond the
    // first and last, rounded and kept within 0…255.
    std::array<std::uint8_t, 256> sampled() const;

    friend bool operator==(const ToneCurve&, const ToneCurve&) = default;
};

// The curves of an RGB picture: one for each channel, then the composite one over all three.
struct ToneCurves {
    ToneCurve composite;
    ToneCurve red;
    ToneCurve green;
    ToneCurve blue;

    friend bool operator==(const ToneCurves&, const ToneCurves&) = default;
};

// The largest curves file read: real ones hold a few hundred bytes.
inline constexpr std::size_t kMaxAcvFileSize = 64 * 1024;

// Reads a Photoshop curves file (.acv): a big-endian 16-bit version (1 or 4) and curve count, then
// per curve a point count (2 to 19) and that many (output, input) pairs. The first curve is the
// composite, then red, green and blue; curves beyond those (of other colour models) are skipped and
// channels the file leaves out stay straight. Anything else gives a text that says what is wrong.
std::variant<ToneCurves, std::string> parseAcvCurves(const Bytes& bytes);

}  // namespace platform
