// A video device node played in memory for tests of the V4L2 camera session: it answers the
// V4L2 ioctls the session makes like a small capture driver (its capabilities, formats and size,
// four mapped buffers), fills a queued buffer with each frame the test pushes, and can refuse to
// open, refuse a format, or be unplugged while streaming. Any thread.
#pragma once

#include "Platform/CameraCapture/VideoDevice.hpp"

#include <linux/videodev2.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel {

class FakeVideoDevice final : public VideoDevice {
public:
    struct Driver {
        std::string card = "Fake Cam";
        std::uint32_t caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
        std::vector<std::uint32_t> formats {V4L2_PIX_FMT_YUYV};
        std::uint32_t currentFormat = V4L2_PIX_FMT_YUYV;
        std::uint32_t width = 16;
        std::uint32_t height = 8;
        int openError = 0;   // errno of open()
        int formatError = 0; // errno of VIDIOC_S_FMT
    };

    explicit FakeVideoDevice(Driver driver);
    ~FakeVideoDevice() override;
    FakeVideoDevice(const FakeVideoDevice&) = delete;
    FakeVideoDevice& operator=(const FakeVideoDevice&) = delete;

    // One captured frame; `damaged` marks it with the driver's error flag.
    void pushFrame(std::vector<std::uint8_t> bytes, timeval timestamp, bool monotonic = true, bool damaged = false);
    // The node breaks: waits report it and dequeuing fails with ENODEV.
    void unplug();

    [[nodiscard]] bool isStreaming() const;
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] std::uint32_t currentFormat() const;

    int open(const std::filesystem::path& node) override;
    void close(int fd) override;
    int control(int fd, unsigned long request, void* argument) override;
    void* map(int fd, std::size_t length, std::uint32_t offset) override;
    void unmap(void* start, std::size_t length) override;
    VideoDeviceWait wait(int fd, int wakeFd) override;

private:
    struct Frame {
        std::vector<std::uint8_t> bytes;
        timeval timestamp {};
        bool monotonic = true;
        bool damaged = false;
    };

    void fillFormat(v4l2_format& format) const;
    int dequeue(v4l2_buffer& buffer);
    void signal();

    mutable std::mutex m_mutex;
    Driver m_driver;
    bool m_open = false;
    bool m_streaming = false;
    bool m_unplugged = false;
    std::vector<std::vector<std::uint8_t>> m_buffers;
    std::deque<std::uint32_t> m_queued;
    std::deque<Frame> m_frames;
    int m_signal = -1;
};

} // namespace ostrel
