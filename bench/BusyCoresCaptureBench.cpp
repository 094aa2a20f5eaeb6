// New pictures in a 30 s take of a screen that changes every frame, on four processors kept busy
// by other work (four spinning processes on the same four), beside its anchor in the same run: a
// plain `ffmpeg -f x11grab` grab of the same screen at 30 frames a second on the same four busy
// processors, encoded with the recorder's libx264 settings. The studio's side is its capture
// path: the X screen stream, the preview's one-frame coalescer and draw queue, the compositor
// and its recorder. Both movies are counted with ffmpeg's mpdecimate (the pictures that differ
// from the one before); the label also says, for the studio, how long its threads waited for a
// processor during the take (the kernel's run-queue delay), by name and id, the longest first. Skips itself without
// a display. A large window of this process stands over the screen throughout, as the studio's
// own does while it records: kept out of the studio's picture, in the plain grab's; on the
// studio's side it is a Qt window drawing the preview on the main thread.
#include "Capture/DisplayStreamSink.hpp"
#include "Composite/Compositor.hpp"
#include "Platform/Media/FFmpegVideoEncoder.hpp"
#include "Platform/VirtualCamera/PixelImage.hpp"
#include "Platform/ScreenCapture/XcbScreenCapture.hpp"
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "Platform/X11/XcbConnection.hpp"
#include "Studio/RecordPaceMath.hpp"
#include "Support/ChildProcess.hpp"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ostrel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int width = 1920;
constexpr int height = 1080;
constexpr auto takeLength = 30s;

fs::path scratch(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / ("ostrel-busy-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder / name;
}

// This thread, and every thread and process it starts, on the first four processors it may use,
// with four spinning processes beside it there; undone when it goes.
class FourBusyCores {
public:
    FourBusyCores()
    {
        sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t four;
        CPU_ZERO(&four);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < 4; ++cpu)
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &four);
                ++taken;
            }
        sched_setaffinity(0, sizeof four, &four);
        for (int spinner = 0; spinner < 4; ++spinner)
            m_spinners.push_back(ChildProcess::launch({"/bin/sh", {"-c", "while :; do :; done"}, {}}));
    }
    ~FourBusyCores()
    {
        for (const auto& spinner : m_spinners) {
            spinner->kill();
            spinner->wait();
        }
        sched_setaffinity(0, sizeof m_before, &m_before);
    }
    FourBusyCores(const FourBusyCores&) = delete;
    FourBusyCores& operator=(const FourBusyCores&) = delete;

private:
    cpu_set_t m_before {};
    std::vector<std::unique_ptr<ChildProcess>> m_spinners;
};

// A window over the whole screen filled with another grey 60 times a second, from a thread of its
// own, for as long as it lasts.
class ChangingScreen {
public:
    ChangingScreen() : m_x(*XcbConnection::open())
    {
        xcb_connection_t* c = m_x.get();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        m_window = xcb_generate_id(c);
        const std::uint32_t values[] = {screen->black_pixel, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, width, height, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, m_window);
        m_gc = xcb_generate_id(c);
        xcb_create_gc(c, m_gc, m_window, 0, nullptr);
        xcb_flush(c);
        m_painter = std::thread([this] {
            auto next = std::chrono::steady_clock::now();
            for (std::uint32_t step = 0; !m_done; ++step) {
                const std::uint32_t grey = (step * 37) & 0xFF;
                const std::uint32_t colour = grey << 16 | grey << 8 | grey;
                xcb_change_gc(m_x.get(), m_gc, XCB_GC_FOREGROUND, &colour);
                const xcb_rectangle_t all {0, 0, width, height};
                xcb_poly_fill_rectangle(m_x.get(), m_window, m_gc, 1, &all);
                xcb_flush(m_x.get());
                next += std::chrono::microseconds(1'000'000 / 60);
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~ChangingScreen()
    {
        m_done = true;
        m_painter.join();
        xcb_destroy_window(m_x.get(), m_window);
        xcb_flush(m_x.get());
    }
    ChangingScreen(const ChangingScreen&) = delete;
    ChangingScreen& operator=(const ChangingScreen&) = delete;

private:
    XcbConnection m_x;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    std::atomic<bool> m_done {false};
    std::thread m_painter;
};

// A large window of this process above the changing screen, as the studio's own window stands on
// it while it records: the studio keeps it out, the plain grab shows it.
class StudioWindow {
public:
    StudioWindow() : m_x(*XcbConnection::open())
    {
        xcb_connection_t* c = m_x.get();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        m_window = xcb_generate_id(c);
        const std::uint32_t values[] = {0x202020, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen->root, 260, 90, 1400, 900, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        auto* pidAtom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr);
        const auto pid = static_cast<std::uint32_t>(::getpid());
        if (pidAtom)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, pidAtom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        std::free(pidAtom);
        xcb_map_window(c, m_window);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    ~StudioWindow()
    {
        xcb_destroy_window(m_x.get(), m_window);
        xcb_flush(m_x.get());
    }
    StudioWindow(const StudioWindow&) = delete;
    StudioWindow& operator=(const StudioWindow&) = delete;

private:
    XcbConnection m_x;
    xcb_window_t m_window = 0;
};

// The studio's own large window, in the place of StudioWindow, drawing the preview on the main
// thread as the window's stage does: looked at 30 times a second, each new picture scaled once to
// the view and made opaque, then drawn.
class PreviewWindow final : public QWidget {
public:
    PreviewWindow()
    {
        setWindowFlag(Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(260, 90, 1400, 900);
        QObject::connect(&m_looks, &QTimer::timeout, this, [this] {
            std::shared_ptr<const Compositor::PreviewImage> latest;
            {
                const std::lock_guard lock(m_mutex);
                latest = m_latest;
            }
            if (!latest || latest == m_shown)
                return;
            m_shown = latest;
            if (m_scaled.size() != size())
                m_scaled = QImage(size(), QImage::Format_RGB32);
            const auto stride = static_cast<std::size_t>(m_scaled.bytesPerLine());
            if (PixelImage::scaleBGRA(latest->bgra.data(), latest->width, latest->height, std::size_t(latest->width) * 4,
                    m_scaled.bits(), m_scaled.width(), m_scaled.height(), stride))
                PixelImage::copyOpaqueBGRA(m_scaled.bits(), stride, m_scaled.bits(), stride, m_scaled.width(), m_scaled.height());
            update();
        });
        m_looks.start(1000 / 30);
    }
    // Any thread.
    void present(std::shared_ptr<const Compositor::PreviewImage> image)
    {
        const std::lock_guard lock(m_mutex);
        m_latest = std::move(image);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_scaled.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(0, 0, m_scaled);
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<const Compositor::PreviewImage> m_latest;
    std::shared_ptr<const Compositor::PreviewImage> m_shown;
    QImage m_scaled;
    QTimer m_looks;
};

// The pictures of a movie that differ from the one before, by ffmpeg's mpdecimate.
std::optional<std::int64_t> newPictures(const fs::path& movie)
{
    ProcessOptions options;
    options.program = "/usr/bin/ffmpeg";
    options.arguments = {"-v", "error", "-nostdin", "-i", movie.string(), "-vf", "mpdecimate", "-f", "framemd5", "-"};
    const ProcessResult result = runProcess(std::move(options));
    if (result.exit.status != 0)
        return std::nullopt;
    std::istringstream lines(result.output);
    std::int64_t count = 0;
    for (std::string line; std::getline(lines, line);)
        count += !line.empty() && line.front() != '#';
    return count;
}

// The movie's new pictures as the run's counter, read back outside the timing; false (the run
// skipped with `failure`) when it cannot be read.
bool countNewPictures(benchmark::State& state, const fs::path& movie, const std::string& failure)
{
    state.PauseTiming();
    const std::optional<std::int64_t> fresh = newPictures(movie);
    state.ResumeTiming();
    if (!fresh) {
        state.SkipWithError(failure.c_str());
        return false;
    }
    state.counters["new_pictures"] = double(*fresh);
    return true;
}

// Every thread of this process (its name and id), with the nanoseconds it has waited for a
// processor.
std::map<std::string, std::int64_t> runQueueDelays()
{
    std::map<std::string, std::int64_t> delays;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::ifstream schedstat(task.path() / "schedstat");
        std::string name;
        std::int64_t running = 0;
        std::int64_t waiting = 0;
        if (std::getline(comm, name) && schedstat >> running >> waiting)
            delays[name + "/" + task.path().filename().string()] = waiting;
    }
    return delays;
}

bool shown()
{
    return std::getenv("DISPLAY") && !XcbShareableContent().screens().empty();
}

void studioCapturePath(benchmark::State& state)
{
    if (!shown()) {
        state.SkipWithError("no X display");
        return;
    }
    const fs::path movie = scratch("studio.mp4");
    static int argc = 1;
    static char name[] = "BusyCoresCaptureBench";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    for (auto _ : state) {
        const FourBusyCores busy;
        const ChangingScreen screen;
        PreviewWindow studio;
        studio.show();
        Compositor compositor(movie.parent_path(), nullptr);
        compositor.setCaptureSize(width, height);
        if (!compositor.claimEmptyRecording(movie, RecordCodec::h264)) {
            state.SkipWithError("the recording was not claimed");
            break;
        }
        const auto sink = DisplayStreamSink::create();
        sink->setHandlers([&compositor, &studio](const ScreenFrame& frame) {
            if (const auto presented = compositor.presentScreen(frame.buffer, frame.capturedAt, "display-1", "Display"))
                studio.present(presented->image);
        }, {}, {});
        // The studio's default: its own windows kept out, so the picture is composed from the others.
        ScreenContentFilter filter = ScreenContentFilter::display(XcbShareableContent().screens().front().displayID);
        filter.excludedProcessIDs.insert(::getpid());
        ScreenCaptureConfiguration configuration;
        configuration.width = width;
        configuration.height = height;
        configuration.minimumFrameInterval = std::chrono::microseconds(1'000'000 / 30);
        XcbScreenCapture capture;
        const auto stream = capture.makeStream(filter, configuration, sink);
        stream->addScreenOutput(sink);
        const std::map<std::string, std::int64_t> before = runQueueDelays();
        sink->open();
        try {
            stream->startCapture();
        } catch (const ScreenCaptureError& error) {
            state.SkipWithError(error.what());
            break;
        }
        // The main thread draws the preview meanwhile.
        QEventLoop take;
        QTimer::singleShot(takeLength, Qt::PreciseTimer, &take, &QEventLoop::quit);
        take.exec();
        stream->stopCapture();
        sink->close();
        const std::map<std::string, std::int64_t> after = runQueueDelays();
        (void)compositor.stopRecording();
        if (!countNewPictures(state, movie, "the movie could not be read back"))
            break;
        state.counters["frames"] = double(compositor.lastEncodedFrames());
        std::vector<std::pair<std::int64_t, std::string>> waits;
        for (const auto& [name, waited] : after)
            waits.emplace_back(waited - (before.count(name) ? before.at(name) : 0), name);
        std::sort(waits.rbegin(), waits.rend());
        std::string label = "run-queue ms:";
        for (const auto& [waited, name] : waits)
            label += " " + name + "=" + std::to_string(waited / 1'000'000);
        state.SetLabel(label);
    }
    fs::remove_all(movie.parent_path());
}
BENCHMARK(studioCapturePath)->Unit(benchmark::kSecond)->Iterations(1);

void ffmpegX11Grab(benchmark::State& state)
{
    if (!shown()) {
        state.SkipWithError("no X display");
        return;
    }
    const fs::path movie = scratch("x11grab.mp4");
    const VideoEncoderSettings encoded {.width = width, .height = height};
    for (auto _ : state) {
        const FourBusyCores busy;
        const ChangingScreen screen;
        const StudioWindow studio;
        std::this_thread::sleep_for(200ms);
        ProcessOptions options;
        options.program = "/usr/bin/ffmpeg";
        options.arguments = {"-v", "error", "-y", "-nostdin", "-f", "x11grab", "-framerate", "30", "-video_size",
            std::to_string(width) + "x" + std::to_string(height), "-i", std::getenv("DISPLAY"), "-t",
            std::to_string(takeLength.count()), "-c:v", "libx264", "-pix_fmt", "nv12", "-preset",
            FFmpegVideoEncoder::x264Preset(encoded), "-tune", "zerolatency", "-bf", "0", "-b:v",
            std::to_string(RecordPaceMath::recordBitrateBps(width, height, 30, false)), "-g", "60", "-threads",
            std::to_string(FFmpegVideoEncoder::threadCount(encoded)), movie.string()};
        const ProcessResult grabbed = runProcess(std::move(options));
        // A grab that failed part way leaves a movie whose count would measure nothing.
        if (grabbed.exit != ProcessExit {0, false}) {
            state.SkipWithError(("the grab failed: " + grabbed.error).c_str());
            break;
        }
        if (!countNewPictures(state, movie, "the grab failed: " + grabbed.error))
            break;
    }
    fs::remove_all(movie.parent_path());
}
BENCHMARK(ffmpegX11Grab)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
