// Letterboxing a 1921 × 1081 frame into a 1920 × 1080 per-source file (the fitted picture and
// its black bars, one new canvas per frame, as the file does for a frame of another size), beside
// a plain copy of one 1920 × 1080 BGRA frame, the floor any per-frame pixel work stands on.
#include "Capture/IsoVideoFile.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void letterbox(benchmark::State& state)
{
    const std::vector<std::uint8_t> frame(std::size_t(1921) * 1081 * 4, 120);
    for (auto _ : state) {
        auto canvas = ostrel::IsoVideoFile::letterbox(frame, 1921, 1081, 1920, 1080);
        benchmark::DoNotOptimize(canvas->data());
    }
}

void copyFrame(benchmark::State& state)
{
    const std::vector<std::uint8_t> frame(std::size_t(1920) * 1080 * 4, 120);
    std::vector<std::uint8_t> copy(frame.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(letterbox)->Unit(benchmark::kMicrosecond);
BENCHMARK(copyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
