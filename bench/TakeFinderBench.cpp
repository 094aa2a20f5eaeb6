// Listing the takes of a recording folder that holds 10,000 movies in the dated layout (one folder
// per take, a few side files each, a project session with per-source files now and then), beside a
// bare recursive walk of the same tree that only counts the movies, so the cost of the finder's
// rules (hidden entries, session manifests, the browser order) can be read off.
#include "Takes/TakeFinder.hpp"
#include "Support/FileManager.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
constexpr int movieCount = 10000;

void touch(const fs::path& path, const std::string& bytes = "m")
{
    std::ofstream(path) << bytes;
}

std::string twoDigits(int value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// Made once per run and removed when the program ends.
struct Tree {
    fs::path root;
    Tree();
    ~Tree() { fs::remove_all(root); }
};

Tree::Tree()
{
    char pattern[] = "/tmp/ostrel-take-finder-XXXXXX";
    root = mkdtemp(pattern);
    for (int index = 0; index < movieCount; ++index) {
        const auto day = root / "takes" / "2024" / twoDigits(index % 12 + 1) / twoDigits(index % 28 + 1);
        const auto name = "take-2024-05-01-0930-" + std::to_string(index + 2);
        const auto take = day / name;
        fs::create_directories(take);
        touch(take / (name + ".mp4"));
        touch(take / (name + ".timeline.json"), "{}");
        touch(take / (name + ".mp4.bubbles.json"), "[]");
        if (index % 100 == 0) {
            touch(take / "camera.mp4");
            touch(take / "session.json", R"({"tracks": [{"path": ")" + (take / "camera.mp4").string() + R"("}]})");
        }
    }
}

const fs::path& tree()
{
    static const Tree made;
    return made.root;
}

void takeFinderFiles(benchmark::State& state)
{
    const auto& root = tree();
    for (auto _ : state) {
        const auto takes = ostrel::TakeFinder::files(root, ostrel::FileManager::standard());
        benchmark::DoNotOptimize(takes.data());
        if (takes.size() != movieCount)
            state.SkipWithError("the finder did not list every take");
    }
    state.SetItemsProcessed(state.iterations() * movieCount);
}

void bareRecursiveWalk(benchmark::State& state)
{
    const auto& root = tree();
    for (auto _ : state) {
        std::size_t movies = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().extension() == ".mp4")
                ++movies;
        }
        benchmark::DoNotOptimize(movies);
    }
    state.SetItemsProcessed(state.iterations() * movieCount);
}

BENCHMARK(takeFinderFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(bareRecursiveWalk)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
