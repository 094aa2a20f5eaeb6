// Frames delivered per second by a 1920 × 1080 display capture of the X server in $DISPLAY (no
// frame interval to wait for: as fast as the server and the pipeline allow), with a window
// repainted before every frame so each one is read, both ways the studio reads a display: the
// whole screen through one MIT-SHM read, and, with the studio's own window kept out (the studio's
// default), composed from the other windows' Composite pixmaps. Beside them their floors in the
// same run: a plain MIT-SHM read of the screen, plain MIT-SHM reads of the same windows' whole
// pixmaps, and the server-side copies of what each shows onto one pixmap read once, as the
// studio composes it. Four windows stand on the screen throughout, as applications would show them: three of
// other programs and one of this process. One more runs on a still screen, which is not read
// again. All skip themselves without a display.
#include "Platform/ScreenCapture/XcbScreenCapture.hpp"
#include "Platform/ScreenCapture/XcbWindowStack.hpp"
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "Platform/X11/XcbConnection.hpp"

#include <benchmark/benchmark.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <xcb/composite.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

// The windows on the screen while the benchmarks run; they last as long as the process.
class Desktop {
public:
    struct Window {
        std::int16_t x;
        std::int16_t y;
        std::uint16_t width;
        std::uint16_t height;
        std::uint32_t colour;
        bool ownProcess;
    };
    static constexpr Window layout[] = {{0, 0, 1920, 1080, 0x3060A0, false}, {120, 90, 1200, 800, 0xE0E0E0, false},
        {980, 420, 860, 600, 0x208040, false}, {420, 240, 1000, 700, 0x202020, true}};

    // Null without a display.
    static Desktop* shown()
    {
        static const std::unique_ptr<Desktop> desktop = [] {
            std::optional<ostrel::XcbConnection> x
                = std::getenv("DISPLAY") ? ostrel::XcbConnection::open() : std::nullopt;
            return x ? std::unique_ptr<Desktop>(new Desktop(std::move(*x))) : nullptr;
        }();
        return desktop.get();
    }

    // The windows of other programs, bottom first.
    [[nodiscard]] const std::vector<std::pair<xcb_window_t, Window>>& others() const { return m_others; }

    // Repaints the topmost window of another program in a colour a hair from the last, as a
    // program drawing into its window does: the next frame has to read the screen again.
    void touch()
    {
        xcb_connection_t* connection = m_x.get();
        const auto& [window, look] = m_others.back();
        m_touches ^= 1;
        const std::uint32_t colour = look.colour ^ m_touches;
        xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXEL, &colour);
        xcb_clear_area(connection, 0, window, 0, 0, 0, 0);
        xcb_flush(connection);
    }

private:
    explicit Desktop(ostrel::XcbConnection x)
        : m_x(std::move(x))
    {
        xcb_connection_t* connection = m_x.get();
        const auto* pidAtom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 11, "_NET_WM_PID"), nullptr);
        const auto pid = static_cast<std::uint32_t>(::getpid());
        for (const Window& window : layout) {
            const xcb_window_t id = xcb_generate_id(connection);
            const std::uint32_t background = window.colour;
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, m_x.root(), window.x, window.y, window.width,
                window.height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &background);
            if (window.ownProcess && pidAtom)
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, pidAtom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
            else
                m_others.emplace_back(id, window);
            xcb_map_window(connection, id);
        }
        std::free(const_cast<xcb_intern_atom_reply_t*>(pidAtom));
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    ostrel::XcbConnection m_x;
    std::vector<std::pair<xcb_window_t, Window>> m_others;
    std::uint32_t m_touches = 0;
};

class FrameCounter final : public ostrel::ScreenStreamOutput {
public:
    void streamDidOutputScreen(const ostrel::ScreenFrame& frame) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        ++m_frames;
        if (frame.buffer)
            m_last = frame.buffer;
        m_arrived.notify_all();
    }
    void streamDidOutputAudio(const ostrel::AudioSampleBuffer&) noexcept override {}
    void streamDidStop(const std::string&) noexcept override {}
    void streamDidLoseAudio(const std::string&) noexcept override {}

    // Waits for one more frame than `seen`; false after a second without one.
    bool next(long& seen)
    {
        std::unique_lock lock(m_mutex);
        const bool arrived = m_arrived.wait_for(lock, std::chrono::seconds(1), [&] { return m_frames > seen; });
        seen = m_frames;
        return arrived;
    }

    // The red, green and blue of one pixel of the last picture (0xRRGGBB); none before a picture.
    std::optional<std::uint32_t> colourAt(int x, int y)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_last || x >= m_last->width() || y >= m_last->height())
            return std::nullopt;
        const std::uint8_t* pixel = m_last->plane(0) + m_last->bytesPerRow(0) * std::size_t(y) + std::size_t(x) * 4;
        return std::uint32_t(pixel[2]) << 16 | std::uint32_t(pixel[1]) << 8 | pixel[0];
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    long m_frames = 0;
    ostrel::PixelBufferRef m_last;
};

// `changing`: a window is repainted before every frame, so each one is read; otherwise the screen
// stands still and the stream hands on the last picture again.
void capture(benchmark::State& state, bool keepsOwnWindowOut, bool changing = true)
{
    const std::vector<ostrel::ShareableScreen> screens
        = Desktop::shown() ? ostrel::XcbShareableContent().screens() : std::vector<ostrel::ShareableScreen> {};
    if (screens.empty()) {
        state.SkipWithError("no X display");
        return;
    }
    ostrel::ScreenContentFilter filter = ostrel::ScreenContentFilter::display(screens.front().displayID);
    if (keepsOwnWindowOut)
        filter.excludedProcessIDs.insert(::getpid());
    ostrel::ScreenCaptureConfiguration configuration;
    configuration.width = 1920;
    configuration.height = 1080;
    configuration.minimumFrameInterval = std::chrono::milliseconds(1);
    auto counter = std::make_shared<FrameCounter>();
    ostrel::XcbScreenCapture capture;
    const auto stream = capture.makeStream(filter, configuration, counter);
    stream->addScreenOutput(counter);
    try {
        stream->startCapture();
    } catch (const ostrel::ScreenCaptureError& error) {
        state.SkipWithError(error.what());
        return;
    }
    long seen = 0;
    for (auto _ : state) {
        if (changing)
            Desktop::shown()->touch();
        if (!counter->next(seen)) {
            state.SkipWithError("the stream delivered nothing");
            break;
        }
    }
    stream->stopCapture();
    // A point where this process's window lies over another's: the picture shows the one or the
    // other, so the run measured the path it names.
    const std::uint32_t expected = Desktop::layout[keepsOwnWindowOut ? 1 : 3].colour;
    if (counter->colourAt(500, 300) != expected)
        state.SkipWithError("the picture does not show the windows it should");
    state.SetItemsProcessed(state.iterations());
}

void displayCapture(benchmark::State& state)
{
    capture(state, false);
}
BENCHMARK(displayCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

void displayCaptureKeepingOwnWindowOut(benchmark::State& state)
{
    capture(state, true);
}
BENCHMARK(displayCaptureKeepingOwnWindowOut)->Unit(benchmark::kMillisecond)->UseRealTime();

void stillDisplayKeepingOwnWindowOut(benchmark::State& state)
{
    capture(state, true, false);
}
BENCHMARK(stillDisplayKeepingOwnWindowOut)->Unit(benchmark::kMillisecond)->UseRealTime();

// A shared-memory segment of one screen's bytes, attached to the server.
class SharedImage {
public:
    explicit SharedImage(xcb_connection_t* connection)
        : m_connection(connection)
    {
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        m_memory = shmat(id, nullptr, 0);
        m_segment = xcb_generate_id(connection);
        xcb_shm_attach(connection, m_segment, static_cast<std::uint32_t>(id), 0);
        shmctl(id, IPC_RMID, nullptr);
    }
    ~SharedImage()
    {
        xcb_shm_detach(m_connection, m_segment);
        shmdt(m_memory);
    }
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    void read(xcb_drawable_t drawable, std::uint16_t width, std::uint16_t height)
    {
        auto* reply = xcb_shm_get_image_reply(m_connection,
            xcb_shm_get_image(m_connection, drawable, 0, 0, width, height, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
            nullptr);
        benchmark::DoNotOptimize(reply);
        std::free(reply);
    }

private:
    static constexpr std::size_t bytes = std::size_t {1920} * 1080 * 4;
    xcb_connection_t* m_connection;
    void* m_memory = nullptr;
    xcb_shm_seg_t m_segment = 0;
};

void plainShmRead(benchmark::State& state)
{
    const std::optional<ostrel::XcbConnection> x = Desktop::shown() ? ostrel::XcbConnection::open() : std::nullopt;
    if (!x) {
        state.SkipWithError("no X display");
        return;
    }
    SharedImage image(x->get());
    for (auto _ : state)
        image.read(x->root(), 1920, 1080);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(plainShmRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// A connection of its own with the windows' pictures kept apart; none (the benchmark skipped)
// without a display.
std::optional<ostrel::XcbConnection> redirectedConnection(benchmark::State& state)
{
    std::optional<ostrel::XcbConnection> x = Desktop::shown() ? ostrel::XcbConnection::open() : std::nullopt;
    if (!x) {
        state.SkipWithError("no X display");
        return std::nullopt;
    }
    xcb_composite_redirect_subwindows(x->get(), x->root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    return x;
}

// Each other window's whole Composite pixmap, bottom first, and nothing else: no background, no
// window list, no copy into a canvas.
void plainCompositeRead(benchmark::State& state)
{
    const Desktop* desktop = Desktop::shown();
    const std::optional<ostrel::XcbConnection> x = redirectedConnection(state);
    if (!x)
        return;
    xcb_connection_t* connection = x->get();
    SharedImage image(connection);
    for (auto _ : state) {
        for (const auto& [window, shape] : desktop->others()) {
            const xcb_pixmap_t pixmap = xcb_generate_id(connection);
            xcb_composite_name_window_pixmap(connection, window, pixmap);
            image.read(pixmap, shape.width, shape.height);
            xcb_free_pixmap(connection, pixmap);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(plainCompositeRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the kept-out picture is made of now: the server copies what each other window shows, left
// by the windows above it, onto one pixmap of the screen's size, read once. No window list, no
// desktop, no pointer.
void serverComposedRead(benchmark::State& state)
{
    const Desktop* desktop = Desktop::shown();
    const std::optional<ostrel::XcbConnection> x = redirectedConnection(state);
    if (!x)
        return;
    xcb_connection_t* connection = x->get();
    SharedImage image(connection);
    const xcb_pixmap_t stage = xcb_generate_id(connection);
    xcb_create_pixmap(connection, 24, stage, x->root(), 1920, 1080);
    const xcb_gcontext_t pen = xcb_generate_id(connection);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection, pen, stage, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // Each window's shown parts, top first.
    std::vector<std::pair<xcb_window_t, std::vector<ostrel::ScreenArea>>> shown;
    std::vector<ostrel::ScreenArea> above;
    for (auto other = desktop->others().rbegin(); other != desktop->others().rend(); ++other) {
        const Desktop::Window& look = other->second;
        const ostrel::ScreenArea area {look.x, look.y, look.width, look.height};
        std::vector<ostrel::ScreenArea> parts {area};
        for (const ostrel::ScreenArea& hole : above)
            parts = ostrel::areasOutside(parts, hole);
        shown.emplace_back(other->first, std::move(parts));
        above.push_back(area);
    }
    for (auto _ : state) {
        for (const auto& [window, parts] : shown) {
            const Desktop::Window& look = std::find_if(desktop->others().begin(), desktop->others().end(),
                [window = window](const auto& other) { return other.first == window; })->second;
            const xcb_pixmap_t pixmap = xcb_generate_id(connection);
            xcb_composite_name_window_pixmap(connection, window, pixmap);
            for (const ostrel::ScreenArea& part : parts)
                xcb_copy_area(connection, pixmap, stage, pen, static_cast<std::int16_t>(part.x - look.x),
                    static_cast<std::int16_t>(part.y - look.y), static_cast<std::int16_t>(part.x),
                    static_cast<std::int16_t>(part.y), static_cast<std::uint16_t>(part.width),
                    static_cast<std::uint16_t>(part.height));
            xcb_free_pixmap(connection, pixmap);
        }
        image.read(stage, 1920, 1080);
    }
    xcb_free_gc(connection, pen);
    xcb_free_pixmap(connection, stage);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(serverComposedRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
