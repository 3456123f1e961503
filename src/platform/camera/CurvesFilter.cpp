/*
 * Turns a set of tone curves into four lookup tables, one per pixel layout (RGB, BGR, RGBA, BGRA).
 * Each channel's entry is its own curve followed by the composite one. apply picks the table that
 * matches the picture's channel count and order and runs it through cv::LUT, or just copies when
 * every combined curve is straight. The file-based constructor falls back to straight curves on
 * any failure and logs why. The filter also keeps the preview sinks that the camera sends its
 * filtered pictures to.
 */
#include "platform/camera/CurvesFilter.h"

#include <filesystem>

#include <opencv2/core.hpp>

#include "platform/runtime/SystemLog.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"

namespace platform {

namespace {

cv::Mat tableOf(const std::array<std::uint8_t, 256>& first, const std::array<std::uint8_t, 256>& second,
                const std::array<std::uint8_t, 256>& third, bool withAlpha) {
    // cv::LUT with a table of as many channels as the picture looks up each picture channel in the
    // matching channel of the table.
    cv::Mat table(1, 256, withAlpha ? CV_8UC4 : CV_8UC3);
    for (int i = 0; i < 256; ++i) {
        std::uint8_t* entry = table.ptr<std::uint8_t>(0) + i * table.channels();
        entry[0] = first[static_cast<std::size_t>(i)];
        entry[1] = second[static_cast<std::size_t>(i)];
        entry[2] = third[static_cast<std::size_t>(i)];
        if (withAlpha) {
            // The fourth channel maps each value to itself, so alpha passes unchanged.
            entry[3] = static_cast<std::uint8_t>(i);
        }
    }
    return table;
}

// The composite curve after the channel's own.
std::array<std::uint8_t, 256> throughBoth(const ToneCurve& channel, const std::array<std::uint8_t, 256>& composite) {
    std::array<std::uint8_t, 256> table = channel.sampled();
    for (std::uint8_t& value : table) {
        // Example: if the red curve sends 100 to 120 and the composite sends 120 to 130, red 100
        // ends as 130.
        value = composite[value];
    }
    return table;
}

}  // namespace

CurvesFilter::CurvesFilter() : CurvesFilter(ToneCurves{}) {}

CurvesFilter::CurvesFilter(const ToneCurves& curves) {
    const std::array<std::uint8_t, 256> composite = curves.composite.sampled();
    const auto red = throughBoth(curves.red, composite);
    const auto green = throughBoth(curves.green, composite);
    const auto blue = throughBoth(curves.blue, composite);
    rgbTable_ = tableOf(red, green, blue, false);
    bgrTable_ = tableOf(blue, green, red, false);
    rgbaTable_ = tableOf(red, green, blue, true);
    bgraTable_ = tableOf(blue, green, red, true);
    // identity_ starts true and stays so only if all three combined tables map every input to
    // itself, so a channel curve and a composite that undo each other also count as identity.
    for (int i = 0; i < 256; ++i) {
        const auto at = static_cast<std::size_t>(i);
        identity_ = identity_ && red[at] == i && green[at] == i && blue[at] == i;
    }
}

std::shared_ptr<CurvesFilter> CurvesFilter::initWithCurveFile(const std::string& name) {
    const std::optional<std::string> path = Bundle::main().pathForResource(name, "acv");
    std::optional<Bytes> bytes;
    std::string problem;
    if (!path) {
        problem = "the resource does not exist";
    } else if (std::error_code error; std::filesystem::file_size(*path, error) > kMaxAcvFileSize || error) {
        problem = "it is larger than " + std::to_string(kMaxAcvFileSize) + " bytes or not a file";
    } else if (bytes = readFile(*path); !bytes) {
        problem = "it cannot be read";
    } else {
        std::variant<ToneCurves, std::string> curves = parseAcvCurves(*bytes);
        if (const auto* parsed = std::get_if<ToneCurves>(&curves)) {
            return std::make_shared<CurvesFilter>(*parsed);
        }
        problem = std::get<std::string>(curves);
    }
    systemLog("curves file " + name + ".acv: " + problem + "; the camera shows its pictures unfiltered");
    return std::make_shared<CurvesFilter>();
}

void CurvesFilter::apply(const cv::Mat& from, cv::Mat& to, bool bgr) const {
    if (identity_) {
        if (to.data != from.data) {
            from.copyTo(to);
        }
        return;
    }
    const bool withAlpha = from.channels() == 4;
    const cv::Mat& table = withAlpha ? (bgr ? bgraTable_ : rgbaTable_) : (bgr ? bgrTable_ : rgbTable_);
    cv::LUT(from, table, to);
}

void CurvesFilter::addTarget(const std::shared_ptr<CameraPreviewView>& preview) {
    const std::lock_guard lock(targetsMutex_);
    targets_.push_back(preview->pictureSink());
}

std::vector<std::shared_ptr<CameraPreviewView::PictureSink>> CurvesFilter::targets() const {
    const std::lock_guard lock(targetsMutex_);
    return targets_;
}

}  // namespace platform
