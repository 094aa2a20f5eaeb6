// What one 1920 × 1080 BGRx picture of the desktop portal's PipeWire stream costs on its way to
// the compositor: laid into a BGRA frame of the configured size with its fourth byte made opaque
// (the one copy the portal stream makes on PipeWire's thread), beside its floor, a plain memcpy of
// one frame of the same size.
#include "Platform/ScreenCapture/ScreenFrameFitter.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr std::size_t bytesPerRow = static_cast<std::size_t>(width) * 4;

std::vector<std::uint8_t> picture()
{
    std::vector<std::uint8_t> pixels(bytesPerRow * height);
    for (std::size_t index = 0; index < pixels.size(); ++index)
        pixels[index] = static_cast<std::uint8_t>(index * 7);
    return pixels;
}

void PipeWirePictureIntoFrame(benchmark::State& state)
{
    const std::vector<std::uint8_t> pixels = picture();
    ostrel::ScreenCaptureConfiguration configuration;
    configuration.width = width;
    configuration.height = height;
    ostrel::ScreenFrameFitter fitter;
    for (auto _ : state) {
        ostrel::PixelBufferRef frame = fitter.fit(pixels.data(), width, height, bytesPerRow, configuration,
            ostrel::ScreenFrameFitter::Alpha::undefined, 1);
        benchmark::DoNotOptimize(frame->plane(0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pixels.size()));
}
BENCHMARK(PipeWirePictureIntoFrame)->Unit(benchmark::kMicrosecond);

void MemcpyOfOneFrame(benchmark::State& state)
{
    const std::vector<std::uint8_t> pixels = picture();
    std::vector<std::uint8_t> frame(pixels.size());
    for (auto _ : state) {
        std::memcpy(frame.data(), pixels.data(), pixels.size());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pixels.size()));
}
BENCHMARK(MemcpyOfOneFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
