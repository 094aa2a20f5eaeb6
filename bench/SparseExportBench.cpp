// The export of a twenty-minute 1080p take kept only at its start and its end (0–10 s and
// 19:40–19:50), as the editor's Export runs it, beside its anchor: one plain ffmpeg that seeks to
// each clip and joins the two with the same encoder settings. Each reports its wall time and the
// processor time of its children (ffmpeg), and fails when a child fails or the movie lacks the
// frames the cuts hold. The take (a key frame every 2 s, as the studio records) is made once from a
// 16 s piece joined 75 times without encoding again, and kept in /tmp between runs, so that runs
// compare the export alone. Run it on two cores too: `taskset -c 0,1 build/bench/SparseExportBench`.
#include "Editor/ExportRun.hpp"
#include "Editor/TakeExport.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"

#include "ExportMeasure.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace ostrel;

const std::string ffmpeg = "/usr/bin/ffmpeg";
const fs::path folder = "/tmp/ostrel-sparse-export-bench";
constexpr int pieceSeconds = 16;
constexpr int pieces = 75;
constexpr std::uint64_t takeMs = static_cast<std::uint64_t>(pieceSeconds) * pieces * 1000;
bool failed = false;

bool made(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all {"-v", "error", "-nostdin", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const auto ran = runProcess({.program = ffmpeg, .arguments = all}, std::chrono::minutes(10));
    return ran.exit.status == 0 && !ran.exit.signaled;
}

// The take and its timeline, made when missing.
fs::path take()
{
    const auto movie = folder / "take.mp4";
    if (fs::exists(movie))
        return movie;
    fs::create_directories(folder);
    const auto piece = folder / "piece.mp4";
    const auto list = folder / "pieces.txt";
    const auto partial = folder / "making.mp4";
    const auto length = std::to_string(pieceSeconds);
    if (!made({"-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=30:duration=" + length, "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=" + length, "-c:v", "libx264", "-preset", "ultrafast", "-g", "60",
            "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", piece.string()}))
        return {};
    std::string lines;
    for (int index = 0; index < pieces; ++index)
        lines += "file '" + piece.string() + "'\n";
    AtomicFile::write(list, lines, FileManager::standard());
    if (!made({"-f", "concat", "-safe", "0", "-i", list.string(), "-c", "copy", "-movflags", "+faststart", partial.string()}))
        return {};
    fs::remove(piece);
    fs::remove(list);
    auto timeline = TimelineDocument::quick(movie.string(), takeMs, TranscriptStatus::unavailable());
    timeline.clips = {{"start", 0, 10000}, {"end", takeMs - 20000, takeMs - 10000}};
    timeline.trimStartMs = timeline.clips.front().startMs;
    timeline.trimEndMs = timeline.clips.front().endMs;
    AtomicFile::write(TakePaths::sibling(movie, "timeline.json"), timeline.json().dump(), FileManager::standard());
    fs::rename(partial, movie);
    return movie;
}

void exportStartAndEnd(benchmark::State& state)
{
    if (const auto plan = bench::plannedClips(state, take(), ffmpeg, takeMs, 2, failed))
        bench::measureStudioExport(state, *plan, failed);
}

// One ffmpeg: a seek to each clip, the two read for their length and joined.
void seekingAnchor(benchmark::State& state)
{
    const auto plan = bench::plannedClips(state, take(), ffmpeg, takeMs, 2, failed);
    if (!plan)
        return;
    const auto output = folder / "anchor.mp4";
    bench::measure(state, *plan, output, failed, [&output](const TakeExport::Plan& plan) -> std::string {
        std::vector<std::string> arguments {"-y", "-v", "error", "-nostdin"};
        for (const auto& cut : plan.cuts) {
            arguments.insert(arguments.end(), {"-ss", fmt::format("{:.3f}", static_cast<double>(cut.startMs) / 1000), "-t",
                                                  fmt::format("{:.6f}", static_cast<double>(cut.frames) / cut.frameRate), "-i",
                                                  plan.input});
        }
        // The frames the clips hold, no more: the join would otherwise repeat a picture where a clip's
        // sound outlasts it.
        arguments.insert(arguments.end(), {"-filter_complex", "[0:v][0:a][1:v][1:a]concat=n=2:v=1:a=1[v][a]", "-map", "[v]",
                                              "-map", "[a]", "-frames:v", std::to_string(plan.cuts[0].frames + plan.cuts[1].frames)});
        for (auto& option : TakeExport::videoEncoding(ColourMatrix::bt709))
            arguments.push_back(std::move(option));
        arguments.insert(arguments.end(), {"-c:a", "aac", "-movflags", "+faststart", output.string()});
        const auto ran = runProcess({.program = ffmpeg, .arguments = arguments}, std::chrono::minutes(10));
        return ran.exit.status == 0 && !ran.exit.signaled ? std::string() : "the seeking ffmpeg failed";
    });
}

} // namespace

BENCHMARK(exportStartAndEnd)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);
BENCHMARK(seekingAnchor)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return failed ? 1 : 0;
}
