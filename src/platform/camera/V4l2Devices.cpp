/*
 * Discovers V4L2 webcams in a folder and wraps each one as a capture device. videoDeviceNodes
 * lists the "videoN" entries sorted by their number. v4l2CaptureDevices opens each node briefly
 * and keeps those that report video capture. For each kept node it reads which flash, focus and
 * exposure controls exist, and attaches a V4l2Controls object. That object both makes the node's
 * frame source and writes settings through a file held open between lock and unlock. The first
 * device kept is placed at the front and every later one at the back.
 */
#include "platform/camera/V4l2Devices.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/camera/V4l2FrameSource.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/FileSystem.h"

namespace platform {

namespace {

// Owns one file descriptor and closes it when destroyed; copying is deleted so the descriptor is
// closed only once. O_CLOEXEC keeps the descriptor out of any program this process starts.
class DeviceFile {
public:
    explicit DeviceFile(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    ~DeviceFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_;
};

bool capturesVideo(const DeviceFile& device) {
    v4l2_capability capability{};
    if (::ioctl(device.fd(), VIDIOC_QUERYCAP, &capability) != 0) {
        return false;
    }
    // When V4L2_CAP_DEVICE_CAPS is set, device_caps describes this node alone, whereas
    // capabilities covers the whole physical device; the node's own set decides.
    const std::uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps : capability.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

bool hasControl(const DeviceFile& device, std::uint32_t id) {
    v4l2_queryctrl query{};
    query.id = id;
    // A control counts only when the query succeeds and the driver has not flagged it disabled.
    return ::ioctl(device.fd(), VIDIOC_QUERYCTRL, &query) == 0 && (query.flags & V4L2_CTRL_FLAG_DISABLED) == 0;
}

AVCaptureDeviceAbilities abilitiesOf(const DeviceFile& device) {
    AVCaptureDeviceAbilities abilities;
    abilities.hasFlash = hasControl(device, V4L2_CID_FLASH_LED_MODE);
    // Focus modes are offered only when automatic focus can be switched. The one-shot AutoFocus
    // mode is added only when the driver can also start a single focus run. Without an
    // auto-exposure control, exposureModes keeps its default.
    if (hasControl(device, V4L2_CID_FOCUS_AUTO)) {
        abilities.focusModes = {AVCaptureFocusMode::Locked, AVCaptureFocusMode::ContinuousAutoFocus};
        if (hasControl(device, V4L2_CID_AUTO_FOCUS_START)) {
            abilities.focusModes.push_back(AVCaptureFocusMode::AutoFocus);
        }
    }
    if (hasControl(device, V4L2_CID_EXPOSURE_AUTO)) {
        abilities.exposureModes = {AVCaptureExposureMode::Locked, AVCaptureExposureMode::ContinuousAutoExposure};
    }
    return abilities;
}

// Settings go to the node while the device is locked, through a file kept open for that time.
class V4l2Controls : public AVCaptureDevice::Controls {
public:
    explicit V4l2Controls(std::string node) : node_(std::move(node)) {}

    std::unique_ptr<VideoFrameSource> makeFrameSource(cv::Size preferredSize) const override {
        return std::make_unique<V4l2FrameSource>(node_, preferredSize);
    }

    std::optional<std::string> lock() override {
        // Each lock opens a fresh descriptor; assigning it closes any file a previous lock left
        // open.
        file_ = std::make_unique<DeviceFile>(node_);
        if (!file_->isOpen()) {
            // errno is saved at once, before the reset and the string building that follow can
            // change it.
            const int error = errno;
            file_.reset();
            return node_ + ": " + std::strerror(error);
        }
        return std::nullopt;
    }

    void unlock() override { file_.reset(); }

    void applyFlashMode(AVCaptureFlashMode mode) override {
        // Any mode other than Off turns the LED to flash.
        write(V4L2_CID_FLASH_LED_MODE,
              mode == AVCaptureFlashMode::Off ? V4L2_FLASH_LED_MODE_NONE : V4L2_FLASH_LED_MODE_FLASH);
    }

    void applyFocusMode(AVCaptureFocusMode mode) override {
        // ContinuousAutoFocus switches automatic focus on. Locked and AutoFocus switch it off, and
        // AutoFocus then triggers one focus run.
        write(V4L2_CID_FOCUS_AUTO, mode == AVCaptureFocusMode::ContinuousAutoFocus ? 1 : 0);
        if (mode == AVCaptureFocusMode::AutoFocus) {
            write(V4L2_CID_AUTO_FOCUS_START, 1);
        }
    }

    void applyExposureMode(AVCaptureExposureMode mode) override {
        // Locked selects manual exposure; every other mode selects aperture priority.
        write(V4L2_CID_EXPOSURE_AUTO,
              mode == AVCaptureExposureMode::Locked ? V4L2_EXPOSURE_MANUAL : V4L2_EXPOSURE_APERTURE_PRIORITY);
    }

private:
    void write(std::uint32_t id, int value) {
        v4l2_control control{};
        control.id = id;
        control.value = value;
        // A write before lock, after unlock, or refused by the driver is only logged; the setting
        // is not retried and no error reaches the caller.
        if (!file_ || ::ioctl(file_->fd(), VIDIOC_S_CTRL, &control) != 0) {
            systemLog(node_ + ": the camera refuses control " + std::to_string(id) + " = " + std::to_string(value));
        }
    }

    std::string node_;
    std::unique_ptr<DeviceFile> file_;
};

std::optional<int> nodeNumber(const std::string& name) {
    // Accepts "video" followed by one to four digits, for example "video12" gives 12. Names such
    // as "video", "videoA" and "video12345" are rejected. The four-digit limit keeps std::stoi in
    // range.
    constexpr std::string_view prefix = "video";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 || name.size() > prefix.size() + 4 ||
        !std::all_of(name.begin() + prefix.size(), name.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return std::nullopt;
    }
    return std::stoi(name.substr(prefix.size()));
}

}  // namespace

std::vector<std::string> videoDeviceNodes(const std::string& folder) {
    std::vector<std::pair<int, std::string>> numbered;
    // A folder that cannot be listed counts as empty.
    for (const std::string& name : listDirectory(folder).value_or(std::vector<std::string>{})) {
        if (const std::optional<int> number = nodeNumber(name)) {
            numbered.emplace_back(*number, joinPath(folder, name));
        }
    }
    // Pairs sort by number first, so "video2" comes before "video10", which sorting by name would
    // reverse.
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> nodes;
    for (auto& [number, path] : numbered) {
        nodes.push_back(std::move(path));
    }
    return nodes;
}

std::vector<std::unique_ptr<AVCaptureDevice>> v4l2CaptureDevices(const std::vector<std::string>& nodes) {
    std::vector<std::unique_ptr<AVCaptureDevice>> devices;
    for (const std::string& node : nodes) {
        const DeviceFile file(node);
        if (!file.isOpen() || !capturesVideo(file)) {
            continue;
        }
        // The position depends only on how many devices were kept before this one, not on the
        // node's number.
        const auto position = devices.empty() ? AVCaptureDevicePosition::Front : AVCaptureDevicePosition::Back;
        devices.push_back(
            std::make_unique<AVCaptureDevice>(node, position, abilitiesOf(file), std::make_unique<V4l2Controls>(node)));
    }
    return devices;
}

}  // namespace platform
