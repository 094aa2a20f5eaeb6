#include "RunQueueWatch.hpp"

#include "TestHome.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <sstream>

namespace ostrel::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto probeInterval = 20ms;

struct Schedstat {
    std::uint64_t ran = 0; // nanoseconds on a processor
    std::uint64_t waited = 0; // nanoseconds on the run queue
};

std::optional<Schedstat> readSchedstat(const fs::path& file)
{
    std::ifstream in(file);
    Schedstat times;
    if (!(in >> times.ran >> times.waited))
        return std::nullopt;
    return times;
}

struct MachineTicks {
    std::uint64_t busy = 0; // on a processor, for any process
    std::uint64_t stolen = 0; // wanted a processor that the hypervisor ran another machine on
    std::uint64_t total = 0;
};

// The machine's clock ticks over all processors, from the first line of /proc/stat.
MachineTicks machineTicks()
{
    std::ifstream in("/proc/stat");
    std::string label;
    std::uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    if (!(in >> label >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal) || label != "cpu")
        return {};
    const std::uint64_t busy = user + nice + system + irq + softirq;
    return {busy, steal, busy + steal + idle + iowait};
}

// A process's user and system clock ticks, its ended threads included (the 14th and 15th fields of
// `folder`/stat, counted after the command name's closing parenthesis).
std::uint64_t processTicks(const fs::path& folder)
{
    const std::string line = readText(folder / "stat");
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    for (int index = 3; index < 14; ++index)
        fields >> field;
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    fields >> user >> system;
    return user + system;
}

} // namespace

double RunQueueFigures::waitShare() const
{
    const double wanted = waitedSeconds + ranSeconds;
    return wanted > 0 ? waitedSeconds / wanted : 0;
}

std::chrono::milliseconds RunQueueFigures::ownPart(std::chrono::steady_clock::duration lasted) const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double, std::milli>(lasted) * (1 - waitShare()));
}

std::string RunQueueFigures::text() const
{
    std::ostringstream line;
    line << std::fixed << std::setprecision(3) << "over " << seconds << " s the process's threads ran " << ranSeconds
         << " s and waited " << waitedSeconds << " s for a processor (" << std::setprecision(1) << waitShare() * 100
         << " % of the time they wanted one); other processes kept " << othersBusy * 100
         << " % of the processors busy; the hypervisor withheld " << stolenShare * 100
         << " % of the processor time the machine wanted; the probe waited " << std::setprecision(2) << probeMeanMs
         << " ms a wake-up, at worst " << probeWorstMs << " ms";
    return line.str();
}

RunQueueWatch::RunQueueWatch(pid_t process)
    : m_process(process == 0 ? fs::path("/proc/self") : fs::path("/proc") / std::to_string(process))
    , m_started(std::chrono::steady_clock::now())
{
    const MachineTicks ticks = machineTicks();
    m_machineBusyFrom = ticks.busy;
    m_machineStolenFrom = ticks.stolen;
    m_machineTicksFrom = ticks.total;
    m_ownTicksFrom = processTicks(m_process);
    m_ownTicksLast = m_ownTicksFrom;
    sampleThreads();
    for (auto& [id, times] : m_threads) {
        times.ranFrom = times.ran;
        times.waitedFrom = times.waited;
    }
    m_probe = std::jthread([this](std::stop_token stop) { probe(stop); });
}

RunQueueWatch::~RunQueueWatch()
{
    (void)stop();
}

void RunQueueWatch::sampleThreads()
{
    // A process that ended keeps its last sample.
    m_ownTicksLast = std::max(m_ownTicksLast, processTicks(m_process));
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(m_process / "task", error)) {
        const std::string name = entry.path().filename().string();
        pid_t id = 0;
        if (std::from_chars(name.data(), name.data() + name.size(), id).ec != std::errc {})
            continue;
        const auto now = readSchedstat(entry.path() / "schedstat");
        if (!now)
            continue; // ended between the listing and the read; its last sample stands
        ThreadTimes& times = m_threads[id];
        // A thread seen for the first time began after the start, from nothing; one whose counts
        // went back is a new thread under a reused id.
        if (now->ran < times.ran) {
            times.ranFrom = 0;
            times.waitedFrom = 0;
        }
        times.ran = now->ran;
        times.waited = now->waited;
    }
}

void RunQueueWatch::probe(const std::stop_token& stop)
{
    std::uint64_t waitedBefore = readSchedstat("/proc/thread-self/schedstat").value_or(Schedstat {}).waited;
    while (!stop.stop_requested()) {
        std::this_thread::sleep_for(probeInterval);
        // What this thread waited since its last look is the wait after this wake-up.
        const std::uint64_t waited = readSchedstat("/proc/thread-self/schedstat").value_or(Schedstat {}).waited;
        m_probeWaitedNs += waited - waitedBefore;
        m_probeWorstNs = std::max(m_probeWorstNs, waited - waitedBefore);
        ++m_probeWakeUps;
        sampleThreads();
        waitedBefore = readSchedstat("/proc/thread-self/schedstat").value_or(Schedstat {}).waited;
    }
}

RunQueueFigures RunQueueWatch::stop()
{
    if (m_stoppedOnce)
        return m_figures;
    m_stoppedOnce = true;
    m_probe = {};
    sampleThreads();

    RunQueueFigures& figures = m_figures;
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    for (const auto& [id, times] : m_threads) {
        figures.ranSeconds += double(times.ran - times.ranFrom) / 1e9;
        figures.waitedSeconds += double(times.waited - times.waitedFrom) / 1e9;
    }
    const MachineTicks ticks = machineTicks();
    const double own = double(m_ownTicksLast - m_ownTicksFrom);
    const double busy = double(ticks.busy - m_machineBusyFrom);
    const double stolen = double(ticks.stolen - m_machineStolenFrom);
    if (ticks.total > m_machineTicksFrom)
        figures.othersBusy = std::max(0.0, (busy - own) / double(ticks.total - m_machineTicksFrom));
    if (busy + stolen > 0)
        figures.stolenShare = stolen / (busy + stolen);
    if (m_probeWakeUps > 0) {
        figures.probeMeanMs = double(m_probeWaitedNs) / double(m_probeWakeUps) / 1e6;
        figures.probeWorstMs = double(m_probeWorstNs) / 1e6;
    }
    return figures;
}

} // namespace ostrel::testing
