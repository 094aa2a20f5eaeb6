// Reading the 20 ms loudness of a take's raw audio side file (ten minutes of 48 kHz stereo, 115 MB)
// beside a bare pass over the same bytes in the same 64 KiB chunks, so the cost of the level
// arithmetic can be read off; and the clean-cut search over ten minutes of word cues with those levels.
#include "Editor/CleanCutFinder.hpp"
#include "Support/FileManager.hpp"
#include "Takes/AudioLevels.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
constexpr std::size_t seconds = 600;

// Made once per run and removed when the program ends: a quiet second after every four spoken ones.
struct Take {
    fs::path folder;
    fs::path movie;
    Take();
    ~Take() { fs::remove_all(folder); }
};

Take::Take()
{
    char pattern[] = "/tmp/ostrel-audio-levels-XXXXXX";
    folder = mkdtemp(pattern);
    movie = folder / "take.mp4";
    std::ofstream pcm(folder / "take.mix.pcm", std::ios::binary);
    std::string second(48000 * 4, '\0');
    for (std::size_t frame = 0; frame < 48000; ++frame) {
        const auto value = static_cast<std::int16_t>((frame % 100) * 100);
        for (int channel = 0; channel < 2; ++channel) {
            second[frame * 4 + channel * 2] = static_cast<char>(value & 0xff);
            second[frame * 4 + channel * 2 + 1] = static_cast<char>((value >> 8) & 0xff);
        }
    }
    const std::string quiet(second.size(), '\0');
    for (std::size_t index = 0; index < seconds; ++index)
        pcm << (index % 5 == 4 ? quiet : second);
}

const Take& take()
{
    static const Take made;
    return made;
}

void BM_ReadLevels(benchmark::State& state)
{
    const auto& made = take();
    for (auto _ : state) {
        auto levels = ostrel::AudioLevels::read(made.movie, ostrel::FileManager::standard());
        benchmark::DoNotOptimize(levels);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * seconds * 48000 * 4));
}
BENCHMARK(BM_ReadLevels)->Unit(benchmark::kMillisecond);

void BM_BarePass(benchmark::State& state)
{
    const auto file = take().folder / "take.mix.pcm";
    std::array<char, 65536> buffer{};
    for (auto _ : state) {
        std::FILE* handle = std::fopen(file.c_str(), "rb");
        std::size_t total = 0;
        while (const auto got = std::fread(buffer.data(), 1, buffer.size(), handle))
            total += got;
        std::fclose(handle);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * seconds * 48000 * 4));
}
BENCHMARK(BM_BarePass)->Unit(benchmark::kMillisecond);

void BM_FindOverTenMinutes(benchmark::State& state)
{
    const auto levels = ostrel::AudioLevels::read(take().movie, ostrel::FileManager::standard());
    std::vector<ostrel::TranscriptCue> cues;
    for (std::uint64_t second = 0; second < seconds; ++second) {
        if (second % 5 == 4)
            continue;
        for (std::uint64_t word = 0; word < 3; ++word)
            cues.push_back({second * 1000 + word * 300, second * 1000 + word * 300 + 250, word == 1 ? "um" : "word"});
    }
    const std::vector<ostrel::TimelineClip> clips{ostrel::TimelineClip::full(seconds * 1000)};
    for (auto _ : state) {
        auto found = ostrel::CleanCut::find(cues, clips, levels, ostrel::CleanCutOptions::card(), {});
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindOverTenMinutes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
