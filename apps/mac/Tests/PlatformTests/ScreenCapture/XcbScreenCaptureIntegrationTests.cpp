// The X11 screen-capture backend against the Xvfb of the test services (1920 × 1080, no window
// manager): windows painted here in known colours must appear in the delivered frames at the
// configured size and rate, and vanish, showing what lies beneath, when the filter keeps them out:
// the desktop's own background and the windows below, each in its shape, as the screen shows them
// with that window unmapped. The system sound is the PulseAudio null sink's monitor.
#include "Platform/ScreenCapture/XcbScreenCapture.hpp"

#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "Support/ChildProcess.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "SinkRecording.hpp"
#include "SoundServer.hpp"
#include "TestTone.hpp"
#include "Wait.hpp"
#include "XPainter.hpp"
#include "XTestInput.hpp"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <fstream>

#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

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
    const PixelBuffer* buffer = nullptr; // for telling whether two frames share one
};

class Collector final : public ScreenStreamOutput {
public:
    void streamDidOutputScreen(const ScreenFrame& frame) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_frames.push_back(
            {frame.buffer->width(), frame.buffer->height(), frame.buffer->format(), frame.capturedAt, frame.buffer.get()});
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

// The desktop behind the windows, set as a person's desktop sets it, for as long as it lives; the
// server's own background comes back afterwards.
class RootBackground {
public:
    // Through xsetroot: a colour, and no pixmap to name.
    void solid(const std::string& colour)
    {
        const ProcessResult set = runProcess({.program = "/usr/bin/xsetroot", .arguments = {"-solid", colour}}, 10s);
        EXPECT_EQ(set.exit, (ProcessExit {0, false})) << set.error;
    }

    RootBackground()
        : m_x(XcbConnection::open())
    {
    }

    ~RootBackground()
    {
        if (!m_x)
            return;
        xcb_connection_t* connection = m_x->get();
        const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(connection, m_x->root(), XCB_CW_BACK_PIXMAP, &none);
        xcb_clear_area(connection, 0, m_x->root(), 0, 0, 0, 0);
        for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
            xcb_delete_property(connection, m_x->root(), atom(name));
        if (m_pixmap != XCB_NONE)
            xcb_free_pixmap(connection, m_pixmap);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    RootBackground(const RootBackground&) = delete;
    RootBackground& operator=(const RootBackground&) = delete;

    // What a wallpaper setter does: a picture of the screen's size (here bands of two colours, so
    // no one colour stands for it), set as the background and named in the root's properties.
    void wallpaper(std::uint32_t first, std::uint32_t second)
    {
        ASSERT_TRUE(m_x);
        xcb_connection_t* connection = m_x->get();
        m_pixmap = xcb_generate_id(connection);
        const auto width = static_cast<std::uint16_t>(m_x->rootWidth());
        const auto height = static_cast<std::uint16_t>(m_x->rootHeight());
        xcb_create_pixmap(connection, 24, m_pixmap, m_x->root(), width, height);
        const xcb_gcontext_t pen = xcb_generate_id(connection);
        for (std::int16_t band = 0; band * 90 < height; ++band) {
            const std::uint32_t colour = band % 2 == 0 ? first : second;
            xcb_create_gc(connection, pen, m_pixmap, XCB_GC_FOREGROUND, &colour);
            const xcb_rectangle_t stripe {0, static_cast<std::int16_t>(band * 90), width, 90};
            xcb_poly_fill_rectangle(connection, m_pixmap, pen, 1, &stripe);
            xcb_free_gc(connection, pen);
        }
        xcb_change_window_attributes(connection, m_x->root(), XCB_CW_BACK_PIXMAP, &m_pixmap);
        xcb_clear_area(connection, 0, m_x->root(), 0, 0, 0, 0);
        for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, m_x->root(), atom(name), XCB_ATOM_PIXMAP, 32, 1,
                &m_pixmap);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

private:
    std::uint32_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(m_x->get(),
            xcb_intern_atom(m_x->get(), 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    std::optional<XcbConnection> m_x;
    xcb_pixmap_t m_pixmap = XCB_NONE;
};

// The screen as the server shows it, BGRA with an opaque fourth byte.
std::vector<std::uint8_t> screenshot(int width, int height)
{
    const std::optional<XcbConnection> x = XcbConnection::open();
    if (!x)
        return {};
    xcb_get_image_reply_t* reply = xcb_get_image_reply(x->get(),
        xcb_get_image(x->get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x->root(), 0, 0, static_cast<std::uint16_t>(width),
            static_cast<std::uint16_t>(height), ~0u),
        nullptr);
    std::vector<std::uint8_t> pixels;
    if (reply && xcb_get_image_data_length(reply) == width * height * 4) {
        const std::uint8_t* data = xcb_get_image_data(reply);
        pixels.assign(data, data + static_cast<std::size_t>(width) * height * 4);
        for (std::size_t index = 3; index < pixels.size(); index += 4)
            pixels[index] = 0xFF;
    }
    std::free(reply);
    return pixels;
}

std::vector<std::uint8_t> pixelsOf(const PixelBuffer& buffer)
{
    std::vector<std::uint8_t> pixels;
    for (int row = 0; row < buffer.height(); ++row) {
        const std::uint8_t* line = buffer.plane(0) + buffer.bytesPerRow(0) * static_cast<std::size_t>(row);
        pixels.insert(pixels.end(), line, line + static_cast<std::size_t>(buffer.width()) * 4);
    }
    // A frame handed over as the server read it leaves its alpha to the reader: opaque.
    if (buffer.alphaUndefined())
        for (std::size_t index = 3; index < pixels.size(); index += 4)
            pixels[index] = 0xFF;
    return pixels;
}

// Kept as `<build>/screenshots/screen-capture/<name>.png`, to be looked at.
void savePicture(const std::vector<std::uint8_t>& bgra, int width, int height, const std::string& name)
{
    const std::filesystem::path raw = testing::TestHome::path() / (name + ".bgra");
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(bgra.data()),
        static_cast<std::streamsize>(bgra.size()));
    testing::makeMovie(std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots" / "screen-capture" / (name + ".png"),
        {"-f", "rawvideo", "-pix_fmt", "bgra", "-s", std::to_string(width) + "x" + std::to_string(height), "-i",
            raw.string(), "-frames:v", "1", "-update", "1"});
}

// A disk `diameter` across, as a bounding shape of one band per row.
std::vector<testing::XPainter::Rectangle> disk(int diameter)
{
    std::vector<testing::XPainter::Rectangle> rows;
    const double radius = diameter / 2.0;
    for (int row = 0; row < diameter; ++row) {
        const double fromCentre = row + 0.5 - radius;
        const double half = std::sqrt(radius * radius - fromCentre * fromCentre);
        rows.push_back({static_cast<std::int16_t>(std::lround(radius - half)), static_cast<std::int16_t>(row),
            static_cast<std::uint16_t>(std::lround(2 * half)), 1});
    }
    return rows;
}

// The first display at its own size with the windows of `process` kept out, as the second frame
// of a stream shows it; null (with a failure) when none came.
PixelBufferRef displayKeepingOut(std::int32_t process)
{
    auto collector = std::make_shared<Collector>();
    XcbScreenCapture capture;
    ScreenCaptureConfiguration configuration = halfSizeAtTenFrames();
    configuration.width = 1920;
    configuration.height = 1080;
    ScreenContentFilter filter = ScreenContentFilter::display(firstDisplay());
    filter.excludedProcessIDs = {process};
    const std::unique_ptr<ScreenStream> stream = capture.makeStream(filter, configuration, collector);
    stream->addScreenOutput(collector);
    stream->startCapture();
    const bool arrived = collector->await(2).size() == 2;
    stream->stopCapture();
    EXPECT_TRUE(arrived) << ::testing::PrintToString(collector->stops());
    return arrived ? collector->latest() : nullptr;
}

TEST(XcbScreenCapture, KeptOutWindowLeavesTheScreenAsItLooksWithoutIt)
{
    constexpr std::uint32_t desktopColour = 0x3A5F7A;
    constexpr std::uint32_t paper = 0xE0E0E0;
    constexpr std::uint32_t studio = 0x202020;
    for (const bool wallpaper : {false, true}) {
        SCOPED_TRACE(wallpaper ? "a wallpaper pixmap" : "a solid colour");
        RootBackground background;
        testing::XPainter painter;
        ASSERT_TRUE(painter.usable()) << "needs the X server of scripts/test-services";
        // The shaped window's picture holds what lay beneath it when it was made, not what lies
        // there now: outside its disk, only the screen beneath may show.
        const std::uint32_t round = painter.window({.x = 700, .y = 450, .width = 300, .height = 300, .colour = red,
            .shape = disk(300)});
        if (wallpaper)
            background.wallpaper(desktopColour, 0x7A5F3A);
        else
            background.solid("#3a5f7a");
        painter.window({.x = 200, .y = 150, .width = 700, .height = 500, .colour = paper});
        painter.raise(round);
        const std::uint32_t kept = painter.window(
            {.x = 550, .y = 300, .width = 800, .height = 420, .colour = studio, .processID = patternProcess});

        const PixelBufferRef shown = displayKeepingOut(patternProcess);
        ASSERT_TRUE(shown);
        const std::vector<std::uint8_t> frame = pixelsOf(*shown);

        painter.unmap(kept);
        const std::vector<std::uint8_t> screen = screenshot(1920, 1080);
        ASSERT_EQ(screen.size(), frame.size());
        const std::string name = wallpaper ? "wallpaper" : "solid";
        savePicture(frame, 1920, 1080, name + "-kept-out-frame");
        savePicture(screen, 1920, 1080, name + "-screen-without-it");

        // Every pixel, counted apart inside and outside the kept-out window's rectangle.
        int differentOutside = 0;
        int differentInside = 0;
        for (int y = 0; y < 1080; ++y) {
            for (int x = 0; x < 1920; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * 1920 + x) * 4;
                if (std::memcmp(&frame[at], &screen[at], 4) == 0)
                    continue;
                const bool inside = x >= 550 && x < 1350 && y >= 300 && y < 720;
                ++(inside ? differentInside : differentOutside);
            }
        }
        EXPECT_EQ(differentOutside, 0);
        EXPECT_EQ(differentInside, 0) << "beneath the kept-out window: the desktop and the windows below";
        EXPECT_EQ(colourAt(*shown, 100, 20), desktopColour) << "the desktop itself";
        EXPECT_EQ(colourAt(*shown, 1200, 380), desktopColour) << "beneath the kept-out window, nothing else";
        EXPECT_EQ(colourAt(*shown, 710, 460), paper) << "the shaped window's corner shows the window below";
        EXPECT_EQ(colourAt(*shown, 990, 740), desktopColour) << "its far corner, the desktop";
        EXPECT_EQ(colourAt(*shown, 850, 600), red) << "the shaped window's disk";
    }
}

// A window with an alpha channel (depth 32, as a translucent program's), opaque green, in its own
// xcb connection for as long as it lives; null without a 32-bit visual.
class AlphaWindow {
public:
    AlphaWindow(std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height)
        : m_x(XcbConnection::open())
    {
        if (!m_x)
            return;
        xcb_connection_t* connection = m_x->get();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_visualid_t visual = 0;
        for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem > 0 && visual == 0; xcb_depth_next(&depth))
            if (depth.data->depth == 32 && xcb_depth_visuals_length(depth.data) > 0)
                visual = xcb_depth_visuals(depth.data)[0].visual_id;
        if (visual == 0)
            return;
        const xcb_colormap_t colours = xcb_generate_id(connection);
        xcb_create_colormap(connection, XCB_COLORMAP_ALLOC_NONE, colours, screen->root, visual);
        m_window = xcb_generate_id(connection);
        const std::uint32_t values[] = {0xFF00FF00, 0, colours};
        xcb_create_window(connection, 32, m_window, screen->root, x, y, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            visual, XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, values);
        xcb_map_window(connection, m_window);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    [[nodiscard]] bool made() const { return m_window != 0; }

private:
    std::optional<XcbConnection> m_x;
    xcb_window_t m_window = 0;
};

// Under a window manager a top-level window is its frame, and the program's own window inside it
// carries WM_STATE and the process: the frame goes with it. A window of another depth beneath
// shows through.
TEST(XcbScreenCapture, KeepsOutAFrameByTheClientItHoldsAndShowsAWindowWithAlphaBeneath)
{
    constexpr std::uint32_t grey = 0x808080;
    RootBackground background;
    background.solid("#3a5f7a");
    testing::XPainter painter;
    ASSERT_TRUE(painter.usable()) << "needs the X server of scripts/test-services";
    painter.window({.x = 100, .y = 100, .width = 600, .height = 400, .colour = blue});
    const AlphaWindow alpha(900, 100, 300, 300);
    ASSERT_TRUE(alpha.made()) << "the server offers no 32-bit visual";
    const std::uint32_t frame = painter.window({.x = 400, .y = 200, .width = 700, .height = 400, .colour = grey});
    const std::uint32_t client = painter.window(
        {.x = 10, .y = 30, .width = 680, .height = 360, .parent = frame, .colour = red, .processID = patternProcess});
    {
        const std::optional<XcbConnection> x = XcbConnection::open();
        ASSERT_TRUE(x);
        const std::uint32_t state[] = {1, 0}; // NormalState, no icon
        const xcb_atom_t wmState = painter.atom("WM_STATE");
        xcb_change_property(x->get(), XCB_PROP_MODE_REPLACE, client, wmState, wmState, 32, 2, state);
        std::free(xcb_get_input_focus_reply(x->get(), xcb_get_input_focus(x->get()), nullptr));
    }

    const PixelBufferRef picture = displayKeepingOut(patternProcess);
    ASSERT_TRUE(picture);
    const PixelBuffer& shown = *picture;
    EXPECT_EQ(colourAt(shown, 500, 300), blue) << "the window beneath the frame";
    EXPECT_EQ(colourAt(shown, 405, 205), blue) << "the frame's own border goes with its client";
    EXPECT_EQ(colourAt(shown, 800, 550), 0x3A5F7Au) << "the desktop beneath the frame";
    EXPECT_EQ(colourAt(shown, 1000, 300), green) << "the window with alpha beneath the frame";
    EXPECT_EQ(colourAt(shown, 1150, 150), green) << "and beside it";
}

// A still screen is not read again: the stream goes on at its rate with the last picture, and
// every change of what it shows (a window repainted, the desktop, the pointer) is in the next
// frames, while a kept-out window's repaint changes nothing. Both the frame handed over as the
// server read it and a fitted one.
TEST(XcbScreenCapture, AStillScreenKeepsItsRateAndEveryChangeShows)
{
    constexpr std::uint32_t yellow = 0xFFFF00;
    constexpr std::uint32_t studio = 0x202020;
    constexpr std::int32_t studioProcess = 88888;
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale == 1 ? "as read" : "fitted");
        RootBackground background;
        background.solid("#3a5f7a");
        Scene scene;
        ASSERT_TRUE(scene.painter.usable()) << "needs the X server of scripts/test-services";
        const std::uint32_t kept = scene.painter.window(
            {.x = 1200, .y = 100, .width = 500, .height = 300, .colour = studio, .processID = studioProcess});
        testing::XTestInput pointer;
        pointer.moveTo(1600, 900);
        pointer.sync();
        auto collector = std::make_shared<Collector>();
        XcbScreenCapture capture;
        ScreenCaptureConfiguration configuration = halfSizeAtTenFrames();
        configuration.width = 1920 / scale;
        configuration.height = 1080 / scale;
        configuration.showsCursor = true;
        ScreenContentFilter filter = ScreenContentFilter::display(firstDisplay());
        filter.excludedProcessIDs = {studioProcess};
        const std::unique_ptr<ScreenStream> stream = capture.makeStream(filter, configuration, collector);
        stream->addScreenOutput(collector);
        stream->startCapture();
        const auto at = [&](int x, int y) { return colourAt(*collector->latest(), x / scale, y / scale); };
        // Whether anything but the desktop shows around a spot of the screen.
        const auto marked = [&](int x, int y) {
            const PixelBufferRef shown = collector->latest();
            for (int row = (y - 20) / scale; row < (y + 20) / scale; ++row)
                for (int column = (x - 20) / scale; column < (x + 20) / scale; ++column)
                    if (colourAt(*shown, column, row) != 0x102030)
                        return true;
            return false;
        };

        const std::vector<Arrival> still = collector->await(8);
        ASSERT_EQ(still.size(), 8u) << ::testing::PrintToString(collector->stops());
        const double seconds = std::chrono::duration<double>(still.back().capturedAt - still.front().capturedAt).count();
        EXPECT_LT(seconds / 7, 0.2) << "the still screen keeps its rate";
        EXPECT_EQ(at(300, 700), blue);
        // A frame a reader still holds is never read into again.
        const PixelBufferRef held = collector->latest();
        const std::vector<std::uint8_t> heldPixels = pixelsOf(*held);

        scene.painter.paint(scene.beneath, yellow);
        EXPECT_TRUE(testing::until([&] { return at(300, 700) == yellow; }, 2000ms)) << "a repainted window";
        EXPECT_EQ(pixelsOf(*held), heldPixels) << "the held frame";
        background.solid("#102030");
        EXPECT_TRUE(testing::until([&] { return at(100, 20) == 0x102030; }, 2000ms)) << "the desktop";
        EXPECT_EQ(at(1400, 200), 0x102030u) << "beneath the kept-out window";
        scene.painter.paint(kept, yellow);
        const std::size_t before = collector->frameCount();
        ASSERT_EQ(collector->await(3, before).size(), 3u);
        EXPECT_EQ(at(1400, 200), 0x102030u) << "a kept-out window's repaint stays out";

        pointer.moveTo(1000, 900);
        pointer.sync();
        EXPECT_TRUE(testing::until([&] { return marked(1000, 900); }, 2000ms)) << "the pointer drawn";
        pointer.moveTo(1600, 900);
        pointer.sync();
        EXPECT_TRUE(testing::until([&] { return !marked(1000, 900); }, 2000ms)) << "and moved away";
        stream->stopCapture();
    }
}

// A stream slowed to a picture every half minute, asked for a faster pace, sends its next picture at
// once instead of waiting out the slow interval.
TEST(XcbScreenCapture, AFasterPaceSendsTheNextPictureAtOnce)
{
    Scene scene;
    ASSERT_TRUE(scene.painter.usable()) << "needs the X server of scripts/test-services";
    auto collector = std::make_shared<Collector>();
    XcbScreenCapture capture;
    ScreenCaptureConfiguration configuration = halfSizeAtTenFrames();
    configuration.minimumFrameInterval = 30s;
    const std::unique_ptr<ScreenStream> stream
        = capture.makeStream(ScreenContentFilter::display(firstDisplay()), configuration, collector);
    stream->addScreenOutput(collector);
    stream->startCapture();
    ASSERT_EQ(collector->await(1).size(), 1u) << ::testing::PrintToString(collector->stops());

    const auto asked = std::chrono::steady_clock::now();
    stream->updateConfiguration(halfSizeAtTenFrames());
    const std::vector<Arrival> next = collector->await(1, 1);
    ASSERT_EQ(next.size(), 1u) << "no picture within 5 s of the faster pace";
    EXPECT_GE(next.front().capturedAt, asked);
    stream->stopCapture();
}

// Without repeats a still screen sends nothing after its picture, and the stream's thread sleeps
// until the server reports a change; a repainted window, a window that came beneath a kept-out one
// (which damages nothing on the screen), a pointer moved and a kept-out window's repaint (which
// changes nothing shown) each come as what they are. With repeats the still
// picture goes out at every frame as the same buffer, stamped with each frame's own time.
TEST(XcbScreenCapture, AStillScreenSendsNothingWithoutRepeatsAndItsOwnBufferWithThem)
{
    constexpr std::uint32_t yellow = 0xFFFF00;
    constexpr std::int32_t studioProcess = 88888;
    Scene scene;
    ASSERT_TRUE(scene.painter.usable()) << "needs the X server of scripts/test-services";
    const std::uint32_t kept = scene.painter.window(
        {.x = 1200, .y = 100, .width = 500, .height = 300, .colour = 0x202020, .processID = studioProcess});
    testing::XTestInput pointer;
    pointer.moveTo(1600, 900);
    pointer.sync();
    ScreenContentFilter filter = ScreenContentFilter::display(firstDisplay());
    filter.excludedProcessIDs = {studioProcess};
    ScreenCaptureConfiguration configuration = halfSizeAtTenFrames();
    configuration.showsCursor = true;
    configuration.repeatsStillFrames = false;
    auto collector = std::make_shared<Collector>();
    XcbScreenCapture capture;
    const std::unique_ptr<ScreenStream> stream = capture.makeStream(filter, configuration, collector);
    stream->addScreenOutput(collector);
    stream->startCapture();
    const auto at = [&](int x, int y) { return colourAt(*collector->latest(), x / 2, y / 2); };
    // Nothing more comes for half a second, five frames' time.
    const auto staysStill = [&] {
        const std::size_t count = collector->frameCount();
        std::this_thread::sleep_for(500ms);
        return collector->frameCount() == count;
    };
    // After a change the stream comes to rest: the change's own frames may still be on their way
    // (a busy machine can hand on two), but a stream that keeps sending never rests.
    const auto comesToRest = [&] { return testing::until(staysStill, 3000ms); };

    ASSERT_EQ(collector->await(1).size(), 1u) << ::testing::PrintToString(collector->stops());
    ASSERT_TRUE(testing::until([&] { return at(300, 700) == blue; }, 2000ms));
    EXPECT_TRUE(comesToRest()) << "a still screen";
    scene.painter.paint(scene.beneath, yellow);
    EXPECT_TRUE(testing::until([&] { return at(300, 700) == yellow; }, 2000ms)) << "a repainted window";
    EXPECT_TRUE(comesToRest()) << "still again";
    scene.painter.paint(kept, yellow);
    EXPECT_TRUE(staysStill()) << "a kept-out window's repaint";
    const std::uint32_t hiddenBeneath = scene.painter.window(
        {.x = 1300, .y = 150, .width = 100, .height = 100, .colour = green, .mapped = false});
    scene.painter.raise(kept);
    scene.painter.map(hiddenBeneath);
    EXPECT_TRUE(testing::until([&] { return at(1350, 200) == green; }, 2000ms)) << "a window beneath a kept-out one";
    std::size_t before = collector->frameCount();
    pointer.moveTo(1000, 900);
    pointer.sync();
    EXPECT_TRUE(testing::until([&] { return collector->frameCount() > before; }, 2000ms)) << "the pointer moved";
    EXPECT_TRUE(comesToRest()) << "and still";

    configuration.repeatsStillFrames = true;
    stream->updateConfiguration(configuration);
    // The first frame after the update is a fresh read of the new settings; the repeats follow.
    before = collector->frameCount() + 1;
    const std::vector<Arrival> repeats = collector->await(5, before);
    stream->stopCapture();
    ASSERT_GE(repeats.size(), 5u);
    for (std::size_t index = 1; index < 5; ++index) {
        EXPECT_EQ(repeats[index].buffer, repeats[0].buffer) << "one buffer, sent again: frame " << index;
        EXPECT_GT(repeats[index].capturedAt, repeats[index - 1].capturedAt) << "each at its own frame's time";
    }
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
    const testing::PrivateSink sink(testing::SinkUse::asTheDefault);
    ASSERT_TRUE(sink.usable()) << "the sound server loads a null sink";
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

// The sound server killed and started again while the screen stands still: the stream says the
// system sound went away with its server and, once the server is back, records it again by itself,
// with no configuration update to ask for it.
TEST(XcbScreenCapture, SystemSoundComesBackByItselfWhenTheSoundServerDoes)
{
    const testing::SoundServer::Restore restore;
    const std::filesystem::path tone = testing::TestHome::path() / "tone.wav";
    const ProcessResult made = testing::writeTone(tone, /*sampleRate=*/48000, /*channels=*/2, /*seconds=*/20);
    ASSERT_EQ(made.exit, (ProcessExit {0, false})) << made.error;
    auto collector = std::make_shared<Collector>();
    XcbScreenCapture capture;
    const std::unique_ptr<ScreenStream> stream = startedStream(capture, withSound(), collector);
    ASSERT_FALSE(collector->await(1).empty());
    {
        const auto player = testing::playSound(tone);
        ASSERT_TRUE(collector->awaitPeak(0.3F));
    }

    ASSERT_TRUE(testing::SoundServer::stop());
    ASSERT_TRUE(testing::until([&] { return !collector->audioLosses().empty(); }, 5s));
    EXPECT_EQ(collector->audioLosses(), std::vector<std::string> {"The sound server went away."});
    ASSERT_TRUE(testing::SoundServer::start());
    collector->resetPeak();
    {
        const auto player = testing::playSound(tone);
        EXPECT_TRUE(collector->awaitPeak(0.3F)) << "the system sound is heard again";
    }
    stream->stopCapture();
    EXPECT_TRUE(collector->stops().empty());
    EXPECT_EQ(collector->audioLosses().size(), 1U);
}

} // namespace
} // namespace ostrel
