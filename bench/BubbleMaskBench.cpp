// What the bubble's shape costs over a plain copy: the camera's 422 × 422 picture laid into its
// bubble slot of a 1920 × 1080 BGRA program frame by the program canvas, as the compositor draws
// it (the covered runs of each shape, the outline band beside them, and for the cutout the
// outline mask cached between frames), beside a plain copy of the same box in the same run.
#include "Composite/ProgramCanvas.hpp"
#include "Takes/BubbleShape.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace ostrel;

constexpr std::int64_t frameWidth = 1920;
constexpr std::int64_t frameHeight = 1080;
constexpr std::int64_t box = 422;
constexpr LayoutSlot slot {1490, 650, box, box};

// A camera picture whose alpha holds a person-like silhouette (an upright ellipse standing on the
// bottom edge), so the cutout's outline mask has a rim to follow.
ProgramFrame cameraPicture()
{
    ProgramFrame camera;
    camera.width = box;
    camera.height = box;
    camera.bytes.assign(static_cast<std::size_t>(box * box * 4), 0x80);
    for (std::int64_t y = 0; y < box; ++y) {
        for (std::int64_t x = 0; x < box; ++x) {
            const double dx = (static_cast<double>(x) - box / 2.0) / (box * 0.3);
            const double dy = (static_cast<double>(y) - box) / (box * 0.8);
            camera.bytes[static_cast<std::size_t>((y * box + x) * 4 + 3)] = dx * dx + dy * dy <= 1 ? 255 : 0;
        }
    }
    return camera;
}

struct Pictures {
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(frameWidth * frameHeight * 4, 0x20);
    ProgramFrame camera = cameraPicture();
};

void plainCopy(benchmark::State& state)
{
    Pictures pictures;
    for (auto _ : state) {
        for (std::int64_t y = 0; y < box; ++y)
            std::memcpy(pictures.frame.data() + ((slot.y + y) * frameWidth + slot.x) * 4,
                pictures.camera.bytes.data() + y * box * 4, box * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * box * box * 4);
}

// The canvas's draw of a boxed bubble (square, rounded square, circle): a fill of the slot.
void canvasBubble(benchmark::State& state, BubbleShape shape, double outlineWidth)
{
    Pictures pictures;
    CutoutLook look;
    look.border = outlineWidth > 0;
    look.outlineWidth = outlineWidth;
    BorderStamp borders;
    for (auto _ : state) {
        ProgramCanvas::blitFill(pictures.camera, pictures.frame, frameWidth, slot, FillCrop::center, false, look,
            "1.0.0.0", borders, shape, std::nullopt, BubbleShape::roundRadius);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * box * box * 4);
}

void circle(benchmark::State& state)
{
    canvasBubble(state, BubbleShape::circle, 0);
}
void circleWithOutline(benchmark::State& state)
{
    canvasBubble(state, BubbleShape::circle, 4);
}
void roundedSquare(benchmark::State& state)
{
    canvasBubble(state, BubbleShape::roundedSquare, 0);
}
void roundedSquareWithOutline(benchmark::State& state)
{
    canvasBubble(state, BubbleShape::roundedSquare, 4);
}
void squareWithOutline(benchmark::State& state)
{
    canvasBubble(state, BubbleShape::square, 4);
}

// The person cutout with its outline: the canvas blends by the silhouette and lays the outline
// mask, built at the first frame and reused while the camera picture's token holds.
void cutoutWithOutline(benchmark::State& state)
{
    Pictures pictures;
    CutoutLook look;
    look.cutout = true;
    look.border = true;
    look.outlineWidth = 4;
    BorderStamp borders;
    for (auto _ : state) {
        ProgramCanvas::blitFit(pictures.camera, pictures.frame, frameWidth, slot, look, "1.0.0.0", borders,
            BubbleShape::cutout, BubbleShape::roundRadius);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * box * box * 4);
    state.counters["mask_builds"] = static_cast<double>(borders.builds);
}

BENCHMARK(plainCopy);
BENCHMARK(circle);
BENCHMARK(circleWithOutline);
BENCHMARK(roundedSquare);
BENCHMARK(roundedSquareWithOutline);
BENCHMARK(squareWithOutline);
BENCHMARK(cutoutWithOutline);

} // namespace

BENCHMARK_MAIN();
