/*
 * Streams pictures from one V4L2 node through memory-mapped driver buffers. open checks and opens
 * the node, then checks that it can capture and stream. It then runs chooseFormat, which settles
 * on YUYV or Motion-JPEG near the preferred size, and startStreaming, which maps and queues the
 * buffers and starts the stream. Any failure along the way calls close. read waits for a filled
 * buffer, copies it to BGR and hands the buffer back to the driver. close undoes each step that is
 * in place and can run again at any point.
 */
#include "platform/camera/V4l2FrameSource.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "platform/camera/V4l2Pictures.h"
#include "platform/storage/FileSystem.h"

namespace platform {
namespace {

// The driver may grant a different number of buffers; startStreaming uses the count it returns.
constexpr unsigned kBufferCount = 4;
// A camera that delivers nothing for this long has stopped.
constexpr int kPictureTimeoutMilliseconds = 10000;

// Repeats an ioctl that a signal interrupted (EINTR) until it finishes or fails for another
// reason.
int retried(int fd, unsigned long request, void* argument) {
    int result = 0;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

// reason reads errno, so it must be called straight after the failing call.
std::string reason() {
    return std::strerror(errno);
}

bool offers(int fd, std::uint32_t pixelFormat) {
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Formats are enumerated by index until the driver fails past the last one.
    while (retried(fd, VIDIOC_ENUM_FMT, &description) == 0) {
        if (description.pixelformat == pixelFormat) {
            return true;
        }
        ++description.index;
    }
    return false;
}

}  // namespace

V4l2FrameSource::V4l2FrameSource(std::string devicePath, cv::Size preferredSize)
    : devicePath_(std::move(devicePath)), preferredSize_(preferredSize) {}

V4l2FrameSource::~V4l2FrameSource() {
    close();
}

std::optional<std::string> V4l2FrameSource::open() {
    if (!fileExists(devicePath_)) {
        return devicePath_ + " does not exist";
    }
    // Closing first releases the descriptor and buffers of an earlier open before a new descriptor
    // replaces them.
    close();
    fd_ = ::open(devicePath_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        return devicePath_ + ": " + reason();
    }
    v4l2_capability capability{};
    const bool camera = retried(fd_, VIDIOC_QUERYCAP, &capability) == 0;
    const std::uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps : capability.capabilities;
    if (!camera || (caps & V4L2_CAP_VIDEO_CAPTURE) == 0 || (caps & V4L2_CAP_STREAMING) == 0) {
        close();
        return devicePath_ + " cannot be opened as a V4L2 camera";
    }
    std::optional<std::string> problem = chooseFormat();
    if (!problem) {
        problem = startStreaming();
    }
    if (problem) {
        close();
        return devicePath_ + ": " + *problem;
    }
    return std::nullopt;
}

std::optional<std::string> V4l2FrameSource::chooseFormat() {
    // YUYV is tried before Motion-JPEG; a format the driver does not list is skipped.
    for (const std::uint32_t pixelFormat : {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG}) {
        if (!offers(fd_, pixelFormat)) {
            continue;
        }
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = static_cast<std::uint32_t>(preferredSize_.width);
        format.fmt.pix.height = static_cast<std::uint32_t>(preferredSize_.height);
        format.fmt.pix.pixelformat = pixelFormat;
        format.fmt.pix.field = V4L2_FIELD_ANY;
        // The driver may adjust size, stride and even format to what it supports, writing its
        // choice back into format, which is then checked.
        if (retried(fd_, VIDIOC_S_FMT, &format) != 0) {
            return "cannot set a picture format: " + reason();
        }
        const v4l2_pix_format& chosen = format.fmt.pix;
        // The checks are: the format was kept, each side is 1 to 16384, and YUYV rows hold two
        // bytes per pixel. For example, 640 wide needs bytesperline of at least 1280. An unusable
        // answer moves on to the next format.
        const bool usable = chosen.pixelformat == pixelFormat && chosen.width > 0 && chosen.height > 0 &&
                            chosen.width <= 16384 && chosen.height <= 16384 &&
                            (pixelFormat != V4L2_PIX_FMT_YUYV || chosen.bytesperline >= chosen.width * 2);
        if (!usable) {
            continue;
        }
        layout_ = {pixelFormat, cv::Size(static_cast<int>(chosen.width), static_cast<int>(chosen.height)),
                   chosen.bytesperline};
        return std::nullopt;
    }
    return "gives neither YUYV nor Motion-JPEG pictures";
}

std::optional<std::string> V4l2FrameSource::startStreaming() {
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // A granted count of 0 means the driver offers no mapped buffers.
    if (retried(fd_, VIDIOC_REQBUFS, &request) != 0 || request.count == 0) {
        return "cannot stream through shared buffers: " + reason();
    }
    for (std::uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        if (retried(fd_, VIDIOC_QUERYBUF, &buffer) != 0) {
            return "cannot query a buffer: " + reason();
        }
        void* start = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
        if (start == MAP_FAILED) {
            return "cannot map a buffer: " + reason();
        }
        // The mapping is recorded before queueing, so close unmaps it even when queueing fails.
        buffers_.push_back({start, buffer.length});
        if (retried(fd_, VIDIOC_QBUF, &buffer) != 0) {
            return "cannot queue a buffer: " + reason();
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (retried(fd_, VIDIOC_STREAMON, &type) != 0) {
        return "cannot start streaming: " + reason();
    }
    // The flag is set only once STREAMON succeeds, so close sends STREAMOFF only to a stream that
    // started.
    streaming_ = true;
    return std::nullopt;
}

std::optional<cv::Mat> V4l2FrameSource::read() {
    if (!streaming_) {
        return std::nullopt;
    }
    while (true) {
        pollfd ready{fd_, POLLIN, 0};
        // A timeout (0) or an error other than EINTR ends reading for good, because read then
        // returns nothing.
        const int polled = ::poll(&ready, 1, kPictureTimeoutMilliseconds);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0 || (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return std::nullopt;
        }
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (retried(fd_, VIDIOC_DQBUF, &buffer) != 0) {
            // On the non-blocking descriptor, EAGAIN means no buffer was ready after all, so the
            // loop waits again.
            if (errno == EAGAIN) {
                continue;
            }
            return std::nullopt;
        }
        std::optional<cv::Mat> picture;
        // A buffer flagged as an error, or with an index that was never mapped, gives no picture
        // but is still queued again. bytesused is capped at the mapped length.
        if (buffer.index < buffers_.size() && (buffer.flags & V4L2_BUF_FLAG_ERROR) == 0) {
            const SharedBuffer& shared = buffers_[buffer.index];
            picture = bgrPictureOf(layout_, std::span(static_cast<const std::uint8_t*>(shared.start),
                                                      std::min<std::size_t>(buffer.bytesused, shared.length)));
        }
        // The buffer goes back to the driver only after bgrPictureOf has made its copy; returning
        // it earlier would let the driver overwrite the pixels being read.
        if (retried(fd_, VIDIOC_QBUF, &buffer) != 0) {
            return std::nullopt;
        }
        // A skipped or undecodable buffer loops back to wait for the next one.
        if (picture) {
            return picture;
        }
    }
}

void V4l2FrameSource::close() {
    if (streaming_) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The stream is stopped before its buffers are unmapped; a failure to stop is ignored.
        retried(fd_, VIDIOC_STREAMOFF, &type);
        streaming_ = false;
    }
    for (const SharedBuffer& buffer : buffers_) {
        ::munmap(buffer.start, buffer.length);
    }
    buffers_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace platform
