// What one screen frame costs the compositor while an output takes a smaller picture than the
// screen: a 3840 × 2160 screen streamed at 1920 × 1080, with the preview drawn, beside its anchor
// in the same run: libyuv copying the screen once and scaling it to the output size, then that
// picture to the preview's 960 × 540 (the least the frame needs: its own copy, the output, the
// preview).
#include "Composite/Compositor.hpp"
#include "Live/FakeLiveFrameSink.hpp"
#include "Platform/Media/PixelBuffer.hpp"

#include <benchmark/benchmark.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale_argb.h>

#include <memory>
#include <vector>

namespace {

using namespace ostrel;

constexpr int screenWidth = 3840;
constexpr int screenHeight = 2160;

std::unique_ptr<PixelBuffer> screen()
{
    auto picture = PixelBuffer::allocate(*PixelLayout::of(pixelFormatBGRA, screenWidth, screenHeight), false);
    for (int y = 0; y < screenHeight; ++y) {
        std::uint8_t* row = picture->plane(0) + static_cast<std::size_t>(y) * picture->bytesPerRow(0);
        for (int x = 0; x < screenWidth * 4; ++x)
            row[x] = static_cast<std::uint8_t>(x + y);
    }
    return picture;
}

void compositorScaledOutput(benchmark::State& state)
{
    const auto picture = screen();
    Compositor compositor;
    // The sink lets every frame go, so the run keeps none of them.
    auto sink = std::make_shared<FakeLiveFrameSink>();
    sink->refuseFrames(true);
    if (!compositor.startPublishing(sink).empty()) {
        state.SkipWithError("the output was refused");
        return;
    }
    compositor.setOutputLongEdge(1920);
    compositor.setCaptureSize(screenWidth, screenHeight);
    for (auto _ : state) {
        const auto shown = compositor.presentPreview(*picture, std::nullopt, "");
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(compositorScaledOutput)->Unit(benchmark::kMillisecond);

void libyuvCopyAndScales(benchmark::State& state)
{
    const auto picture = screen();
    std::vector<std::uint8_t> copy(std::size_t {screenWidth} * screenHeight * 4);
    std::vector<std::uint8_t> output(std::size_t {1920} * 1080 * 4);
    std::vector<std::uint8_t> preview(std::size_t {960} * 540 * 4);
    for (auto _ : state) {
        libyuv::ARGBCopy(picture->plane(0), static_cast<int>(picture->bytesPerRow(0)), copy.data(), screenWidth * 4,
            screenWidth, screenHeight);
        libyuv::ARGBScale(copy.data(), screenWidth * 4, screenWidth, screenHeight, output.data(), 1920 * 4, 1920, 1080,
            libyuv::kFilterNone);
        libyuv::ARGBScale(output.data(), 1920 * 4, 1920, 1080, preview.data(), 960 * 4, 960, 540, libyuv::kFilterNone);
        benchmark::DoNotOptimize(preview.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(libyuvCopyAndScales)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
