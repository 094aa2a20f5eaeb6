/*
 * Streams from a V4L2 node through memory-mapped buffers. V4L2CameraCapture::open() resolves the
 * id to a node and has a V4L2Session negotiate a format, map and queue the buffers, all on the
 * caller's thread. start() then launches the one thread that turns streaming on, waits, dequeues,
 * decodes, requeues and calls the handlers. stop() wakes and joins that thread before the
 * destructor unmaps the buffers and closes the descriptors. The size, buffers and decoder are set
 * before the thread exists, so it reads them without a lock.
 */
#include "Platform/CameraCapture/V4L2CameraCapture.hpp"

#include "Platform/CameraCapture/CameraFrameDecoder.hpp"
#include "Platform/CameraCapture/VideoDevice.hpp"
#include "Platform/CaptureDevices/V4L2Cameras.hpp"

#include <linux/videodev2.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

namespace ostrel {

namespace {

// Enough buffers that the driver keeps filling while one is decoded, few enough that a slow
// receiver sees fresh frames rather than a backlog.
constexpr std::uint32_t bufferCount = 4;

// Takes a positive errno; device calls return it negated, so callers flip the sign first.
CameraCaptureFailure failureOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return CameraCaptureFailure::deviceMissing;
    case EACCES:
    case EPERM:
        return CameraCaptureFailure::accessDenied;
    case EBUSY:
        return CameraCaptureFailure::deviceBusy;
    default:
        return CameraCaptureFailure::failed;
    }
}

// The card field has a fixed size and may be full with no terminator, so the length is bounded by
// the field.
std::string cardName(const v4l2_capability& capability)
{
    const auto* card = reinterpret_cast<const char*>(capability.card);
    return std::string(card, strnlen(card, sizeof capability.card));
}

// A stamp of 12 s and 500000 µs becomes 12.5 s after the steady clock's epoch.
std::chrono::steady_clock::time_point captureTime(const v4l2_buffer& buffer)
{
    const bool monotonic = (buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
    // Stamps from another or unknown clock cannot be compared with the steady clock, and an
    // all-zero one was not filled in; the time of dequeuing stands in for both.
    if (!monotonic || (buffer.timestamp.tv_sec == 0 && buffer.timestamp.tv_usec == 0))
        return std::chrono::steady_clock::now();
    // The steady clock is CLOCK_MONOTONIC, the clock these timestamps are taken on.
    const auto since = std::chrono::seconds(buffer.timestamp.tv_sec) + std::chrono::microseconds(buffer.timestamp.tv_usec);
    return std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(since));
}

struct MappedBuffer {
    void* start = nullptr;
    std::size_t length = 0;
};

// The device is borrowed and must outlive the session. The descriptors, mappings and thread are
// owned, and a session runs once: after stop() it cannot start again.
class V4L2Session final : public CameraCaptureSession {
public:
    V4L2Session(VideoDevice& device, std::string uniqueID, CameraCaptureHandlers handlers)
        : m_device(device)
        , m_uniqueID(std::move(uniqueID))
        , m_handlers(std::move(handlers))
    {
    }

    ~V4L2Session() override
    {
        // The thread reads the mapped memory, so it must have ended before release() unmaps it.
        stop();
        release();
    }

    V4L2Session(const V4L2Session&) = delete;
    V4L2Session& operator=(const V4L2Session&) = delete;

    std::optional<CameraCaptureFailure> open(const std::filesystem::path& node);

    std::string uniqueID() const override { return m_uniqueID; }
    std::string localizedName() const override { return m_name; }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    void start() override;
    void stop() override;

private:
    std::optional<CameraCaptureFailure> chooseFormat();
    std::optional<CameraCaptureFailure> mapBuffers();
    void run() noexcept;
    // False when streaming must end.
    bool takeFrame();
    void fail(CameraCaptureFailure failure) noexcept;
    void release();

    VideoDevice& m_device;
    const std::string m_uniqueID;
    const CameraCaptureHandlers m_handlers;
    std::string m_name;
    int m_width = 0;
    int m_height = 0;
    int m_fd = -1;
    int m_wake = -1;
    std::vector<MappedBuffer> m_buffers;
    std::unique_ptr<CameraFrameDecoder> m_decoder;

    std::mutex m_lock;
    bool m_started = false;
    bool m_stopped = false;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

// May return at any step with resources half acquired; the destructor copes, since unset
// descriptors stay -1 and m_buffers lists only what was mapped.
std::optional<CameraCaptureFailure> V4L2Session::open(const std::filesystem::path& node)
{
    const int fd = m_device.open(node);
    if (fd < 0)
        return failureOf(-fd);
    m_fd = fd;
    v4l2_capability capability {};
    if (const int error = m_device.control(m_fd, VIDIOC_QUERYCAP, &capability))
        return failureOf(-error);
    // When the flag is set, device_caps describes this very node, while capabilities covers the
    // whole device, whose other nodes may do the capturing.
    const std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps
                                                                                : capability.capabilities;
    if ((caps & V4L2_CAP_VIDEO_CAPTURE) == 0 || (caps & V4L2_CAP_STREAMING) == 0)
        return CameraCaptureFailure::formatUnsupported;
    m_name = cardName(capability);
    if (const auto failure = chooseFormat())
        return failure;
    if (const auto failure = mapBuffers())
        return failure;
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        return CameraCaptureFailure::failed;
    return std::nullopt;
}

// Keeps the camera's current format if the decoder reads it, and otherwise switches to YUYV, or to
// Motion-JPEG when YUYV is not offered.
std::optional<CameraCaptureFailure> V4L2Session::chooseFormat()
{
    v4l2_format format {};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (const int error = m_device.control(m_fd, VIDIOC_G_FMT, &format))
        return failureOf(-error);
    if (!CameraFrameDecoder::reads(format.fmt.pix.pixelformat)) {
        std::uint32_t chosen = 0;
        for (std::uint32_t index = 0;; ++index) {
            v4l2_fmtdesc offered {};
            offered.index = index;
            offered.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            // The driver refuses the first index past its list, which ends the loop; any other
            // error ends it too, with what was found so far.
            if (m_device.control(m_fd, VIDIOC_ENUM_FMT, &offered) != 0)
                break;
            // YUYV wins in either order: after Motion-JPEG it replaces it, and before it the
            // nonzero choice keeps Motion-JPEG out.
            if (offered.pixelformat == V4L2_PIX_FMT_YUYV || (chosen == 0 && offered.pixelformat == V4L2_PIX_FMT_MJPEG))
                chosen = offered.pixelformat;
        }
        if (chosen == 0)
            return CameraCaptureFailure::formatUnsupported;
        // The rest of the struct still holds the values just read, so the current size is
        // requested again.
        format.fmt.pix.pixelformat = chosen;
        if (const int error = m_device.control(m_fd, VIDIOC_S_FMT, &format))
            return failureOf(-error);
        // Setting a format may succeed with a different one written back, so the result is tested
        // again.
        if (!CameraFrameDecoder::reads(format.fmt.pix.pixelformat))
            return CameraCaptureFailure::formatUnsupported;
    }
    // Read only now, because the driver may have adjusted the size along with the format.
    m_width = static_cast<int>(format.fmt.pix.width);
    m_height = static_cast<int>(format.fmt.pix.height);
    if (m_width <= 0 || m_height <= 0)
        return CameraCaptureFailure::failed;
    m_decoder = std::make_unique<CameraFrameDecoder>(format.fmt.pix.pixelformat, m_width, m_height,
        static_cast<int>(format.fmt.pix.bytesperline));
    return std::nullopt;
}

std::optional<CameraCaptureFailure> V4L2Session::mapBuffers()
{
    v4l2_requestbuffers request {};
    request.count = bufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (const int error = m_device.control(m_fd, VIDIOC_REQBUFS, &request))
        return failureOf(-error);
    // The driver may grant a number other than the one requested. With a single buffer it would
    // have nothing to fill while a frame is being decoded.
    if (request.count < 2)
        return CameraCaptureFailure::failed;
    for (std::uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer {};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        if (const int error = m_device.control(m_fd, VIDIOC_QUERYBUF, &buffer))
            return failureOf(-error);
        MappedBuffer mapped;
        mapped.length = buffer.length;
        mapped.start = m_device.map(m_fd, buffer.length, buffer.m.offset);
        if (!mapped.start)
            return CameraCaptureFailure::failed;
        // Recorded before queuing, so that a refusal on the next step still gets this mapping
        // undone.
        m_buffers.push_back(mapped);
        // Every buffer is queued here, so the driver has somewhere to write as soon as streaming
        // begins.
        if (const int error = m_device.control(m_fd, VIDIOC_QBUF, &buffer))
            return failureOf(-error);
    }
    return std::nullopt;
}

void V4L2Session::start()
{
    std::lock_guard lock(m_lock);
    if (m_started || m_stopped)
        return;
    m_started = true;
    // Created under the lock: a concurrent stop() either comes first and prevents the thread, or
    // comes later and finds it to join.
    m_thread = std::thread([this] { run(); });
}

void V4L2Session::stop()
{
    {
        std::lock_guard lock(m_lock);
        if (m_stopped)
            return;
        // The lock is dropped before the join; a handler calling start() meanwhile would otherwise
        // block on it forever.
        m_stopped = true;
    }
    // Set before the wake-up, so that the thread sees it however it leaves its wait.
    m_stopping = true;
    if (m_wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }
    if (m_thread.joinable())
        m_thread.join();
    // Reached also by a session that never started or failed to open, where a refusal is harmless
    // and ignored.
    if (m_fd >= 0) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        [[maybe_unused]] const int ignored = m_device.control(m_fd, VIDIOC_STREAMOFF, &type);
    }
}

// Streaming is turned on here and not in start(), so a refusal reaches onFailure like any later
// loss. Each failure is followed by a return, which keeps it to one report.
void V4L2Session::run() noexcept
{
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (const int error = m_device.control(m_fd, VIDIOC_STREAMON, &type)) {
        fail(failureOf(-error));
        return;
    }
    while (!m_stopping) {
        const VideoDeviceWait wait = m_device.wait(m_fd, m_wake);
        // Tested before error and broken, so a stop that coincides with a loss ends quietly.
        if (wait.woken || m_stopping)
            return;
        if (wait.error != 0) {
            fail(CameraCaptureFailure::failed);
            return;
        }
        if (wait.broken) {
            fail(CameraCaptureFailure::deviceLost);
            return;
        }
        if (wait.readable && !takeFrame())
            return;
    }
}

// Dequeues one buffer, decodes it and gives the buffer back before the handler runs.
bool V4L2Session::takeFrame()
{
    v4l2_buffer buffer {};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (const int error = m_device.control(m_fd, VIDIOC_DQBUF, &buffer)) {
        // No frame was ready after all; the session goes back to waiting.
        if (error == -EAGAIN)
            return true;
        fail(error == -ENODEV || error == -ENXIO || error == -EIO ? CameraCaptureFailure::deviceLost
                                                                   : CameraCaptureFailure::failed);
        return false;
    }
    CameraFrame frame;
    // Taken before decoding, so that a fallback to the current time does not include the decoder's
    // work.
    frame.capturedAt = captureTime(buffer);
    // The index comes from the driver and is checked before it selects a mapping; a flagged or
    // out-of-range buffer leaves pixels null.
    if ((buffer.flags & V4L2_BUF_FLAG_ERROR) == 0 && buffer.index < m_buffers.size()) {
        const MappedBuffer& mapped = m_buffers[buffer.index];
        // Limits the driver's byte count to the mapping, so the decoder cannot read past its end.
        const std::size_t used = std::min<std::size_t>(buffer.bytesused, mapped.length);
        frame.pixels = m_decoder->decode(static_cast<const std::uint8_t*>(mapped.start), used);
    }
    // Requeued even when the frame was bad, or the driver would run out of buffers after a few of
    // them. The pixels already live in a buffer of their own, so a slow handler does not hold the
    // driver's memory.
    if (const int error = m_device.control(m_fd, VIDIOC_QBUF, &buffer)) {
        fail(error == -ENODEV ? CameraCaptureFailure::deviceLost : CameraCaptureFailure::failed);
        return false;
    }
    // A damaged frame is skipped; the next one usually decodes.
    if (!frame.pixels || !m_handlers.onFrame || m_stopping)
        return true;
    try {
        m_handlers.onFrame(std::move(frame));
    } catch (const std::exception&) {
        // A frame its receiver could not take is dropped; streaming goes on.
    }
    return true;
}

void V4L2Session::fail(CameraCaptureFailure failure) noexcept
{
    // A failure seen while stopping is a consequence of the stop and is not reported.
    if (m_stopping || !m_handlers.onFailure)
        return;
    try {
        m_handlers.onFailure(failure);
    } catch (const std::exception&) {
        // Nothing is left to tell: the session is over either way.
    }
}

// Runs once the thread has ended. Descriptors go back to -1 and the list is emptied, so a second
// call would do nothing.
void V4L2Session::release()
{
    for (const MappedBuffer& mapped : m_buffers)
        m_device.unmap(mapped.start, mapped.length);
    m_buffers.clear();
    if (m_fd >= 0)
        m_device.close(m_fd);
    if (m_wake >= 0)
        ::close(m_wake);
    m_fd = -1;
    m_wake = -1;
}

} // namespace

// A null probe or device selects the system's own. A device passed in is not owned and must
// outlive this object and its sessions.
V4L2CameraCapture::V4L2CameraCapture(std::unique_ptr<VideoNodeProbe> probe, VideoDevice* device)
    : m_probe(probe ? std::move(probe) : std::make_unique<LinuxVideoNodeProbe>())
    , m_device(device ? *device : VideoDevice::system())
{
}

CameraCaptureOpened V4L2CameraCapture::open(const std::string& uniqueID, CameraCaptureHandlers handlers)
{
    const std::optional<VideoNode> node = V4L2Cameras::node(m_probe->nodes(), uniqueID);
    if (!node)
        return {nullptr, CameraCaptureFailure::deviceMissing};
    auto session = std::make_unique<V4L2Session>(m_device, uniqueID, std::move(handlers));
    // On failure the session is destroyed on return, which closes and unmaps whatever it had
    // acquired; no handler has run by then.
    if (const auto failure = session->open(node->path))
        return {nullptr, failure};
    return {std::move(session), std::nullopt};
}

} // namespace ostrel
