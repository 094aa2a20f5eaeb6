/*
 * Plays a capture driver over plain memory. Frames pushed by the test wait in m_frames, and
 * buffers the session queues wait by index in m_queued; dequeue() pairs the oldest of each, so a
 * frame is handed over only while streaming with a buffer available. One mutex guards this state,
 * and an eventfd wakes a blocked wait() after a push or an unplug. As with the real calls behind
 * this interface, failures come back as negative errno values.
 */
#include "Platform/CameraCapture/FakeVideoDevice.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ostrel {

namespace {

// Just a token for the caller: no system call here uses it, and close() only clears flags.
constexpr int fakeDescriptor = 1000;
constexpr std::uint32_t mostBuffers = 4;

} // namespace

FakeVideoDevice::FakeVideoDevice(Driver driver)
    : m_driver(std::move(driver))
    , m_signal(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

FakeVideoDevice::~FakeVideoDevice()
{
    if (m_signal >= 0)
        ::close(m_signal);
}

void FakeVideoDevice::pushFrame(std::vector<std::uint8_t> bytes, timeval timestamp, bool monotonic, bool damaged)
{
    {
        std::lock_guard lock(m_mutex);
        m_frames.push_back({std::move(bytes), timestamp, monotonic, damaged});
    }
    // The state changes before the signal, so a waiter that wakes finds the frame already queued.
    signal();
}

void FakeVideoDevice::unplug()
{
    {
        std::lock_guard lock(m_mutex);
        m_unplugged = true;
    }
    signal();
}

bool FakeVideoDevice::isStreaming() const
{
    std::lock_guard lock(m_mutex);
    return m_streaming;
}

bool FakeVideoDevice::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

std::uint32_t FakeVideoDevice::currentFormat() const
{
    std::lock_guard lock(m_mutex);
    return m_driver.currentFormat;
}

int FakeVideoDevice::open(const std::filesystem::path&)
{
    std::lock_guard lock(m_mutex);
    if (m_driver.openError != 0)
        return -m_driver.openError;
    m_open = true;
    return fakeDescriptor;
}

void FakeVideoDevice::close(int)
{
    std::lock_guard lock(m_mutex);
    m_open = false;
    m_streaming = false;
}

// Reads m_driver without locking; control() calls it with the mutex held. At 16 × 8 in YUYV it
// reports rows of 32 bytes and an image of 256; other formats report a row length of 0.
void FakeVideoDevice::fillFormat(v4l2_format& format) const
{
    format.fmt.pix.width = m_driver.width;
    format.fmt.pix.height = m_driver.height;
    format.fmt.pix.pixelformat = m_driver.currentFormat;
    format.fmt.pix.bytesperline = m_driver.currentFormat == V4L2_PIX_FMT_YUYV ? 2 * m_driver.width : 0;
    format.fmt.pix.sizeimage = 2 * m_driver.width * m_driver.height;
}

int FakeVideoDevice::control(int, unsigned long request, void* argument)
{
    std::lock_guard lock(m_mutex);
    // Once unplugged, every request fails this way, including the stop and requeue calls.
    if (m_unplugged)
        return -ENODEV;
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto& capability = *static_cast<v4l2_capability*>(argument);
        // Copies at most one byte less than the field, so the terminator relies on the caller
        // having zeroed the struct.
        std::strncpy(reinterpret_cast<char*>(capability.card), m_driver.card.c_str(), sizeof capability.card - 1);
        capability.capabilities = m_driver.caps | V4L2_CAP_DEVICE_CAPS;
        capability.device_caps = m_driver.caps;
        return 0;
    }
    case VIDIOC_G_FMT:
        fillFormat(*static_cast<v4l2_format*>(argument));
        return 0;
    case VIDIOC_ENUM_FMT: {
        auto& offered = *static_cast<v4l2_fmtdesc*>(argument);
        // Running past the last format is how the caller's enumeration ends.
        if (offered.index >= m_driver.formats.size())
            return -EINVAL;
        offered.pixelformat = m_driver.formats[offered.index];
        return 0;
    }
    case VIDIOC_S_FMT: {
        auto& format = *static_cast<v4l2_format*>(argument);
        if (m_driver.formatError != 0)
            return -m_driver.formatError;
        const auto& offered = m_driver.formats;
        // A format not on offer is no error: the current one stays and is written back, so the
        // caller must check what it got.
        if (std::find(offered.begin(), offered.end(), format.fmt.pix.pixelformat) != offered.end())
            m_driver.currentFormat = format.fmt.pix.pixelformat;
        fillFormat(format);
        return 0;
    }
    case VIDIOC_REQBUFS: {
        auto& buffers = *static_cast<v4l2_requestbuffers*>(argument);
        // Grants four buffers at most, whatever is asked. Reassigning m_buffers invalidates
        // pointers that map() returned earlier.
        buffers.count = std::min(buffers.count, mostBuffers);
        m_buffers.assign(buffers.count, std::vector<std::uint8_t>(2 * m_driver.width * m_driver.height));
        m_queued.clear();
        return 0;
    }
    case VIDIOC_QUERYBUF: {
        auto& buffer = *static_cast<v4l2_buffer*>(argument);
        if (buffer.index >= m_buffers.size())
            return -EINVAL;
        buffer.length = static_cast<std::uint32_t>(m_buffers[buffer.index].size());
        // Buffers are all one size, so offsets are multiples of it: at 256 bytes, index 3 gets
        // offset 768, which map() divides back to 3.
        buffer.m.offset = buffer.index * buffer.length;
        return 0;
    }
    case VIDIOC_QBUF: {
        const auto& buffer = *static_cast<v4l2_buffer*>(argument);
        if (buffer.index >= m_buffers.size())
            return -EINVAL;
        m_queued.push_back(buffer.index);
        return 0;
    }
    case VIDIOC_DQBUF:
        return dequeue(*static_cast<v4l2_buffer*>(argument));
    case VIDIOC_STREAMON:
        m_streaming = true;
        return 0;
    case VIDIOC_STREAMOFF:
        m_streaming = false;
        // Stopping takes back the queued buffers, so they must be queued again before frames can
        // flow; pushed frames stay.
        m_queued.clear();
        return 0;
    default:
        return -ENOTTY;
    }
}

// Needs the mutex held by control(), since it takes none itself.
int FakeVideoDevice::dequeue(v4l2_buffer& buffer)
{
    if (!m_streaming || m_frames.empty() || m_queued.empty())
        return -EAGAIN;
    const Frame frame = std::move(m_frames.front());
    m_frames.pop_front();
    buffer.index = m_queued.front();
    m_queued.pop_front();
    std::vector<std::uint8_t>& memory = m_buffers[buffer.index];
    // A frame longer than the buffer is cut to fit, and bytesused gives the copied length; after a
    // shorter one, older bytes remain beyond it.
    const std::size_t used = std::min(memory.size(), frame.bytes.size());
    std::copy_n(frame.bytes.begin(), used, memory.begin());
    buffer.bytesused = static_cast<std::uint32_t>(used);
    buffer.timestamp = frame.timestamp;
    buffer.flags = (frame.monotonic ? V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC : V4L2_BUF_FLAG_TIMESTAMP_UNKNOWN)
        | (frame.damaged ? V4L2_BUF_FLAG_ERROR : 0U);
    return 0;
}

void* FakeVideoDevice::map(int, std::size_t length, std::uint32_t offset)
{
    std::lock_guard lock(m_mutex);
    if (length == 0)
        return nullptr;
    const std::size_t index = offset / length;
    // The length must match the buffer exactly, otherwise the division could land on the wrong
    // one.
    if (index >= m_buffers.size() || m_buffers[index].size() != length)
        return nullptr;
    return m_buffers[index].data();
}

// Nothing to undo: map() hands out memory that m_buffers owns.
void FakeVideoDevice::unmap(void*, std::size_t) {}

// Tests the state under the lock, then sleeps without it so that pushes can get in. Draining the
// eventfd happens before the next test, so a push at any moment is either seen there or wakes the
// following poll.
VideoDeviceWait FakeVideoDevice::wait(int, int wakeFd)
{
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_unplugged)
                return {.broken = true};
            if (m_streaming && !m_frames.empty() && !m_queued.empty())
                return {.readable = true};
        }
        pollfd waits[] = {{m_signal, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 && errno != EINTR)
            return {.error = errno};
        // The wake descriptor is left undrained, so it stays readable for later waits.
        if (waits[1].revents != 0)
            return {.woken = true};
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_signal, &count, sizeof count);
    }
}

void FakeVideoDevice::signal()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_signal, &one, sizeof one);
}

} // namespace ostrel
