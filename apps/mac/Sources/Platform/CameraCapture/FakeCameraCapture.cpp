/*
 * Gives tests a camera backend with no device behind it. A successful open() creates one feed and
 * shares it between the returned session and lastFeed(), so the code under test starts and stops
 * the same object the test drives. Frames and device losses go through m_faults, which calls back
 * into the feed to run the handlers. The camera list, the forced failures and the log of opens are
 * guarded by one mutex.
 */
#include "Platform/CameraCapture/FakeCameraCapture.hpp"

#include <algorithm>
#include <cstring>

namespace ostrel {

namespace {

// Its only state is the shared feed, so a test holding that feed can still query it after the
// session is destroyed.
class FakeSession final : public CameraCaptureSession {
public:
    explicit FakeSession(std::shared_ptr<FakeCameraCaptureFeed> feed)
        : m_feed(std::move(feed))
    {
    }
    ~FakeSession() override { m_feed->stop(); }
    FakeSession(const FakeSession&) = delete;
    FakeSession& operator=(const FakeSession&) = delete;

    std::string uniqueID() const override { return m_feed->camera().uniqueID; }
    std::string localizedName() const override { return m_feed->camera().localizedName; }
    int width() const override { return m_feed->camera().width; }
    int height() const override { return m_feed->camera().height; }
    void start() override { m_feed->start(); }
    void stop() override { m_feed->stop(); }

private:
    std::shared_ptr<FakeCameraCaptureFeed> m_feed;
};

// Null when the layout is refused or the allocation fails; the loop condition tests the buffer, so
// nothing is written then.
PixelBufferRef filled(int width, int height, std::uint8_t blue)
{
    const auto layout = PixelLayout::of(pixelFormatBGRA, width, height);
    if (!layout)
        return nullptr;
    PixelBufferRef buffer = PixelBuffer::allocate(*layout, /*shareable=*/false);
    for (int row = 0; buffer && row < height; ++row) {
        std::uint8_t* pixel = buffer->plane(0) + static_cast<std::size_t>(row) * buffer->bytesPerRow(0);
        for (int column = 0; column < width; ++column, pixel += 4) {
            // Memory order is blue, green, red, alpha: blue 7 gives 07 40 80 FF in each pixel, so
            // the first byte tells frames apart.
            const std::uint8_t bgra[] = {blue, 0x40, 0x80, 0xFF};
            std::memcpy(pixel, bgra, 4);
        }
    }
    return buffer;
}

} // namespace

// The callback captures this, so a feed must stay at one address for its whole life.
FakeCameraCaptureFeed::FakeCameraCaptureFeed(FakeCamera camera, CameraCaptureHandlers handlers)
    : m_camera(std::move(camera))
    , m_handlers(std::move(handlers))
    , m_faults([this](CameraFrame&& frame) { return deliverLocked(std::move(frame)); })
{
}

bool FakeCameraCaptureFeed::isStarted() const
{
    return m_faults.isStarted();
}

bool FakeCameraCaptureFeed::isStopped() const
{
    return m_faults.isStopped();
}

// Hands over a recipe for the frame, not a finished one, and m_faults decides what becomes of it.
bool FakeCameraCaptureFeed::deliver(std::chrono::steady_clock::time_point capturedAt, std::uint8_t blue)
{
    return m_faults.deliver(
        [&] { return CameraFrame {filled(m_camera.width, m_camera.height, blue), capturedAt}; });
}

void FakeCameraCaptureFeed::setStalled(bool stalled)
{
    m_faults.setStalled(stalled);
}

void FakeCameraCaptureFeed::dropNext(int count)
{
    m_faults.dropNext(count);
}

void FakeCameraCaptureFeed::loseDevice(CameraCaptureFailure failure)
{
    m_faults.lose([this, failure] {
        if (m_handlers.onFailure)
            m_handlers.onFailure(failure);
    });
}

void FakeCameraCaptureFeed::start()
{
    m_faults.start();
}

void FakeCameraCaptureFeed::stop()
{
    m_faults.stop();
}

// False when there is no frame handler or the picture could not be allocated, so deliver() does
// not count it as handled.
bool FakeCameraCaptureFeed::deliverLocked(CameraFrame&& frame)
{
    if (!m_handlers.onFrame || !frame.pixels)
        return false;
    m_handlers.onFrame(std::move(frame));
    return true;
}

CameraCaptureOpened FakeCameraCapture::open(const std::string& uniqueID, CameraCaptureHandlers handlers)
{
    std::lock_guard lock(m_mutex);
    // Logged before the checks, so openedIDs() includes failed attempts and repeats.
    m_opened.push_back(uniqueID);
    // A forced failure wins over the camera list, even for an id that is not listed.
    if (const auto failure = m_failures.find(uniqueID); failure != m_failures.end())
        return {nullptr, failure->second};
    const auto found = std::find_if(m_cameras.begin(), m_cameras.end(),
        [&uniqueID](const FakeCamera& camera) { return camera.uniqueID == uniqueID; });
    if (found == m_cameras.end())
        return {nullptr, CameraCaptureFailure::deviceMissing};
    // The feed gets its own copy of the camera, so a later setCameras() leaves open sessions
    // unchanged.
    m_lastFeed = std::make_shared<FakeCameraCaptureFeed>(*found, std::move(handlers));
    return {std::make_unique<FakeSession>(m_lastFeed), std::nullopt};
}

void FakeCameraCapture::setCameras(std::vector<FakeCamera> cameras)
{
    std::lock_guard lock(m_mutex);
    m_cameras = std::move(cameras);
}

void FakeCameraCapture::setOpenFailure(const std::string& uniqueID, std::optional<CameraCaptureFailure> failure)
{
    std::lock_guard lock(m_mutex);
    if (failure)
        m_failures[uniqueID] = *failure;
    else
        m_failures.erase(uniqueID);
}

std::vector<std::string> FakeCameraCapture::openedIDs() const
{
    std::lock_guard lock(m_mutex);
    return m_opened;
}

std::shared_ptr<FakeCameraCaptureFeed> FakeCameraCapture::lastFeed() const
{
    std::lock_guard lock(m_mutex);
    return m_lastFeed;
}

} // namespace ostrel
