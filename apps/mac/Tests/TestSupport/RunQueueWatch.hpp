// Whether the machine let this process keep real time while a test recorded, measured rather than
// guessed from the recording: how long the process's threads waited on the kernel's run queue for a
// processor (the second field of /proc/self/task/<tid>/schedstat, summed over the threads) against
// how long they ran, what the rest of the machine kept busy (/proc/stat less this process's own
// time in /proc/self/stat), and, on a virtual machine, how much of the processor time its work
// wanted the hypervisor gave to other machines instead (/proc/stat's steal time, which no thread's
// own figures show: a thread whose processor is taken away seems to run on). A probe thread samples the threads every 20 ms, so one that ends before
// the stop (or the whole process) still counts up to its last sample; the probe's own wait for a processor after each
// wake-up is reported beside them. Linux only; a missing /proc file reads as nothing measured.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <thread>

namespace ostrel::testing {

struct RunQueueFigures {
    double seconds = 0; // watched, on the monotonic clock
    double waitedSeconds = 0; // this process's threads together, ready to run but without a processor
    double ranSeconds = 0; // the same threads together, on a processor
    double othersBusy = 0; // share of the machine's processors busy with other processes' work, 0 to 1
    double stolenShare = 0; // of the processor time the machine's work wanted, the share the hypervisor withheld
    double probeMeanMs = 0; // the probe's mean wait for a processor after a wake-up
    double probeWorstMs = 0; // and its worst

    // Of the time the threads wanted a processor, the share they spent waiting for one; 0 when
    // nothing was measured.
    [[nodiscard]] double waitShare() const;
    // Of `lasted`, a span watched, the process's own time: less the share of it the threads spent
    // waiting for a processor, whether the machine gave it to other programs or had too few for
    // the process's threads at once. A process that does too much spends it on any machine.
    [[nodiscard]] std::chrono::milliseconds ownPart(std::chrono::steady_clock::duration lasted) const;
    // The figures as one line for a test's report.
    [[nodiscard]] std::string text() const;
};

class RunQueueWatch {
public:
    // Starts watching at once: this process, or the process `process` (another program the test
    // started), whose threads are then the ones measured; the probe stays in this process.
    explicit RunQueueWatch(pid_t process = 0);
    ~RunQueueWatch();
    RunQueueWatch(const RunQueueWatch&) = delete;
    RunQueueWatch& operator=(const RunQueueWatch&) = delete;

    // Stops the probe (the first call) and returns what it measured from the start to then.
    RunQueueFigures stop();

private:
    struct ThreadTimes {
        std::uint64_t ranFrom = 0;
        std::uint64_t waitedFrom = 0;
        std::uint64_t ran = 0;
        std::uint64_t waited = 0;
    };

    void sampleThreads();
    void probe(const std::stop_token& stop);

    std::filesystem::path m_process; // its /proc folder
    // Written by the constructor, then by the probe thread only, and read after it has joined.
    std::map<pid_t, ThreadTimes> m_threads;
    std::chrono::steady_clock::time_point m_started;
    std::uint64_t m_machineBusyFrom = 0;
    std::uint64_t m_machineTicksFrom = 0;
    std::uint64_t m_machineStolenFrom = 0;
    std::uint64_t m_ownTicksFrom = 0;
    std::uint64_t m_ownTicksLast = 0; // at the last sample that found the process
    RunQueueFigures m_figures;
    std::uint64_t m_probeWaitedNs = 0;
    std::uint64_t m_probeWorstNs = 0;
    std::uint64_t m_probeWakeUps = 0;
    bool m_stoppedOnce = false;
    std::jthread m_probe;
};

} // namespace ostrel::testing
