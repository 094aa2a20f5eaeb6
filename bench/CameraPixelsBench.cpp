// The virtual camera's per-frame work at 1920 by 1080, 30 times a second: letterboxing a program
// picture (the studio's side) and converting a frame to the source's '420v' format (the service's
// side). Each must stay well under one frame's 33 ms.
#include "OstrelCameraKit/CameraPixels.hpp"
#include "Platform/VirtualCamera/PixelTransfer.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void letterbox(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const ostrel::CameraPixels pixels(ostrel::pixelFormatBGRA, /*shareable=*/true, 1920, 1080);
    const std::vector<std::uint8_t> picture(static_cast<std::size_t>(width) * 4 * height, 128);
    for (auto _ : state)
        benchmark::DoNotOptimize(pixels.letterbox(picture, width, height));
}
BENCHMARK(letterbox)->Args({1280, 720})->Args({2560, 1440})->Args({1440, 900})->Unit(benchmark::kMillisecond);

void convertToVideoRange(benchmark::State& state)
{
    const ostrel::CameraPixels bgra(ostrel::pixelFormatBGRA, true, 1920, 1080);
    const ostrel::CameraPixels yuv(ostrel::pixelFormat420v, true, 1920, 1080);
    const ostrel::PixelBufferRef idle = bgra.idleFrame();
    auto transfer = ostrel::PixelTransfer::create();
    for (auto _ : state) {
        ostrel::PixelBufferRef converted = yuv.makeBuffer();
        benchmark::DoNotOptimize(transfer->transferImage(*idle, *converted));
    }
}
BENCHMARK(convertToVideoRange)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
