// Frames delivered per second by a 1920 × 1080 display capture of the X server in $DISPLAY (no
// frame interval to wait for: as fast as the server and the pipeline allow), beside a plain
// MIT-SHM read of the same area, the floor any X capture stands on. Both skip themselves
// without a display.
#include "Platform/ScreenCapture/XcbScreenCapture.hpp"
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "Platform/X11/XcbConnection.hpp"

#include <benchmark/benchmark.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

class FrameCounter final : public ostrel::ScreenStreamOutput {
public:
    void streamDidOutputScreen(const ostrel::ScreenFrame&) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        ++m_frames;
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

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    long m_frames = 0;
};

void displayCapture(benchmark::State& state)
{
    const std::vector<ostrel::ShareableScreen> screens = ostrel::XcbShareableContent().screens();
    if (!std::getenv("DISPLAY") || screens.empty()) {
        state.SkipWithError("no X display");
        return;
    }
    ostrel::ScreenCaptureConfiguration configuration;
    configuration.width = 1920;
    configuration.height = 1080;
    configuration.minimumFrameInterval = std::chrono::milliseconds(1);
    auto counter = std::make_shared<FrameCounter>();
    ostrel::XcbScreenCapture capture;
    const auto stream = capture.makeStream(ostrel::ScreenContentFilter::display(screens.front().displayID),
        configuration, counter);
    stream->addScreenOutput(counter);
    try {
        stream->startCapture();
    } catch (const ostrel::ScreenCaptureError& error) {
        state.SkipWithError(error.what());
        return;
    }
    long seen = 0;
    for (auto _ : state) {
        if (!counter->next(seen)) {
            state.SkipWithError("the stream delivered nothing");
            break;
        }
    }
    stream->stopCapture();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(displayCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

void plainShmRead(benchmark::State& state)
{
    const std::optional<ostrel::XcbConnection> x
        = std::getenv("DISPLAY") ? ostrel::XcbConnection::open() : std::nullopt;
    if (!x) {
        state.SkipWithError("no X display");
        return;
    }
    xcb_connection_t* connection = x->get();
    const xcb_window_t root = x->root();
    constexpr std::size_t bytes = std::size_t {1920} * 1080 * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* memory = shmat(id, nullptr, 0);
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    xcb_shm_attach(connection, segment, static_cast<std::uint32_t>(id), 0);
    shmctl(id, IPC_RMID, nullptr);
    for (auto _ : state) {
        auto* reply = xcb_shm_get_image_reply(connection,
            xcb_shm_get_image(connection, root, 0, 0, 1920, 1080, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0), nullptr);
        benchmark::DoNotOptimize(reply);
        std::free(reply);
    }
    xcb_shm_detach(connection, segment);
    shmdt(memory);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(plainShmRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
