// What the export benchmarks share: the processor time of the benchmark's children (ffmpeg), the
// pictures a movie holds, the take's plan, the studio's own export and the loop that times a render
// beside its anchor. Each render answers ""
// on success, else why it failed; a failure or a movie short of the plan's frames fails the run.
#pragma once

#include "Editor/ExportProbe.hpp"
#include "Editor/ExportRun.hpp"
#include "Editor/TakeExport.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <sys/resource.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel::bench {

inline double childrenSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The picture frames ffprobe counts in a movie; 0 when it cannot read one.
inline long framesOf(const std::filesystem::path& movie)
{
    const auto probed = runProcess({.program = "/usr/bin/ffprobe",
                                       .arguments = {"-v", "error", "-select_streams", "v:0", "-count_packets",
                                           "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", movie.string()}},
        std::chrono::minutes(1));
    if (probed.exit.status != 0)
        return 0;
    try {
        return std::stol(probed.output);
    } catch (const std::exception&) {
        return 0;
    }
}

// Runs `render` once per iteration, timing the wall and its children's processor time (counters
// wall_s and children_cpu_s), and sets `failed` when it fails or its movie lacks the plan's frames.
template <typename Render>
void measure(benchmark::State& state, const TakeExport::Plan& plan, const std::filesystem::path& output, bool& failed,
    Render render)
{
    long frames = 0;
    for (const auto& cut : plan.cuts)
        frames += static_cast<long>(cut.frames);
    double wall = 0;
    double processor = 0;
    for (auto _ : state) {
        std::filesystem::remove(output);
        const auto cpuBefore = childrenSeconds();
        const auto started = std::chrono::steady_clock::now();
        const auto failure = render(plan);
        const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(took);
        wall += took;
        processor += childrenSeconds() - cpuBefore;
        if (!failure.empty() || framesOf(output) != frames) {
            failed = true;
            const auto why = failure.empty() ? fmt::format("{} holds {} frames, not {}", output.string(), framesOf(output), frames)
                                             : failure;
            state.SkipWithError(why.c_str());
            return;
        }
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["wall_s"] = wall / runs;
    state.counters["children_cpu_s"] = processor / runs;
}

// The take's export plan when it holds `clips` kept clips, else none (and `failed` is set).
inline std::optional<TakeExport::Plan> plannedClips(benchmark::State& state, const std::filesystem::path& movie,
    const std::string& ffmpeg, std::uint64_t takeMs, std::size_t clips, bool& failed)
{
    std::optional<TakeExport::Plan> plan;
    if (!movie.empty()) {
        const auto probe = TakeExport::probe(movie, ffmpeg);
        plan = TakeExport::plan(movie, ffmpeg, takeMs, probe.width, probe.height, probe.fps, probe.rate, FileManager::standard());
    }
    if (!plan || !plan->refusal.empty() || plan->cuts.size() != clips) {
        failed = true;
        const auto why = movie.empty() ? std::string("the take could not be made")
                                       : fmt::format("the take did not plan as {} clips", clips);
        state.SkipWithError(why.c_str());
        return std::nullopt;
    }
    return plan;
}

// The take's export as the editor's Export runs it, timed as `measure` times it.
inline void measureStudioExport(benchmark::State& state, const TakeExport::Plan& plan, bool& failed)
{
    measure(state, plan, TakeExport::outputURL(plan.input), failed, [](const TakeExport::Plan& planned) {
        return TakeExport::run(planned, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr));
    });
}

} // namespace ostrel::bench
