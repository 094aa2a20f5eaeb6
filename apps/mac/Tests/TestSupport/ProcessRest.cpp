/*
 * Measures how much a process works between two moments, from the running totals that /proc keeps
 * for each thread. The caller samples twice with sampleProcess and hands both samples, earlier
 * first, to restBetween, which subtracts them thread by thread, divides by the elapsed time and
 * sums the shares by thread role. The figures can then be printed as one line.
 */
#include "ProcessRest.hpp"

#include "TestHome.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <sstream>

namespace ostrel::testing {

namespace {

// The thread's name, between the parentheses of its stat file.
std::string nameOf(const std::string& stat)
{
    // The first "(" and the last ")" enclose the name even when it holds parentheses: "7 (a (b))
    // S" gives "a (b)".
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {};
    return stat.substr(open + 1, close - open - 1);
}

// The time the thread ran, in seconds: the first field of its schedstat file, in nanoseconds.
double runSeconds(const std::string& schedstat)
{
    std::istringstream fields(schedstat);
    double nanoseconds = 0;
    fields >> nanoseconds;
    return nanoseconds / 1e9;
}

// The times the thread went to sleep, each ended by a wake-up. Forced switches are left out: they
// grow with the machine's load, not with the process's own work.
std::uint64_t wakeUps(const std::string& status)
{
    std::uint64_t total = 0;
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        // Matching from the start of the line keeps out "nonvoluntary_ctxt_switches:", which ends
        // in the same words.
        if (line.starts_with("voluntary_ctxt_switches:"))
            total += std::stoull(line.substr(line.find(':') + 1));
    }
    return total;
}

// The main thread is known by its id, which equals the process id, whatever its name. Threads with
// the same role are added together in the figures.
std::string roleOf(pid_t pid, pid_t thread, const std::string& name)
{
    if (thread == pid)
        return "main";
    if (name == "Thread (pooled)")
        return "Qt pool";
    return name;
}

} // namespace

std::string RestFigures::text() const
{
    std::string line = fmt::format("{:.4f} of a core, {:.0f} wakeups/s over {:.1f} s;", cores, wakeupsPerSecond, seconds);
    for (const auto& [role, share] : coresByRole) {
        // restBetween fills both maps under the same roles, so the lookup finds an entry; figures
        // put together by hand must do the same or at() throws.
        const double wakeups = wakeupsByRole.at(role);
        // Nearly idle roles are left out of the line but remain in the totals: a role at 0.0004 of
        // a core and 0.5 wakeups a second is not shown.
        if (share >= 0.0005 || wakeups >= 1)
            line += fmt::format(" {} {:.4f} ({:.0f}/s)", role, share, wakeups);
    }
    return line;
}

ProcessSample sampleProcess(pid_t pid)
{
    ProcessSample sample;
    sample.taken = std::chrono::steady_clock::now();
    const std::filesystem::path process = "/proc/" + std::to_string(pid);
    std::error_code error;
    // The error code keeps a process that has already ended from throwing; its sample simply has
    // no threads.
    for (auto entry = std::filesystem::directory_iterator(process / "task", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string stat = readText(entry->path() / "stat");
        const std::string status = readText(entry->path() / "status");
        const std::string schedstat = readText(entry->path() / "schedstat");
        if (stat.empty() || status.empty() || schedstat.empty())
            continue; // the thread ended while it was read
        const pid_t thread = std::stoi(entry->path().filename().string());
        sample.threads[thread] = {runSeconds(schedstat), wakeUps(status)};
        sample.names[thread] = nameOf(stat);
    }
    return sample;
}

RestFigures restBetween(pid_t pid, const ProcessSample& from, const ProcessSample& to)
{
    RestFigures figures;
    figures.seconds = std::chrono::duration<double>(to.taken - from.taken).count();
    // Samples without time between them, or given in the wrong order, yield zero figures instead
    // of a division by zero or negative rates.
    if (figures.seconds <= 0)
        return figures;
    double processorSeconds = 0;
    std::uint64_t wakeUps = 0;
    for (const auto& [thread, cost] : to.threads) {
        const auto before = from.threads.find(thread);
        // A thread that began after the first sample counts from zero. One that ended before the
        // second is not in its list and adds nothing.
        const ThreadCost start = before == from.threads.end() ? ThreadCost {} : before->second;
        wakeUps += cost.wakeUps - start.wakeUps;
        processorSeconds += cost.processorSeconds - start.processorSeconds;
        const std::string role = roleOf(pid, thread, to.names.at(thread));
        // A thread that ran 0.5 s in a 10 s interval adds 0.05 of a core, and one whose count went
        // from 120 to 200 adds 8 wakeups a second.
        figures.coresByRole[role] += (cost.processorSeconds - start.processorSeconds) / figures.seconds;
        figures.wakeupsByRole[role] += static_cast<double>(cost.wakeUps - start.wakeUps) / figures.seconds;
    }
    figures.cores = processorSeconds / figures.seconds;
    figures.wakeupsPerSecond = static_cast<double>(wakeUps) / figures.seconds;
    return figures;
}

} // namespace ostrel::testing
