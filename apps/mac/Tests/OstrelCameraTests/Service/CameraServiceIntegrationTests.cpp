#include "OstrelCameraKit/CameraFrameError.hpp"
#include "OstrelCameraKit/CameraPixels.hpp"
#include "OstrelCameraKit/CameraStreamClient.hpp"
#include "Platform/VirtualCamera/CameraWire.hpp"
#include "Support/ChildProcess.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::ThrowsError;

fs::path runtimeFolder()
{
    return std::getenv("XDG_RUNTIME_DIR");
}

fs::path thisProgram()
{
    return fs::read_symlink("/proc/self/exe");
}

// Starts the service in the test's runtime folder, admitting `application` as the studio, and
// waits until it listens.
std::unique_ptr<ChildProcess> startService(const fs::path& application)
{
    ProcessOptions options;
    options.program = testing::builtProgram("OstrelCamera");
    options.environment["OSTREL_CAMERA_APPLICATION"] = application.string();
    auto service = ChildProcess::launch(options);
    const fs::path sink = CameraWire::socketPath(runtimeFolder(), StreamDirection::sink);
    for (int attempt = 0; attempt < 500 && !CameraWire::connectTo(sink).isOpen(); ++attempt)
        std::this_thread::sleep_for(10ms);
    return service;
}

// Reads the camera on its own thread and notes, per frame, its host time and two pixels: one in
// the middle of the picture and the top-left corner.
class CameraReader {
public:
    struct Seen {
        std::uint64_t hostTime;
        std::uint8_t middle;
        std::uint8_t corner;
    };

    CameraReader() : m_client(StreamDirection::source, runtimeFolder())
    {
        m_client.start(5s);
        EXPECT_EQ(m_client.setProperties({1, std::nullopt}, 5s).activeFormatIndex, 1);
        m_thread = std::jthread([this](std::stop_token stop) { read(stop); });
    }

    std::vector<Seen> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    void read(std::stop_token stop)
    {
        try {
            while (!stop.stop_requested()) {
                auto event = m_client.next(50ms);
                // Frames sent before the switch to BGRA took effect are left out.
                if (!event || !event->sample || event->sample->pixels->format() != pixelFormatBGRA)
                    continue;
                const PixelBuffer& pixels = *event->sample->pixels;
                const std::uint8_t* middle = pixels.plane(0) + 540 * pixels.bytesPerRow(0) + 960 * 4;
                std::lock_guard lock(m_mutex);
                m_seen.push_back({event->hostTimeInNanoseconds, middle[1], pixels.plane(0)[1]});
            }
        } catch (const CameraFrameError&) {
            // The service ended; the test sees what was read until then.
        }
    }

    CameraStreamClient m_client;
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
    std::jthread m_thread;
};

constexpr std::uint8_t idleGray = 14;

TEST(CameraService, RefusesAWriterThatIsNotTheStudioButLetsItRead)
{
    const auto service = startService(testing::builtProgram("OstrelCamera"));
    CameraStreamClient writer(StreamDirection::sink, runtimeFolder());
    EXPECT_THAT([&] { writer.start(5s); }, ThrowsError<CameraFrameError>("Ostrel Camera takes its picture only from Ostrel."));
    CameraStreamClient reader(StreamDirection::source, runtimeFolder());
    reader.start(5s);
    EXPECT_THAT([&] { (void)reader.setProperties({2, std::nullopt}, 5s); },
        ThrowsError<CameraFrameError>("Choose a supported camera format."));
    auto frame = reader.next(5s);
    ASSERT_TRUE(frame && frame->sample);
    EXPECT_EQ(frame->sample->pixels->format(), pixelFormat420v);
}

TEST(CameraService, RelaysTheStudiosFramesInOrderAtTheTickRateThenShowsTheIdlePicture)
{
    const auto service = startService(thisProgram());
    CameraReader reader;
    CameraStreamClient writer(StreamDirection::sink, runtimeFolder());
    writer.start(5s);
    CameraStreamClient second(StreamDirection::sink, runtimeFolder());
    EXPECT_THAT([&] { second.start(5s); }, ThrowsError<CameraFrameError>("Ostrel Camera takes its picture only from Ostrel."));

    const CameraPixels pixels(pixelFormatBGRA, /*shareable=*/true, 1920, 1080);
    std::uint64_t lastAcknowledged = 0;
    for (std::uint64_t sequence = 1; sequence <= 8; ++sequence) {
        PixelBufferRef buffer = pixels.makeBuffer();
        std::memset(buffer->plane(0), static_cast<int>(100 + sequence * 10), buffer->bytesPerRow(0) * 1080);
        ASSERT_TRUE(writer.write(CameraPixels::sampleBuffer(buffer, MediaTime{static_cast<std::int64_t>(sequence), 30}), sequence));
        const auto acknowledged = writer.next(5s);
        ASSERT_TRUE(acknowledged);
        EXPECT_EQ(acknowledged->sequenceNumber, sequence);
        lastAcknowledged = acknowledged->hostTimeInNanoseconds;
    }

    std::vector<CameraReader::Seen> seen;
    for (int attempt = 0; attempt < 300; ++attempt) {
        seen = reader.seen();
        if (!seen.empty() && seen.back().corner == idleGray && seen.back().hostTime > lastAcknowledged)
            break;
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_GE(seen.size(), 40U);

    // The studio's shades arrive in the order written, each shown for at least one tick.
    std::vector<std::uint8_t> shades;
    for (const auto& frame : seen) {
        if (frame.corner != idleGray && (shades.empty() || shades.back() != frame.middle))
            shades.push_back(frame.middle);
    }
    EXPECT_EQ(shades, (std::vector<std::uint8_t>{110, 120, 130, 140, 150, 160, 170, 180}));

    // 30 frames a second by the service's host clock: never more frames than ticks, and most
    // frames one tick apart (a busy machine may delay single ticks).
    const std::uint64_t span = seen.back().hostTime - seen.front().hostTime;
    EXPECT_LE(seen.size() - 1, span / 33'333'333 + 2);
    std::vector<std::uint64_t> intervals;
    for (std::size_t index = 1; index < seen.size(); ++index)
        intervals.push_back(seen[index].hostTime - seen[index - 1].hostTime);
    std::nth_element(intervals.begin(), intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2), intervals.end());
    EXPECT_NEAR(static_cast<double>(intervals[intervals.size() / 2]), 33'333'333.0, 8'000'000.0);

    // The last frame stays up for one second after it was taken, then the idle picture shows.
    const auto firstIdle = std::find_if(seen.begin(), seen.end(),
        [&](const auto& frame) { return frame.hostTime > lastAcknowledged && frame.corner == idleGray; });
    ASSERT_NE(firstIdle, seen.end());
    EXPECT_GE(firstIdle->hostTime - lastAcknowledged, 1'000'000'000U);
    EXPECT_LT(firstIdle->hostTime - lastAcknowledged, 2'000'000'000U);
    EXPECT_EQ(std::prev(firstIdle)->middle, 180);

    // Once the studio disconnects, a new studio instance is admitted.
    writer.stop();
    { CameraStreamClient ended = std::move(writer); }
    std::this_thread::sleep_for(100ms);
    second = CameraStreamClient(StreamDirection::sink, runtimeFolder());
    second.start(5s);
}

TEST(CameraService, FailureToStartIsReportedWithExitStatusOne)
{
    const auto running = startService(thisProgram());
    struct Case {
        const char* label;
        bool withoutRuntimeFolder;
        const char* message;
    };
    for (const Case& c : {Case{"second service", false, "Another Ostrel Camera is already running."},
             Case{"no runtime folder", true, "The user's runtime folder is not set (XDG_RUNTIME_DIR)."}}) {
        SCOPED_TRACE(c.label);
        ProcessOptions options;
        options.program = testing::builtProgram("OstrelCamera");
        if (c.withoutRuntimeFolder)
            options.removedEnvironment.push_back("XDG_RUNTIME_DIR");
        const ProcessResult result = runProcess(options, 10s);
        EXPECT_EQ(result.exit, (ProcessExit{1, false}));
        EXPECT_EQ(result.error, std::string("Ostrel Camera could not start: ") + c.message + "\n");
    }
}

} // namespace
} // namespace ostrel
