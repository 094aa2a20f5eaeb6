// The export of a 60 s 1080p take with ten kept clips, as the editor's Export runs it, beside its
// anchor: one plain ffmpeg that makes the same trims and join in one filter graph with the same
// encoder settings. Each reports its wall time and the processor time of its children (ffmpeg),
// and fails when a child fails or the movie lacks the frames the cuts hold. The take is made once
// with ffmpeg (testsrc2 and a tone) and kept in /tmp between runs, so that runs compare the export
// alone.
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
const fs::path folder = "/tmp/ostrel-take-export-bench";
constexpr std::uint64_t takeMs = 60000;
constexpr int clipCount = 10;
bool failed = false;

// The take and its timeline, made when missing. The clips' ends fall between frame times.
fs::path take()
{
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
        timeline.clips.push_back({"clip-" + std::to_string(index + 1), start + 317, start + takeMs / clipCount - 283});
    }
    timeline.trimStartMs = timeline.clips.front().startMs;
    timeline.trimEndMs = timeline.clips.front().endMs;
    AtomicFile::write(TakePaths::sibling(movie, "timeline.json"), timeline.json().dump(), FileManager::standard());
    fs::rename(partial, movie);
    return movie;
}

void exportTenCuts(benchmark::State& state)
{
    if (const auto plan = bench::plannedClips(state, take(), ffmpeg, takeMs, clipCount, failed))
        bench::measureStudioExport(state, *plan, failed);
}

// One ffmpeg: the take read once, split, trimmed at the kept clips' times and joined.
void oneGraphAnchor(benchmark::State& state)
{
    const auto plan = bench::plannedClips(state, take(), ffmpeg, takeMs, clipCount, failed);
    if (!plan)
        return;
    const auto output = folder / "anchor.mp4";
    bench::measure(state, *plan, output, failed, [&output](const TakeExport::Plan& plan) -> std::string {
        std::string graph = fmt::format("[0:v]split={0}{1};[0:a]asplit={0}{2};", clipCount, [] {
            std::string labels;
            for (int index = 0; index < clipCount; ++index)
                labels += fmt::format("[sv{}]", index);
            return labels;
        }(), [] {
            std::string labels;
            for (int index = 0; index < clipCount; ++index)
                labels += fmt::format("[sa{}]", index);
            return labels;
        }());
        std::string segments;
        for (std::size_t index = 0; index < plan.cuts.size(); ++index) {
            const auto& cut = plan.cuts[index];
            const auto start = static_cast<double>(cut.startMs) / 1000;
            const auto end = static_cast<double>(cut.endMs) / 1000;
            graph += fmt::format("[sv{0}]trim=start={1:.3f}:end={2:.3f},setpts=PTS-STARTPTS[v{0}];"
                                 "[sa{0}]atrim=start={1:.3f}:end={2:.3f},asetpts=PTS-STARTPTS[a{0}];",
                index, start, end);
            segments += fmt::format("[v{0}][a{0}]", index);
        }
        graph += segments + fmt::format("concat=n={}:v=1:a=1[v][a]", clipCount);
        std::vector<std::string> arguments{"-y", "-v", "error", "-nostdin", "-i", plan.input, "-filter_complex", graph, "-map",
            "[v]", "-map", "[a]"};
        for (auto& option : TakeExport::videoEncoding(ColourMatrix::bt709))
            arguments.push_back(std::move(option));
        arguments.insert(arguments.end(), {"-c:a", "aac", "-movflags", "+faststart", output.string()});
        const auto ran = runProcess({.program = ffmpeg, .arguments = arguments}, std::chrono::minutes(10));
        return ran.exit.status == 0 && !ran.exit.signaled ? std::string() : "the one-graph ffmpeg failed";
    });
}

} // namespace

BENCHMARK(exportTenCuts)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);
BENCHMARK(oneGraphAnchor)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return failed ? 1 : 0;
}
