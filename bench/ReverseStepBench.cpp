// One step of backward play: an exact seek 50 ms before the last one, from the moment it is asked
// for to the moment its picture is ready, on a 720p take with a key frame every two seconds. Run
// once with the player's picture cache and once without it, walking back across a whole group of
// pictures, so the cost of decoding from the key frame on every step can be read off beside the
// cached step.
#include "Platform/AudioPlayback/FakeAudioOutput.hpp"
#include "Platform/Media/FFmpegPlayer.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FakeMainTimer.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Made once per run and removed when the program ends.
struct Take {
    fs::path folder;
    fs::path movie;
    Take();
    ~Take() { fs::remove_all(folder); }
};

Take::Take()
{
    char pattern[] = "/tmp/ostrel-reverse-step-XXXXXX";
    folder = mkdtemp(pattern);
    movie = folder / "take.mp4";
    const auto made = ostrel::runProcess({.program = "/usr/bin/ffmpeg",
        .arguments = {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc=size=1280x720:rate=30:duration=12", "-c:v",
            "libx264", "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p", movie.string()}},
        120s);
    if (made.exit.status != 0)
        std::abort();
}

const Take& take()
{
    static const Take made;
    return made;
}

bool waitFor(ostrel::FakeMainExecutor& main, const bool& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done) {
        main.drain();
        if (done)
            break;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(100us);
    }
    return true;
}

void stepBack(benchmark::State& state, std::size_t cacheBytes)
{
    ostrel::FakeAudioOutputs outputs;
    ostrel::FakeMainExecutor main;
    ostrel::FakeMainTimer timer;
    ostrel::FFmpegPlayer player(outputs, main, timer, {cacheBytes});
    player.replace(take().movie);
    while (!std::isfinite(player.duration()))
        main.drain();
    // From the end of one group of pictures back to its key frame, then again.
    const double from = 3.95;
    double at = from;
    for (auto _ : state) {
        bool done = false;
        player.seek(at, [&](ostrel::MediaPlayer::ItemId, bool finished) { done = finished; });
        if (!waitFor(main, done)) {
            state.SkipWithError("a seek did not complete");
            break;
        }
        at -= 0.05;
        if (at < 2.0)
            at = from;
    }
}

void BM_ReverseStepWithCache(benchmark::State& state)
{
    stepBack(state, std::size_t{256} << 20);
}

void BM_ReverseStepWithoutCache(benchmark::State& state)
{
    stepBack(state, 0);
}

} // namespace

BENCHMARK(BM_ReverseStepWithCache)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_ReverseStepWithoutCache)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK_MAIN();
