// The export of a 60 s 1080p take with ten kept clips, as the editor's Export runs it: every cut
// encoded, then joined. The take is made once with ffmpeg (testsrc2 and a tone) and kept in /tmp
// between runs, so that runs compare the export alone.
#include "Editor/ExportProbe.hpp"
#include "Editor/ExportRun.hpp"
#include "Editor/TakeExport.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace ostrel;

const std::string ffmpeg = "/usr/bin/ffmpeg";
constexpr std::uint64_t takeMs = 60000;
constexpr int clipCount = 10;

// The take and its timeline, made when missing.
fs::path take()
{
    const fs::path folder = "/tmp/ostrel-take-export-bench";
    const auto movie = folder / "take.mp4";
    if (fs::exists(movie))
        return movie;
    fs::create_directories(folder);
    const auto partial = folder / "making.mp4";
    const auto made = runProcess({.program = ffmpeg,
                                     .arguments = {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                         "testsrc2=size=1920x1080:rate=30:duration=60", "-f", "lavfi", "-i",
                                         "sine=frequency=440:sample_rate=48000:duration=60", "-c:v", "libx264", "-preset",
                                         "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", partial.string()}},
        std::chrono::minutes(10));
    if (made.exit.status != 0)
        return {};
    auto timeline = TimelineDocument::quick(movie.string(), takeMs, TranscriptStatus::unavailable());
    timeline.clips.clear();
    for (int index = 0; index < clipCount; ++index) {
        const auto start = static_cast<std::uint64_t>(index) * takeMs / clipCount;
        timeline.clips.push_back({"clip-" + std::to_string(index + 1), start + 300, start + takeMs / clipCount - 300});
    }
    timeline.trimStartMs = timeline.clips.front().startMs;
    timeline.trimEndMs = timeline.clips.front().endMs;
    AtomicFile::write(TakePaths::sibling(movie, "timeline.json"), timeline.json().dump(), FileManager::standard());
    fs::rename(partial, movie);
    return movie;
}

void exportTenCuts(benchmark::State& state)
{
    const auto movie = take();
    if (movie.empty()) {
        state.SkipWithError("ffmpeg could not make the take");
        return;
    }
    const auto probe = TakeExport::probe(movie, ffmpeg);
    const auto plan = TakeExport::plan(movie, ffmpeg, takeMs, probe.width, probe.height, probe.fps, probe.rate,
        FileManager::standard());
    if (!plan.refusal.empty() || plan.cuts.size() != clipCount) {
        state.SkipWithError("the take did not plan as ten cuts");
        return;
    }
    for (auto _ : state) {
        if (const auto failure = TakeExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr));
            !failure.empty())
            state.SkipWithError(failure.c_str());
    }
}

} // namespace

BENCHMARK(exportTenCuts)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
