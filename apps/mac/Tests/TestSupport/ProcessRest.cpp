#include "ProcessRest.hpp"

#include <fmt/format.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ostrel::testing {

namespace {

std::string readAll(const std::filesystem::path& file)
{
    std::ifstream stream(file);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// utime plus stime of a stat file, in seconds; the name between its parentheses into `name`.
double statSeconds(const std::string& stat, std::string* name = nullptr)
{
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > stat.size())
        return 0;
    if (name)
        *name = stat.substr(open + 1, close - open - 1);
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
        if (index == 14 || index == 15)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The times the thread went to sleep, each ended by a wake-up. Forced switches are left out: they
// grow with the machine's load, not with the process's own work.
std::uint64_t wakeUps(const std::string& status)
{
    std::uint64_t total = 0;
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("voluntary_ctxt_switches:"))
            total += std::stoull(line.substr(line.find(':') + 1));
    }
    return total;
}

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
        const double wakeups = wakeupsByRole.at(role);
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
    sample.processorSeconds = statSeconds(readAll(process / "stat"));
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(process / "task", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string stat = readAll(entry->path() / "stat");
        const std::string status = readAll(entry->path() / "status");
        if (stat.empty() || status.empty())
            continue; // the thread ended while it was read
        const pid_t thread = std::stoi(entry->path().filename().string());
        std::string name;
        const double seconds = statSeconds(stat, &name);
        sample.threads[thread] = {seconds, wakeUps(status)};
        sample.names[thread] = name;
    }
    return sample;
}

RestFigures restBetween(pid_t pid, const ProcessSample& from, const ProcessSample& to)
{
    RestFigures figures;
    figures.seconds = std::chrono::duration<double>(to.taken - from.taken).count();
    if (figures.seconds <= 0)
        return figures;
    figures.cores = (to.processorSeconds - from.processorSeconds) / figures.seconds;
    std::uint64_t wakeUps = 0;
    for (const auto& [thread, cost] : to.threads) {
        const auto before = from.threads.find(thread);
        const ThreadCost start = before == from.threads.end() ? ThreadCost {} : before->second;
        wakeUps += cost.wakeUps - start.wakeUps;
        const std::string role = roleOf(pid, thread, to.names.at(thread));
        figures.coresByRole[role] += (cost.processorSeconds - start.processorSeconds) / figures.seconds;
        figures.wakeupsByRole[role] += static_cast<double>(cost.wakeUps - start.wakeUps) / figures.seconds;
    }
    figures.wakeupsPerSecond = static_cast<double>(wakeUps) / figures.seconds;
    return figures;
}

} // namespace ostrel::testing
