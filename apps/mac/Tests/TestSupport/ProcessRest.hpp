// What a process costs while it should rest, read from /proc: the processor time of all its threads
// (the scheduler's own count in nanoseconds, from schedstat, rather than the clock ticks of utime
// and stime, which a thread waking briefly fifty times a second hits or misses by chance) and their
// wake-ups (voluntary context switches: each time a thread sleeps, a wake-up ends it), sampled twice
// and compared. The threads are grouped by role, so a report can tell the main thread's work from
// Qt's pool threads' and the rest. Linux only; a thread that ends between samples counts what it
// had at its last sample.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>

namespace ostrel::testing {

struct ThreadCost {
    double processorSeconds = 0;
    std::uint64_t wakeUps = 0;
};

struct ProcessSample {
    std::chrono::steady_clock::time_point taken;
    std::map<pid_t, ThreadCost> threads;
    std::map<pid_t, std::string> names;
};

struct RestFigures {
    double seconds = 0;
    double cores = 0; // processor seconds per second
    double wakeupsPerSecond = 0; // of all threads together
    // Processor seconds and wake-ups per second by role: "main", "Qt pool", or the thread's own name.
    std::map<std::string, double> coresByRole;
    std::map<std::string, double> wakeupsByRole;

    // The figures as one line for a test's report.
    [[nodiscard]] std::string text() const;
};

// The process's figures now; empty (no threads) when it has ended.
[[nodiscard]] ProcessSample sampleProcess(pid_t pid);

// What the process spent from `from` to `to`.
[[nodiscard]] RestFigures restBetween(pid_t pid, const ProcessSample& from, const ProcessSample& to);

} // namespace ostrel::testing
