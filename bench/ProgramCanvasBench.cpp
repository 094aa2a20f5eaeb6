// What one program frame costs to compose: a 1920 × 1080 screen with a 400 × 400 circle camera
// bubble and its outline, beside its two anchors in the same run: a plain memcpy of one frame,
// and ffmpeg's alphamerge + overlay graph laying the same camera picture, cut by the same circle
// mask, over the same screen frame.
#include "Composite/ProgramCanvas.hpp"
#include "Support/ChildProcess.hpp"
#include "Takes/BubbleShape.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace ostrel;

// The ffmpeg graph repeats these sizes as literals, in its -s options and its overlay offset. A
// change here must be made there too, or rawvideo would cut the files into frames at the wrong
// byte.
constexpr std::int64_t frameWidth = 1920;
constexpr std::int64_t frameHeight = 1080;
constexpr std::int64_t bubble = 400;

// Gives every byte the same value, then sets each fourth one, from index 3, to 255, so the picture
// is an opaque grey. A 1920 × 1080 frame takes 8,294,400 bytes.
ProgramFrame filled(std::int64_t width, std::int64_t height, std::uint8_t value)
{
    ProgramFrame frame;
    frame.width = width;
    frame.height = height;
    frame.bytes.assign(static_cast<std::size_t>(width * height * 4), value);
    for (std::size_t i = 3; i < frame.bytes.size(); i += 4)
        frame.bytes[i] = 255;
    return frame;
}

void memcpyFrame(benchmark::State& state)
{
    const ProgramFrame source = filled(frameWidth, frameHeight, 0x20);
    // Sizing the vector zero-fills it, so its memory has been written once before the timed copies
    // start.
    std::vector<std::uint8_t> target(source.bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.bytes.data(), target.size());
        // Nothing reads the target, so without this barrier the compiler could drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(target.size()));
}

void composeCircleBubbleWithOutline(benchmark::State& state)
{
    // Both source pictures are built before the loop, which keeps their filling out of the
    // measured time.
    auto display = std::make_shared<const ProgramFrame>(filled(frameWidth, frameHeight, 0x20));
    const ProgramFrame camera = filled(bubble, bubble, 0x80);
    CutoutLook look;
    look.border = true;
    look.outlineWidth = 4;
    BorderStamp stamp;
    const BubbleShapeLook::Paint paint;
    for (auto _ : state) {
        // The circle and the 0.22 are the same values the ffmpeg benchmark passes to
        // BubbleShape::covers for its mask.
        ProgramFrameRef canvas = ProgramCanvas::compose(display, &camera, nullptr, StudioLayout::pip, FramePicture {},
            look, "1.0.0.0", stamp, 1, 1, 0.22, BubbleShape::circle, paint, false, bubble);
        benchmark::DoNotOptimize(canvas);
    }
}

// ffmpeg composes `frames` frames of the same pictures; the wall time of a short run is taken
// from that of a long one, so the program's start-up and the files' first read cancel out.
double ffmpegSeconds(const std::filesystem::path& folder, int frames)
{
    ProcessOptions options;
    options.program = "/usr/bin/ffmpeg";
    const std::string screen = (folder / "screen.bgra").string();
    const std::string camera = (folder / "camera.bgra").string();
    const std::string mask = (folder / "mask.gray").string();
    // Each file holds a single picture that -stream_loop -1 repeats without end, so only -frames:v
    // stops the run. The input order fixes the graph's labels: 0 is the screen, 1 the camera, 2
    // the mask. The offset 1512:672 leaves 8 pixels right of and below the 400-pixel bubble (1512
    // + 400 = 1912, 672 + 400 = 1072).
    options.arguments = {"-hide_banner", "-loglevel", "error", "-nostdin", "-threads", "1", "-filter_threads", "1",
        "-stream_loop", "-1", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1920x1080", "-i", screen,
        "-stream_loop", "-1", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "400x400", "-i", camera,
        "-stream_loop", "-1", "-f", "rawvideo", "-pix_fmt", "gray", "-s", "400x400", "-i", mask,
        "-filter_complex", "[1:v][2:v]alphamerge[b];[0:v][b]overlay=1512:672:format=auto,format=bgra",
        "-frames:v", std::to_string(frames), "-f", "null", "-"};
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = runProcess(std::move(options));
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A negative time marks a failed run, as no elapsed time can be below zero.
    return result.exit.status == 0 ? elapsed : -1;
}

void ffmpegAlphamergeOverlay(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ostrel-canvas-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before ffmpeg opens it.
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    };
    write("screen.bgra", filled(frameWidth, frameHeight, 0x20).bytes);
    write("camera.bgra", filled(bubble, bubble, 0x80).bytes);
    // One byte a pixel, which alphamerge takes as the camera's alpha: 255 inside the circle, 0
    // outside.
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(bubble * bubble));
    for (std::int64_t y = 0; y < bubble; ++y)
        for (std::int64_t x = 0; x < bubble; ++x)
            mask[static_cast<std::size_t>(y * bubble + x)]
                = BubbleShape::covers(x, y, bubble, bubble, BubbleShape::circle, 0.22) ? 255 : 0;
    write("mask.gray", mask);
    for (auto _ : state) {
        const double shortRun = ffmpegSeconds(folder, 20);
        const double longRun = ffmpegSeconds(folder, 220);
        // Leaving by break rather than return lets the folder still be removed below.
        if (shortRun < 0 || longRun < 0) {
            state.SkipWithError("ffmpeg could not run the graph");
            break;
        }
        // The runs differ by 220 − 20 = 200 frames, so 0.5 s and 2.5 s would give 0.01 s, shown as
        // 10 ms a frame.
        state.SetIterationTime((longRun - shortRun) / 200);
    }
    std::filesystem::remove_all(folder);
}

BENCHMARK(memcpyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(composeCircleBubbleWithOutline)->Unit(benchmark::kMillisecond);
// UseManualTime makes the library report the per-frame time set in the loop, not the length of
// both ffmpeg runs. Three iterations start six ffmpeg processes.
BENCHMARK(ffmpegAlphamergeOverlay)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
