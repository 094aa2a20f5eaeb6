// What the export benchmarks share: the processor time of the benchmark's children (ffmpeg), the
// pictures a movie holds, and the loop that times a render beside its anchor. Each render answers ""
// on success, else why it failed; a failure or a movie short of the plan's frames fails the run.
#pragma once

#include "Editor/TakeExport.hpp"
#include "Support/ChildProcess.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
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

} // namespace ostrel::bench
