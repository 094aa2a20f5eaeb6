// The portal screen capture against the headless Wayland session of the test services (sway at
// 1920 × 1080 on #336699, PipeWire, the desktop portal with its chooser off): a window placed here
// in a known colour must show in the delivered frames where sway put it, and the cast must end
// with the lost-display words when the desktop's portal backend goes away mid-stream. The
// desktop's restore token is kept in the settings with the name of what was shared and offered at
// the next start of that choice; a token the desktop no longer knows makes it ask once more and is
// replaced. System sound is the PulseAudio null sink's monitor, as on X11.
#include "Platform/ScreenCapture/PortalScreenCapture.hpp"
#include "Platform/ScreenCapture/ScreenCastChoices.hpp"

#include "Platform/UserDefaults/FakeUserDefaults.hpp"
#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"
#include "TestTone.hpp"
#include "Wait.hpp"
#include "WaylandSession.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t background = testing::WaylandSession::background;
constexpr std::uint32_t probeColour = 0x20C040;

class Collector final : public ScreenStreamOutput {
public:
    void streamDidOutputScreen(const ScreenFrame& frame) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        ++m_frames;
        m_latest = frame.buffer;
        m_latestAt = frame.capturedAt;
    }
    void streamDidOutputAudio(const AudioSampleBuffer& block) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        const std::vector<std::uint8_t> bytes = block.data.value_or(std::vector<std::uint8_t> {});
        for (std::size_t offset = 0; offset + 4 <= bytes.size(); offset += 4) {
            float sample = 0;
            std::memcpy(&sample, bytes.data() + offset, 4);
            m_peak = std::max(m_peak, std::fabs(sample));
        }
    }
    void streamDidStop(const std::string& message) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_stops.push_back(message);
    }
    void streamDidLoseAudio(const std::string&) noexcept override {}

    PixelBufferRef latest()
    {
        const std::lock_guard lock(m_mutex);
        return m_latest;
    }
    std::chrono::steady_clock::time_point latestAt()
    {
        const std::lock_guard lock(m_mutex);
        return m_latestAt;
    }
    std::size_t frames()
    {
        const std::lock_guard lock(m_mutex);
        return m_frames;
    }
    std::vector<std::string> stops()
    {
        const std::lock_guard lock(m_mutex);
        return m_stops;
    }
    float peak()
    {
        const std::lock_guard lock(m_mutex);
        return m_peak;
    }

private:
    std::mutex m_mutex;
    float m_peak = 0;
    std::size_t m_frames = 0;
    PixelBufferRef m_latest;
    std::chrono::steady_clock::time_point m_latestAt;
    std::vector<std::string> m_stops;
};

std::uint32_t colourAt(const PixelBuffer& buffer, int x, int y)
{
    const std::uint8_t* pixel = buffer.plane(0) + buffer.bytesPerRow(0) * y + static_cast<std::size_t>(x) * 4;
    return (std::uint32_t {pixel[2]} << 16) | (std::uint32_t {pixel[1]} << 8) | pixel[0];
}

// Where the frame differs from the session's background with the probe at (300, 200), 640 × 400:
// its corners inside, and the background just outside each edge and far from it.
std::vector<std::string> probeSceneMisses(const PixelBuffer& frame)
{
    std::vector<std::string> misses;
    const auto expect = [&](int x, int y, std::uint32_t colour) {
        if (colourAt(frame, x, y) != colour)
            misses.push_back(std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(colourAt(frame, x, y)));
    };
    for (const auto& [x, y] : {std::pair {50, 50}, {1900, 20}, {100, 1000}, {299, 400}, {941, 400}, {620, 199}, {620, 601}})
        expect(x, y, background);
    for (const auto& [x, y] : {std::pair {310, 230}, {938, 210}, {305, 598}, {938, 598}, {620, 400}})
        expect(x, y, probeColour);
    return misses;
}

ScreenCaptureConfiguration fullSizeAtThirtyFrames()
{
    ScreenCaptureConfiguration configuration;
    configuration.width = 1920;
    configuration.height = 1080;
    configuration.showsCursor = true;
    configuration.minimumFrameInterval = 33ms;
    return configuration;
}

// The session of the test services, and the windows a test puts on it.
class PortalScreenCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = testing::WaylandSession::missing();
        ASSERT_TRUE(missing.empty()) << missing;
    }

    void placeWindow(const std::string& appID, std::uint32_t colour, const std::vector<std::string>& command,
        int x, int y, int width, int height)
    {
        auto window = testing::WaylandSession::placeWindow(appID, colour, command, x, y, width, height);
        ASSERT_TRUE(window) << "sway took no rule for " << appID;
        m_windows.push_back(std::move(window));
    }

    static void services(const std::string& command)
    {
        ASSERT_TRUE(testing::WaylandSession::services(command)) << command;
    }

    void keepScreenMoving() { m_windows.push_back(testing::WaylandSession::keepScreenMoving()); }

    FakeUserDefaults m_settings;
    std::vector<std::unique_ptr<ChildProcess>> m_windows;
};

const ScreenContentFilter chosenOnTheDesktop = ScreenContentFilter::display(ScreenCastChoices::chooserDisplayID);

// The one display choice restored from a token; none when there is not exactly one.
std::optional<ScreenCastChoice> restoredDisplay(const UserDefaults& settings)
{
    const std::vector<ScreenCastChoice> choices = ScreenCastChoices::load(settings);
    if (choices.size() != 1 || choices.front().kind != ScreenContentFilter::Kind::display)
        return std::nullopt;
    return choices.front();
}

TEST_F(PortalScreenCaptureTest, DeliversTheDisplayWithTheBackgroundAndThePlacedWindow)
{
    ASSERT_NO_FATAL_FAILURE(placeWindow("ostrel-probe", probeColour, {"sleep", "600"}, 300, 200, 640, 400));
    ASSERT_NO_FATAL_FAILURE(keepScreenMoving());
    auto collector = std::make_shared<Collector>();
    PortalScreenCapture capture(m_settings, testing::WaylandSession::bus());
    const auto stream = capture.makeStream(chosenOnTheDesktop, fullSizeAtThirtyFrames(), collector);
    stream->addScreenOutput(collector);
    const int asked = testing::WaylandSession::chooserAsks();
    stream->startCapture();

    // The probe shows once sway has placed it; the first pictures may show it still settling.
    std::vector<std::string> misses = {"no frame"};
    ASSERT_TRUE(testing::until([&] {
        const PixelBufferRef frame = collector->latest();
        misses = frame ? probeSceneMisses(*frame) : std::vector<std::string> {"no frame"};
        return misses.empty();
    }, 10s)) << ::testing::PrintToString(misses) << ", stops " << ::testing::PrintToString(collector->stops())
             << " after " << collector->frames() << " frames";
    EXPECT_EQ(testing::WaylandSession::chooserAsks(), asked + 1) << "without a token the desktop asks";
    const PixelBufferRef frame = collector->latest();
    EXPECT_EQ(frame->format(), pixelFormatBGRA);
    EXPECT_EQ(frame->width(), 1920);
    EXPECT_EQ(frame->height(), 1080);
    EXPECT_EQ(frame->plane(0)[3], 0xFF) << "frames are opaque";

    // Frames follow the configured pace (30 a second), not the desktop's.
    const std::size_t before = collector->frames();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(testing::until([&] { return collector->frames() >= before + 30; }, 3s));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(seconds, 0.8);
    EXPECT_LT(seconds, 1.6);
    // Each frame carries when the screen showed it, on the monotonic clock, as the compositor
    // places it in a take: a new picture's arrival, a repeat's tick (its buffer keeps its arrival).
    EXPECT_LT(std::chrono::steady_clock::now() - collector->latestAt(), 200ms);
    stream->stopCapture();
    EXPECT_TRUE(collector->stops().empty());

    // The desktop's token is kept as a choice named by what was shared, and offered again: the next
    // start of that choice shares the display at once.
    const std::optional<ScreenCastChoice> restored = restoredDisplay(m_settings);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->name, "Display 1920 × 1080");
    auto again = std::make_shared<Collector>();
    const auto second = capture.makeStream(ScreenContentFilter::display(restored->id), fullSizeAtThirtyFrames(), again);
    second->addScreenOutput(again);
    second->startCapture();
    EXPECT_TRUE(testing::until([&] { return again->frames() > 0; }, 10s));
    EXPECT_EQ(testing::WaylandSession::chooserAsks(), asked + 1) << "with the token the desktop does not ask again";
    second->stopCapture();
    const std::optional<ScreenCastChoice> kept = restoredDisplay(m_settings);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->id, restored->id) << "the same choice, its token kept up to date";
}

// Without repeats the cast sends a picture as the desktop sends one, so a still desktop's picture
// goes out once; with them it goes out again at every frame as its own buffer, which keeps the
// time it arrived while each frame carries its own.
TEST_F(PortalScreenCaptureTest, AStillDesktopsPictureGoesOutOnceWithoutRepeatsAndAsItsOwnBufferWithThem)
{
    ASSERT_NO_FATAL_FAILURE(placeWindow("ostrel-probe", probeColour, {"sleep", "600"}, 300, 200, 640, 400));
    auto collector = std::make_shared<Collector>();
    PortalScreenCapture capture(m_settings, testing::WaylandSession::bus());
    ScreenCaptureConfiguration configuration = fullSizeAtThirtyFrames();
    configuration.repeatsStillFrames = false;
    const auto stream = capture.makeStream(chosenOnTheDesktop, configuration, collector);
    stream->addScreenOutput(collector);
    stream->startCapture();
    ASSERT_TRUE(testing::until([&] {
        const PixelBufferRef frame = collector->latest();
        return frame && probeSceneMisses(*frame).empty();
    }, 10s)) << ::testing::PrintToString(collector->stops());
    // Once the desktop stands still, half a second (fifteen frames' time) passes without a frame.
    const bool rests = testing::until([&] {
        const std::size_t count = collector->frames();
        std::this_thread::sleep_for(500ms);
        return collector->frames() == count;
    }, 5s);
    EXPECT_TRUE(rests) << collector->frames() << " frames of a still desktop";

    configuration.repeatsStillFrames = true;
    stream->updateConfiguration(configuration);
    const std::size_t before = collector->frames();
    ASSERT_TRUE(testing::until([&] { return collector->frames() >= before + 10; }, 3s)) << "repeats at the frame rate";
    const std::optional<std::chrono::steady_clock::time_point> arrived = collector->latest()->capturedAt();
    ASSERT_TRUE(arrived.has_value());
    EXPECT_GT(collector->latestAt() - *arrived, 200ms) << "the picture that arrived before, sent again";
    stream->stopCapture();
}

// A token the portal cannot read fails the call, and the stream asks again without it; one it
// reads but does not know makes the desktop ask by itself. Either way the desktop asks once, and
// the new token replaces the stale one under the same choice.
TEST_F(PortalScreenCaptureTest, AsksOnceMoreWhenTheDesktopRefusesATokenAndKeepsTheNewOne)
{
    ASSERT_NO_FATAL_FAILURE(keepScreenMoving());
    for (const std::string stale : {"a-token-the-desktop-never-gave", "6d1e0a52-4b1c-4a8e-9f3e-2c5b7d9a1e40"}) {
        SCOPED_TRACE(stale);
        const nlohmann::json choice = {{"token", stale}, {"name", "Display 1920 × 1080"}, {"x", 0}, {"y", 0},
            {"width", 1920}, {"height", 1080}, {"used", 1}};
        m_settings.setValue(ScreenCastChoices::settingsKey, nlohmann::json {{"display:1234", choice}});
        PortalScreenCapture capture(m_settings, testing::WaylandSession::bus());
        const int asked = testing::WaylandSession::chooserAsks();

        auto collector = std::make_shared<Collector>();
        const auto stream = capture.makeStream(ScreenContentFilter::display(1234), fullSizeAtThirtyFrames(), collector);
        stream->addScreenOutput(collector);
        stream->startCapture();
        ASSERT_TRUE(testing::until([&] { return collector->frames() > 0; }, 10s))
            << "stops " << ::testing::PrintToString(collector->stops());
        stream->stopCapture();
        EXPECT_EQ(testing::WaylandSession::chooserAsks(), asked + 1) << "the desktop asks once, not more";
        const std::optional<ScreenCastChoice> kept = restoredDisplay(m_settings);
        ASSERT_TRUE(kept.has_value()) << m_settings.value(ScreenCastChoices::settingsKey)->dump().size();
        EXPECT_EQ(kept->id, 1234u) << "the same display, so the same choice";
        EXPECT_NE(kept->token, stale);

        // The new token works: the next start does not ask.
        auto again = std::make_shared<Collector>();
        const auto second = capture.makeStream(ScreenContentFilter::display(1234), fullSizeAtThirtyFrames(), again);
        second->addScreenOutput(again);
        second->startCapture();
        EXPECT_TRUE(testing::until([&] { return again->frames() > 0; }, 10s));
        second->stopCapture();
        EXPECT_EQ(testing::WaylandSession::chooserAsks(), asked + 1);
    }
}

// The preview refreshes its filter all the time: the entry the running cast was kept under is the
// same source and goes on streaming; another entry is another cast, which the desktop is asked for.
TEST_F(PortalScreenCaptureTest, AnotherEntryPickedWhileStreamingOpensACastForIt)
{
    ASSERT_NO_FATAL_FAILURE(keepScreenMoving());
    PortalScreenCapture capture(m_settings, testing::WaylandSession::bus());
    const int asked = testing::WaylandSession::chooserAsks();
    {
        auto first = std::make_shared<Collector>();
        const auto chosen = capture.makeStream(chosenOnTheDesktop, fullSizeAtThirtyFrames(), first);
        chosen->addScreenOutput(first);
        chosen->startCapture();
        ASSERT_TRUE(testing::until([&] { return first->frames() > 0 && restoredDisplay(m_settings); }, 10s));
        // The entry the cast's token went to is the same source: no second cast.
        chosen->updateContentFilter(ScreenContentFilter::display(restoredDisplay(m_settings)->id));
        const std::size_t before = first->frames();
        ASSERT_TRUE(testing::until([&] { return first->frames() > before + 5; }, 5s));
        chosen->stopCapture();
    }
    EXPECT_EQ(testing::WaylandSession::chooserAsks(), asked + 1);

    auto collector = std::make_shared<Collector>();
    const ScreenContentFilter restored = ScreenContentFilter::display(restoredDisplay(m_settings)->id);
    const auto stream = capture.makeStream(restored, fullSizeAtThirtyFrames(), collector);
    stream->addScreenOutput(collector);
    stream->startCapture();
    ASSERT_TRUE(testing::until([&] { return collector->frames() > 0; }, 10s));
    stream->updateContentFilter(restored);
    EXPECT_EQ(testing::WaylandSession::chooserAsks(), asked + 1) << "the restored choice shares without asking";

    // The chooser picked while the restored choice streams: a new cast, asked for.
    stream->updateContentFilter(chosenOnTheDesktop);
    EXPECT_TRUE(testing::until([&] { return testing::WaylandSession::chooserAsks() == asked + 2; }, 10s));
    const std::size_t switched = collector->frames();
    EXPECT_TRUE(testing::until([&] { return collector->frames() > switched + 5; }, 10s)) << "the new cast streams";
    stream->stopCapture();
    EXPECT_TRUE(collector->stops().empty()) << ::testing::PrintToString(collector->stops());
}

TEST_F(PortalScreenCaptureTest, RefusesAWindowWhereTheDesktopSharesMonitorsOnly)
{
    auto collector = std::make_shared<Collector>();
    PortalScreenCapture capture(m_settings, testing::WaylandSession::bus());
    const auto stream = capture.makeStream(ScreenContentFilter::window(7), fullSizeAtThirtyFrames(), collector);
    // The start returns at once (a desktop may ask a person); the refusal stops the stream.
    stream->startCapture();
    ASSERT_TRUE(testing::until([&] { return !collector->stops().empty(); }, 10s));
    EXPECT_EQ(collector->stops(), std::vector<std::string> {"The desktop offers no window sharing."});
    EXPECT_EQ(collector->frames(), 0u);
    stream->stopCapture();
}

TEST_F(PortalScreenCaptureTest, HearsAToneFromTheSystemSoundBesideThePicture)
{
    const std::filesystem::path tone = testing::TestHome::path() / "tone.wav";
    const ProcessResult made = testing::writeTone(tone, /*sampleRate=*/48000, /*channels=*/2, /*seconds=*/3);
    ASSERT_EQ(made.exit, (ProcessExit {0, false})) << made.error;
    ASSERT_NO_FATAL_FAILURE(keepScreenMoving());
    auto collector = std::make_shared<Collector>();
    PortalScreenCapture capture(m_settings, testing::WaylandSession::bus());
    ScreenCaptureConfiguration configuration = fullSizeAtThirtyFrames();
    configuration.capturesAudio = true;
    const auto stream = capture.makeStream(chosenOnTheDesktop, configuration, collector);
    stream->addScreenOutput(collector);
    stream->addAudioOutput(collector);
    stream->startCapture();
    ASSERT_TRUE(testing::until([&] { return collector->frames() > 0; }, 10s));

    const auto player = testing::playSound(tone);
    EXPECT_TRUE(testing::until([&] { return collector->peak() > 0.3F; }, 8s)) << "the tone reaches the stream";
    stream->stopCapture();
}

TEST_F(PortalScreenCaptureTest, ReportsTheDisplayLostWhenThePortalBackendStopsMidStream)
{
    ASSERT_NO_FATAL_FAILURE(keepScreenMoving());
    auto collector = std::make_shared<Collector>();
    PortalScreenCapture capture(m_settings, testing::WaylandSession::bus());
    const auto stream = capture.makeStream(chosenOnTheDesktop, fullSizeAtThirtyFrames(), collector);
    stream->addScreenOutput(collector);
    stream->startCapture();
    ASSERT_TRUE(testing::until([&] { return collector->frames() > 5; }, 10s));

    services("stop-portal-backend");
    const bool stopped = testing::until([&] { return !collector->stops().empty(); }, 10s);
    services("start-portal-backend");
    ASSERT_TRUE(stopped) << "no loss reported after " << collector->frames() << " frames";
    EXPECT_EQ(collector->stops(), std::vector<std::string> {"The display is not available."});
    const std::size_t after = collector->frames();
    EXPECT_TRUE(testing::stillFalseAfter([&] { return collector->frames() > after; }, 300ms)) << "frames after the loss";
    stream->stopCapture();
}

// A display lost when the portal's backend went away comes back when the same entry is picked
// again once the desktop is there: a new cast with the kept token, which the desktop shares without
// asking.
TEST_F(PortalScreenCaptureTest, ALostDisplayComesBackWhenItsEntryIsPickedAgainWithoutAskingTheDesktop)
{
    ASSERT_NO_FATAL_FAILURE(keepScreenMoving());
    PortalScreenCapture capture(m_settings, testing::WaylandSession::bus());
    {
        auto first = std::make_shared<Collector>();
        const auto chosen = capture.makeStream(chosenOnTheDesktop, fullSizeAtThirtyFrames(), first);
        chosen->addScreenOutput(first);
        chosen->startCapture();
        ASSERT_TRUE(testing::until([&] { return first->frames() > 0 && restoredDisplay(m_settings); }, 10s));
        chosen->stopCapture();
    }
    const int asked = testing::WaylandSession::chooserAsks();
    const ScreenContentFilter kept = ScreenContentFilter::display(restoredDisplay(m_settings)->id);
    auto collector = std::make_shared<Collector>();
    const auto stream = capture.makeStream(kept, fullSizeAtThirtyFrames(), collector);
    stream->addScreenOutput(collector);
    stream->startCapture();
    ASSERT_TRUE(testing::until([&] { return collector->frames() > 5; }, 10s));

    services("stop-portal-backend");
    const bool lost = testing::until([&] { return !collector->stops().empty(); }, 10s);
    services("start-portal-backend");
    ASSERT_TRUE(lost);
    const std::size_t before = collector->frames();

    stream->updateContentFilter(kept);
    EXPECT_TRUE(testing::until([&] { return collector->frames() > before + 5; }, 10s))
        << "the display is back; stops " << ::testing::PrintToString(collector->stops());
    EXPECT_EQ(testing::WaylandSession::chooserAsks(), asked) << "the kept token shares it without asking";
    stream->stopCapture();
    EXPECT_EQ(collector->stops(), std::vector<std::string> {"The display is not available."});
    ASSERT_TRUE(restoredDisplay(m_settings).has_value());
    EXPECT_EQ(restoredDisplay(m_settings)->id, kept.displayID) << "still the one choice";
}

} // namespace
} // namespace ostrel
