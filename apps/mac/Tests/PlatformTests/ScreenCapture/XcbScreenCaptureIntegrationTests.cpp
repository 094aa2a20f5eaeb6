// The X11 screen-capture backend against the Xvfb of the test services (1920 × 1080, no window
// manager): windows painted here in known colours must appear in the delivered frames at the
// configured size and rate, and vanish, showing what lies beneath, when the filter keeps them out.
// The system sound is the PulseAudio null sink's monitor.
#include "Platform/ScreenCapture/XcbScreenCapture.hpp"

#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"
#include "TestTone.hpp"
#include "Wait.hpp"
#include "XPainter.hpp"
#include "XTestInput.hpp"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t blue = 0x0000FF;
constexpr std::uint32_t red = 0xFF0000;
constexpr std::uint32_t green = 0x00FF00;
constexpr std::int32_t patternProcess = 77777;

// What arrived: every frame's stamp and size, but only the newest picture, since the stream
// lends out no more than its queue depth of buffers at once.
struct Arrival {
    int width = 0;
    int height = 0;
    PixelFormat format = 0;
    std::chrono::steady_clock::time_point capturedAt;
};

class Collector final : public ScreenStreamOutput {
public:
    void streamDidOutputScreen(const ScreenFrame& frame) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_frames.push_back({frame.buffer->width(), frame.buffer->height(), frame.buffer->format(), frame.capturedAt});
        m_latest = frame.buffer;
        m_changed.notify_all();
    }
    PixelBufferRef latest()
    {
        const std::lock_guard lock(m_mutex);
        return m_latest;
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
        ++m_blocks;
        m_changed.notify_all();
    }
    void streamDidStop(const std::string& message) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_stops.push_back(message);
        m_changed.notify_all();
    }
    void streamDidLoseAudio(const std::string& message) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_audioLosses.push_back(message);
        m_changed.notify_all();
    }

    // The frames after the first `skip`, once `count` of them arrived (at most 5 s).
    std::vector<Arrival> await(std::size_t count, std::size_t skip = 0)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 5s, [&] { return m_frames.size() >= skip + count; });
        if (m_frames.size() < skip + count)
            return {};
        return {m_frames.begin() + static_cast<std::ptrdiff_t>(skip), m_frames.end()};
    }
    std::vector<std::string> stops()
    {
        const std::lock_guard lock(m_mutex);
        return m_stops;
    }
    std::vector<std::string> audioLosses()
    {
        const std::lock_guard lock(m_mutex);
        return m_audioLosses;
    }
    std::size_t frameCount()
    {
        const std::lock_guard lock(m_mutex);
        return m_frames.size();
    }
    bool awaitPeak(float level)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 8s, [&] { return m_peak > level; });
    }
    void resetPeak()
    {
        const std::lock_guard lock(m_mutex);
        m_peak = 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Arrival> m_frames;
    PixelBufferRef m_latest;
    std::vector<std::string> m_stops;
    std::vector<std::string> m_audioLosses;
    float m_peak = 0;
    int m_blocks = 0;
};

std::uint32_t colourAt(const PixelBuffer& buffer, int x, int y)
{
    const std::uint8_t* pixel = buffer.plane(0) + buffer.bytesPerRow(0) * y + static_cast<std::size_t>(x) * 4;
    return (std::uint32_t {pixel[2]} << 16) | (std::uint32_t {pixel[1]} << 8) | pixel[0];
}

ScreenCaptureConfiguration halfSizeAtTenFrames()
{
    ScreenCaptureConfiguration configuration;
    configuration.width = 960;
    configuration.height = 540;
    configuration.showsCursor = false;
    configuration.minimumFrameInterval = 100ms;
    return configuration;
}

std::uint32_t firstDisplay()
{
    const std::vector<ShareableScreen> screens = XcbShareableContent().screens();
    return screens.empty() ? 0 : screens.front().displayID;
}

// A blue window with a red one above it; the red one holds a green square.
struct Scene {
    testing::XPainter painter;
    xcb_window_t beneath = XCB_NONE;
    xcb_window_t pattern = XCB_NONE;

    Scene()
    {
        beneath = painter.window({.x = 200, .y = 200, .width = 800, .height = 600, .colour = blue});
        pattern = painter.window(
            {.x = 400, .y = 300, .width = 400, .height = 300, .colour = red, .processID = patternProcess});
        painter.window({.x = 100, .y = 100, .width = 100, .height = 80, .parent = pattern, .colour = green});
    }
};

TEST(XcbScreenCapture, DeliversTheDisplayAtTheConfiguredSizeAndRateWithoutKeptOutWindows)
{
    Scene scene;
    ASSERT_TRUE(scene.painter.usable()) << "needs the X server of scripts/test-services";
    auto collector = std::make_shared<Collector>();
    XcbScreenCapture capture;
    const std::unique_ptr<ScreenStream> stream
        = capture.makeStream(ScreenContentFilter::display(firstDisplay()), halfSizeAtTenFrames(), collector);
    stream->addScreenOutput(collector);
    stream->startCapture();

    const std::vector<Arrival> frames = collector->await(6);
    ASSERT_EQ(frames.size(), 6u) << ::testing::PrintToString(collector->stops());
    for (const Arrival& frame : frames) {
        EXPECT_EQ(frame.format, pixelFormatBGRA);
        EXPECT_EQ(frame.width, 960);
        EXPECT_EQ(frame.height, 540);
    }
    const double seconds = std::chrono::duration<double>(frames.back().capturedAt - frames.front().capturedAt).count();
    const double interval = seconds / static_cast<double>(frames.size() - 1);
    EXPECT_GT(interval, 0.08);
    EXPECT_LT(interval, 0.2);

    // Screen points halve in the frame: the green square at (550, 440), red at (700, 500), blue at (300, 700).
    const PixelBuffer& shown = *collector->latest();
    EXPECT_EQ(colourAt(shown, 275, 220), green);
    EXPECT_EQ(colourAt(shown, 350, 250), red);
    EXPECT_EQ(colourAt(shown, 150, 350), blue);

    for (const auto& [label, filter] : {
             std::pair {"by window", [&] {
                 ScreenContentFilter f = ScreenContentFilter::display(firstDisplay());
                 f.excludedWindowIDs = {scene.pattern};
                 return f;
             }()},
             std::pair {"by process", [&] {
                 ScreenContentFilter f = ScreenContentFilter::display(firstDisplay());
                 f.excludedProcessIDs = {patternProcess};
                 return f;
             }()},
         }) {
        SCOPED_TRACE(label);
        stream->updateContentFilter(filter);
        ASSERT_EQ(collector->await(2, collector->frameCount() + 1).size(), 2u);
        const PixelBuffer& kept = *collector->latest();
        EXPECT_EQ(colourAt(kept, 275, 220), blue) << "the green square is gone with its window";
        EXPECT_EQ(colourAt(kept, 350, 250), blue);
        EXPECT_EQ(colourAt(kept, 150, 350), blue);
    }

    ScreenContentFilter excepted = ScreenContentFilter::display(firstDisplay());
    excepted.excludedProcessIDs = {patternProcess};
    excepted.exceptedWindowIDs = {scene.pattern};
    stream->updateContentFilter(excepted);
    ASSERT_EQ(collector->await(2, collector->frameCount() + 1).size(), 2u);
    EXPECT_EQ(colourAt(*collector->latest(), 350, 250), red) << "an excepted window stays";
    stream->stopCapture();
}

TEST(XcbScreenCapture, CapturesOneWindowAloneAndRefusesAMissingOne)
{
    Scene scene;
    ASSERT_TRUE(scene.painter.usable());
    // A window above the captured one must not show in its picture.
    scene.painter.window({.x = 450, .y = 350, .width = 50, .height = 50, .colour = blue});
    auto collector = std::make_shared<Collector>();
    XcbScreenCapture capture;
    ScreenCaptureConfiguration configuration = halfSizeAtTenFrames();
    configuration.width = 400;
    configuration.height = 300;
    const std::unique_ptr<ScreenStream> stream
        = capture.makeStream(ScreenContentFilter::window(scene.pattern), configuration, collector);
    stream->addScreenOutput(collector);
    stream->startCapture();
    ASSERT_EQ(collector->await(2).size(), 2u);
    const PixelBuffer& shown = *collector->latest();
    EXPECT_EQ(shown.width(), 400);
    EXPECT_EQ(colourAt(shown, 20, 20), red);
    EXPECT_EQ(colourAt(shown, 75, 75), red) << "the covering window is not part of this window";
    EXPECT_EQ(colourAt(shown, 150, 140), green);
    stream->stopCapture();

    ScreenContentFilter gone = ScreenContentFilter::window(0x7FFFFFF0);
    const std::unique_ptr<ScreenStream> missing = capture.makeStream(gone, configuration, collector);
    EXPECT_THROW(missing->startCapture(), ScreenCaptureError);
}

TEST(XcbScreenCapture, DrawsThePointerOnlyWhenAsked)
{
    Scene scene;
    ASSERT_TRUE(scene.painter.usable());
    testing::XTestInput input;
    ASSERT_TRUE(input.connected());
    input.moveTo(300, 700);
    input.sync();
    // The pixels around the pointer's spot, at full size: all blue without the pointer.
    const auto coloursNearPointer = [&](bool showsCursor) {
        auto collector = std::make_shared<Collector>();
        XcbScreenCapture capture;
        ScreenCaptureConfiguration configuration = halfSizeAtTenFrames();
        configuration.width = 1920;
        configuration.height = 1080;
        configuration.showsCursor = showsCursor;
        const std::unique_ptr<ScreenStream> stream
            = capture.makeStream(ScreenContentFilter::display(firstDisplay()), configuration, collector);
        stream->addScreenOutput(collector);
        stream->startCapture();
        std::set<std::uint32_t> colours;
        if (collector->await(2).size() == 2) {
            const PixelBuffer& shown = *collector->latest();
            for (int y = 680; y < 720; ++y) {
                for (int x = 280; x < 320; ++x)
                    colours.insert(colourAt(shown, x, y));
            }
        }
        stream->stopCapture();
        return colours;
    };
    EXPECT_EQ(coloursNearPointer(false), std::set<std::uint32_t> {blue});
    EXPECT_GT(coloursNearPointer(true).size(), 1u) << "the pointer's image is drawn in";
}

ScreenCaptureConfiguration withSound()
{
    ScreenCaptureConfiguration configuration = halfSizeAtTenFrames();
    configuration.capturesAudio = true;
    return configuration;
}

// The first display's stream, its frames and sound going to `collector`.
std::unique_ptr<ScreenStream> startedStream(XcbScreenCapture& capture, const ScreenCaptureConfiguration& configuration,
    const std::shared_ptr<Collector>& collector)
{
    std::unique_ptr<ScreenStream> stream
        = capture.makeStream(ScreenContentFilter::display(firstDisplay()), configuration, collector);
    stream->addScreenOutput(collector);
    stream->addAudioOutput(collector);
    stream->startCapture();
    return stream;
}

TEST(XcbScreenCapture, HearsAToneFromTheSystemSound)
{
    const std::filesystem::path tone = testing::TestHome::path() / "tone.wav";
    const ProcessResult made = testing::writeTone(tone, /*sampleRate=*/48000, /*channels=*/2, /*seconds=*/3);
    ASSERT_EQ(made.exit, (ProcessExit {0, false})) << made.error;

    auto collector = std::make_shared<Collector>();
    XcbScreenCapture capture;
    const ScreenCaptureConfiguration configuration = withSound();
    const std::unique_ptr<ScreenStream> stream = startedStream(capture, configuration, collector);
    ASSERT_FALSE(collector->await(1).empty());
    const auto player = testing::playSound(tone);
    EXPECT_TRUE(collector->awaitPeak(0.3F)) << "the tone reaches the stream as system sound";
    stream->stopCapture();
}


std::string pactl(const std::vector<std::string>& arguments)
{
    const ProcessResult result = runProcess({.program = "/usr/bin/pactl", .arguments = arguments}, 10s);
    EXPECT_EQ(result.exit, (ProcessExit {0, false})) << result.error;
    return result.output;
}

// Null sinks a test adds and makes the default output; the session's own null sink is the
// default again afterwards, and whatever is still loaded goes.
class Outputs {
public:
    ~Outputs()
    {
        (void)pactl({"set-default-sink", "ostrel_null"});
        for (const auto& [name, module] : m_modules)
            (void)runProcess({.program = "/usr/bin/pactl", .arguments = {"unload-module", module}}, 10s);
    }

    void addDefault(const std::string& name)
    {
        std::string module = pactl({"load-module", "module-null-sink", "sink_name=" + name});
        module.erase(module.find_last_not_of(" \n") + 1);
        m_modules[name] = module;
        (void)pactl({"set-default-sink", name});
    }

    void remove(const std::string& name)
    {
        (void)pactl({"unload-module", m_modules.at(name)});
        m_modules.erase(name);
    }

private:
    std::map<std::string, std::string> m_modules;
};

TEST(XcbScreenCapture, SystemSoundFollowsTheNewDefaultOutputAfterTheOldOneWentAway)
{
    const std::filesystem::path tone = testing::TestHome::path() / "tone.wav";
    const ProcessResult made = testing::writeTone(tone, /*sampleRate=*/48000, /*channels=*/2, /*seconds=*/20);
    ASSERT_EQ(made.exit, (ProcessExit {0, false})) << made.error;
    Outputs outputs;
    outputs.addDefault("ostrel_first");

    auto collector = std::make_shared<Collector>();
    XcbScreenCapture capture;
    const ScreenCaptureConfiguration configuration = withSound();
    const std::unique_ptr<ScreenStream> stream = startedStream(capture, configuration, collector);
    ASSERT_FALSE(collector->await(1).empty());
    {
        const auto player = testing::playSound(tone, "ostrel_first");
        ASSERT_TRUE(collector->awaitPeak(0.3F));
    }

    // The output goes away, and the stream says so; another becomes the default and the choice
    // is applied again.
    outputs.remove("ostrel_first");
    ASSERT_TRUE(testing::until([&] { return !collector->audioLosses().empty(); }, 5s));
    EXPECT_EQ(collector->audioLosses(), std::vector<std::string> {"The sound device went away."});
    outputs.addDefault("ostrel_second");
    collector->resetPeak();
    stream->updateConfiguration(configuration);
    {
        const auto player = testing::playSound(tone, "ostrel_second");
        EXPECT_TRUE(collector->awaitPeak(0.3F)) << "the new default output is heard";
    }

    // Off and on again quicker than a frame: the stream still opens the sound afresh, on the
    // default output of the moment.
    outputs.addDefault("ostrel_third");
    collector->resetPeak();
    ScreenCaptureConfiguration silent = configuration;
    silent.capturesAudio = false;
    stream->updateConfiguration(silent);
    stream->updateConfiguration(configuration);
    {
        const auto player = testing::playSound(tone, "ostrel_third");
        EXPECT_TRUE(collector->awaitPeak(0.3F)) << "the toggle is seen";
    }
    stream->stopCapture();
    EXPECT_TRUE(collector->stops().empty());
    EXPECT_EQ(collector->audioLosses().size(), 1U);
}

} // namespace
} // namespace ostrel
