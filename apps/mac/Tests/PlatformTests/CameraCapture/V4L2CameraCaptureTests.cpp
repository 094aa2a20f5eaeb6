/*
 * Runs the V4L2 capture against a fake video device and a fake node probe, so no camera hardware
 * is involved. The probe describes one camera, open finds it by its persistent name, and the
 * session turns frames pushed into the device into handler calls. Received collects those calls
 * under a mutex and lets the test thread wait for them. The cases follow a session from opening
 * through start and stop to its destruction, the choice of pixel format with its failures, and the
 * loss of the device while streaming.
 */
#include "Platform/CameraCapture/FakeVideoDevice.hpp"
#include "Platform/CameraCapture/V4L2CameraCapture.hpp"
#include "Platform/CaptureDevices/FakeVideoNodeProbe.hpp"

#include "Wait.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace ostrel {
namespace {

// Serves both as the node's persistent name and as the id given to open, so the two have to stay
// equal for the camera to be found.
constexpr const char* cameraID = "usb-Fake_Cam-video-index0";

std::unique_ptr<FakeVideoNodeProbe> oneCamera()
{
    VideoNode node;
    node.path = "/dev/video0";
    node.driver = "uvcvideo";
    node.card = "Fake Cam";
    node.deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    node.captureFormats = {V4L2_PIX_FMT_YUYV};
    node.persistentName = cameraID;
    auto probe = std::make_unique<FakeVideoNodeProbe>();
    probe->setNodes({node});
    return probe;
}

// What a session delivered, for the test thread to wait on.
class Received {
public:
    // Both handlers capture this, so a Received has to outlive the session that holds them. The
    // tests declare it before the opened result, which is therefore destroyed first.
    CameraCaptureHandlers handlers()
    {
        return {[this](CameraFrame&& frame) {
                    std::lock_guard lock(m_mutex);
                    m_frames.push_back(std::move(frame));
                    m_changed.notify_all();
                },
            [this](CameraCaptureFailure failure) {
                std::lock_guard lock(m_mutex);
                m_failures.push_back(failure);
                m_changed.notify_all();
            }};
    }

    // The counts are lower bounds: waitFor(1, 1) also returns true with three frames. An exact
    // number needs its own check afterwards. Returns false when the counts are not reached within
    // 5 seconds.
    bool waitFor(std::size_t frames, std::size_t failures = 0)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return m_frames.size() >= frames && m_failures.size() >= failures; });
    }

    // Returns a copy made under the lock, so the caller can inspect it while further frames
    // arrive.
    std::vector<CameraFrame> frames()
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }

    std::vector<CameraCaptureFailure> failures()
    {
        std::lock_guard lock(m_mutex);
        return m_failures;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CameraFrame> m_frames;
    std::vector<CameraCaptureFailure> m_failures;
};

// YUYV takes two bytes per pixel, so 16 by 8 gives 256 bytes. Even offsets hold brightness and odd
// ones colour; 128 is neutral colour, which makes the picture grey.
std::vector<std::uint8_t> greyYUYV(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> bytes(2 * width * height);
    for (std::size_t index = 0; index < bytes.size(); index += 2) {
        bytes[index] = 126;
        bytes[index + 1] = 128;
    }
    return bytes;
}

TEST(V4L2CameraCapture, StreamsDecodedFramesStampedWithTheDriversMonotonicTime)
{
    FakeVideoDevice device({});
    V4L2CameraCapture capture(oneCamera(), &device);
    Received received;
    CameraCaptureOpened opened = capture.open(cameraID, received.handlers());
    ASSERT_TRUE(opened.session);
    EXPECT_EQ(opened.session->localizedName(), "Fake Cam");
    EXPECT_EQ(opened.session->uniqueID(), cameraID);
    // A device with default settings offers 16 by 8, the size that each pushed buffer is built
    // for.
    EXPECT_EQ(std::pair(opened.session->width(), opened.session->height()), std::pair(16, 8));
    EXPECT_FALSE(device.isStreaming()) << "a session streams only once started";

    opened.session->start();
    // The stamp is seconds and microseconds: 5 s and 250000 µs must come out as 5250 ms.
    device.pushFrame(greyYUYV(16, 8), {5, 250000});
    device.pushFrame(greyYUYV(16, 8), {5, 290000}, /*monotonic=*/true, /*damaged=*/true);
    // Read before the push, so a frame stamped on arrival cannot carry an earlier time. The
    // driver's own stamp of zero would fail the comparison.
    const auto beforeUnstamped = std::chrono::steady_clock::now();
    device.pushFrame(greyYUYV(16, 8), {0, 0}, /*monotonic=*/false);
    // Three frames were pushed and one is damaged, so the second to arrive is the last pushed.
    // Waiting for it gives the damaged one its chance to show up wrongly before the exact count is
    // checked.
    ASSERT_TRUE(received.waitFor(2));
    const std::vector<CameraFrame> frames = received.frames();
    ASSERT_EQ(frames.size(), 2U) << "the damaged frame is skipped";
    EXPECT_EQ(frames[0].capturedAt.time_since_epoch(), 5250ms);
    EXPECT_GE(frames[1].capturedAt, beforeUnstamped) << "a frame of another clock is stamped on arrival";
    ASSERT_TRUE(frames[0].pixels);
    EXPECT_EQ(frames[0].pixels->format(), pixelFormatBGRA);
    EXPECT_EQ(frames[0].pixels->width(), 16);

    opened.session->stop();
    EXPECT_FALSE(device.isStreaming());
    device.pushFrame(greyYUYV(16, 8), {6, 0});
    // A frame that must not come cannot be waited for, so the count is watched for 50 ms and has
    // to stay at 2.
    EXPECT_TRUE(testing::stillFalseAfter([&] { return received.frames().size() != 2; }, 50ms));
    EXPECT_EQ(received.frames().size(), 2U);
    EXPECT_TRUE(received.failures().empty());
    // Stopping is checked to end the streaming; the device is expected closed once the session
    // itself is gone.
    opened.session.reset();
    EXPECT_FALSE(device.isOpen());
}

TEST(V4L2CameraCapture, ChoosesAFormatItReadsOrSaysWhyNot)
{
    const struct {
        const char* label;
        FakeVideoDevice::Driver driver;
        std::optional<CameraCaptureFailure> failure;
        // The format the device must be left in after open, on failure too. With EBUSY the switch
        // from grey to YUYV is refused, so grey remains.
        std::uint32_t format;
    } cases[] = {
        {"its current Motion-JPEG is kept", {.formats = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG}, .currentFormat = V4L2_PIX_FMT_MJPEG},
            std::nullopt, V4L2_PIX_FMT_MJPEG},
        {"another current format gives way to YUYV", {.formats = {V4L2_PIX_FMT_GREY, V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV}, .currentFormat = V4L2_PIX_FMT_GREY},
            std::nullopt, V4L2_PIX_FMT_YUYV},
        {"or to Motion-JPEG", {.formats = {V4L2_PIX_FMT_GREY, V4L2_PIX_FMT_MJPEG}, .currentFormat = V4L2_PIX_FMT_GREY},
            std::nullopt, V4L2_PIX_FMT_MJPEG},
        {"nothing readable", {.formats = {V4L2_PIX_FMT_GREY}, .currentFormat = V4L2_PIX_FMT_GREY},
            CameraCaptureFailure::formatUnsupported, V4L2_PIX_FMT_GREY},
        {"no streaming", {.caps = V4L2_CAP_VIDEO_CAPTURE}, CameraCaptureFailure::formatUnsupported, V4L2_PIX_FMT_YUYV},
        {"held by another program", {.formats = {V4L2_PIX_FMT_GREY, V4L2_PIX_FMT_YUYV}, .currentFormat = V4L2_PIX_FMT_GREY, .formatError = EBUSY},
            CameraCaptureFailure::deviceBusy, V4L2_PIX_FMT_GREY},
        {"refused to this user", {.openError = EACCES}, CameraCaptureFailure::accessDenied, V4L2_PIX_FMT_YUYV},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FakeVideoDevice device(c.driver);
        V4L2CameraCapture capture(oneCamera(), &device);
        Received received;
        const CameraCaptureOpened opened = capture.open(cameraID, received.handlers());
        EXPECT_EQ(opened.failure, c.failure);
        // A session and a failure exclude each other: exactly one of them is present in each case.
        EXPECT_EQ(opened.session != nullptr, !c.failure.has_value());
        EXPECT_EQ(device.currentFormat(), c.format);
    }
}

TEST(V4L2CameraCapture, ReportsACameraUnpluggedWhileStreamingOnce)
{
    FakeVideoDevice device({});
    V4L2CameraCapture capture(oneCamera(), &device);
    Received received;
    CameraCaptureOpened opened = capture.open(cameraID, received.handlers());
    ASSERT_TRUE(opened.session);
    opened.session->start();
    device.pushFrame(greyYUYV(16, 8), {1, 0});
    ASSERT_TRUE(received.waitFor(1));
    device.unplug();
    // The failure has to be in before stop is called, or stopping could end the session before the
    // loss is noticed.
    ASSERT_TRUE(received.waitFor(1, 1));
    opened.session->stop();
    // Compares the whole list, so a second report of the same loss, for instance one caused by
    // stop, fails here.
    EXPECT_EQ(received.failures(), std::vector {CameraCaptureFailure::deviceLost});
    EXPECT_EQ(received.frames().size(), 1U);
}

} // namespace
} // namespace ostrel
