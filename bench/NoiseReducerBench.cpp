// Noise reduction of one minute of 48 kHz microphone audio, in the 1,024-sample blocks a capture
// queue delivers, with the system's engine. The figure that matters is realtime_factor: seconds of
// audio reduced per second of CPU; the filter keeps up with the microphone while it is well above 1.
#include "Audio/NoiseReducer.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace ostrel;

constexpr int rate = 48000;
constexpr std::size_t blockSize = 1024;

std::vector<float> noisySpeechLikeMinute()
{
    std::vector<float> samples(std::size_t(rate) * 60);
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        seed = seed * 1664525U + 1013904223U;
        const double t = double(i) / rate;
        const double voice = std::sin(2 * std::numbers::pi * 180 * t) * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3 * t));
        samples[i] = float(0.3 * voice + (double(seed >> 8) / double(1 << 24) - 0.5) * 0.05);
    }
    return samples;
}

void BM_NoiseReducerOneMinute(benchmark::State& state)
{
    const auto minute = noisySpeechLikeMinute();
    std::vector<std::vector<float>> blocks;
    for (std::size_t at = 0; at < minute.size(); at += blockSize)
        blocks.emplace_back(minute.begin() + std::ptrdiff_t(at),
            minute.begin() + std::ptrdiff_t(std::min(at + blockSize, minute.size())));
    double seconds = 0;
    for (auto _ : state) {
        NoiseReducer reducer;
        const auto start = std::chrono::steady_clock::now();
        for (const auto& block : blocks)
            benchmark::DoNotOptimize(reducer.process(block, rate));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["realtime_factor"] = benchmark::Counter(60.0 * double(state.iterations()) / seconds);
    state.SetLabel(std::string(SystemDenoiser::engineName()));
}
BENCHMARK(BM_NoiseReducerOneMinute)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
