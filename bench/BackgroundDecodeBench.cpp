// What the compositor pays each camera frame for a replacement background of a large photo: the
// library's answer for a picture it has already decoded at the frame's size, beside reading the
// photo's bytes once (what every frame cost while the library read the file before it looked at
// its cache), in the same run. The photo is a 3600 × 2800 PNG of noise, close to the 40 MB limit.
#include "Composite/BackgroundLibrary.hpp"
#include "Support/ChildProcess.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace ostrel;

struct Library {
    fs::path home;
    fs::path photo;
    std::string id;
    BackgroundLibrary library;

    Library()
        : home(fs::temp_directory_path() / ("ostrel-background-bench-" + std::to_string(::getpid())))
        , library(home)
    {
        fs::create_directories(home);
        photo = home / "photo.png";
        ProcessOptions options;
        options.program = "/usr/bin/ffmpeg";
        options.arguments = {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            "nullsrc=s=3600x2800,geq=random(1)*255:random(2)*255:random(3)*255", "-frames:v", "1", photo.string()};
        if (runProcess(options).exit.status != 0)
            std::abort();
        id = library.importImage(photo);
        if (!library.decode(id, 1280, 720))
            std::abort();
    }
    ~Library() { fs::remove_all(home); }
};

Library& shared()
{
    static Library library;
    return library;
}

void readingThePhoto(benchmark::State& state)
{
    Library& library = shared();
    const fs::path stored = *library.library.file(library.id);
    for (auto _ : state) {
        std::ifstream in(stored, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(stored));
}

void cachedFrame(benchmark::State& state)
{
    Library& library = shared();
    for (auto _ : state) {
        auto picture = library.library.decode(library.id, 1280, 720);
        benchmark::DoNotOptimize(picture);
    }
    state.counters["decodes"] = static_cast<double>(library.library.decodes());
}

BENCHMARK(readingThePhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(cachedFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
