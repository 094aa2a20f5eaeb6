// What the bubble's shape mask costs over a plain copy: the camera's 422 × 422 bubble box is laid
// into a 1920 × 1080 BGRA program frame, once as a plain copy of the box and once through the
// shape's covered runs (with and without the outline band), as the compositor draws it.
#include "Takes/BubbleShape.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using ostrel::BubbleShape;

constexpr std::int64_t frameWidth = 1920;
constexpr std::int64_t frameHeight = 1080;
constexpr std::int64_t box = 422;
constexpr std::int64_t boxX = 1490;
constexpr std::int64_t boxY = 650;

struct Pictures {
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(frameWidth * frameHeight * 4, 0x20);
    std::vector<std::uint8_t> camera = std::vector<std::uint8_t>(box * box * 4, 0x80);
};

std::uint8_t* frameRow(Pictures& pictures, std::int64_t y)
{
    return pictures.frame.data() + ((boxY + y) * frameWidth + boxX) * 4;
}

void plainCopy(benchmark::State& state)
{
    Pictures pictures;
    for (auto _ : state) {
        for (std::int64_t y = 0; y < box; ++y)
            std::memcpy(frameRow(pictures, y), pictures.camera.data() + y * box * 4, box * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * box * box * 4);
}

void shapedCopy(benchmark::State& state, BubbleShape shape, std::int64_t outline)
{
    Pictures pictures;
    const std::uint8_t white[4] = {0xff, 0xff, 0xff, 0xff};
    for (auto _ : state) {
        for (std::int64_t y = 0; y < box; ++y) {
            const auto run = BubbleShape::coveredColumns(y, box, box, shape, BubbleShape::roundRadius);
            if (!run)
                continue;
            std::uint8_t* target = frameRow(pictures, y);
            const std::uint8_t* source = pictures.camera.data() + y * box * 4;
            const std::int64_t count = run->second - run->first + 1;
            std::memcpy(target + run->first * 4, source + run->first * 4, count * 4);
            if (outline == 0)
                continue;
            for (std::int64_t x = run->first; x <= run->second; ++x) {
                if (BubbleShape::onBorder(x, y, box, box, shape, BubbleShape::roundRadius, outline))
                    std::memcpy(target + x * 4, white, 4);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * box * box * 4);
}

void circleMask(benchmark::State& state)
{
    shapedCopy(state, BubbleShape::circle, 0);
}
void circleMaskWithOutline(benchmark::State& state)
{
    shapedCopy(state, BubbleShape::circle, 4);
}
void roundedSquareMask(benchmark::State& state)
{
    shapedCopy(state, BubbleShape::roundedSquare, 0);
}
void roundedSquareMaskWithOutline(benchmark::State& state)
{
    shapedCopy(state, BubbleShape::roundedSquare, 4);
}
void squareMaskWithOutline(benchmark::State& state)
{
    shapedCopy(state, BubbleShape::square, 4);
}

BENCHMARK(plainCopy);
BENCHMARK(circleMask);
BENCHMARK(circleMaskWithOutline);
BENCHMARK(roundedSquareMask);
BENCHMARK(roundedSquareMaskWithOutline);
BENCHMARK(squareMaskWithOutline);

} // namespace

BENCHMARK_MAIN();
