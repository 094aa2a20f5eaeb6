/*
 * Reads the process table from /proc afresh on each query and filters it by parent and command
 * line or by process group. The answers are snapshots: a listed process may have ended by the time
 * the caller uses its id. The script writer supplies a program whose child survives SIGTERM, the
 * kind of leftover these queries can find.
 */
#include "ProcessChildren.hpp"

#include "TestHome.hpp"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace ostrel::testing {

namespace {

struct ProcessEntry {
    pid_t pid = 0;
    std::string state;
    pid_t parent = 0;
    pid_t group = 0;
    std::string command; // arguments joined by spaces
};

// Every process /proc lists, but those that end while they are read.
std::vector<ProcessEntry> processes()
{
    std::vector<ProcessEntry> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = readText(entry.path() / "stat");
        // The command name may itself hold spaces and parentheses, so the fields are counted from
        // the last ")". In "42 (a) b) S 7 42" that leaves state S, parent 7 and group 42.
        const auto closing = stat.rfind(')');
        if (closing == std::string::npos)
            continue;
        ProcessEntry process {std::stoi(name)};
        std::istringstream fields(stat.substr(closing + 2));
        fields >> process.state >> process.parent >> process.group;
        process.command = readText(entry.path() / "cmdline");
        // The arguments are separated by NUL bytes; as spaces they let a needle span several, such
        // as "sleep 300".
        std::replace(process.command.begin(), process.command.end(), '\0', ' ');
        found.push_back(std::move(process));
    }
    return found;
}

} // namespace

std::vector<pid_t> childrenWith(pid_t parent, const std::string& needle)
{
    std::vector<pid_t> found;
    for (const ProcessEntry& process : processes())
        if (process.parent == parent && process.state != "Z" && process.command.find(needle) != std::string::npos)
            found.push_back(process.pid);
    return found;
}

std::vector<pid_t> groupMembers(pid_t group)
{
    std::vector<pid_t> found;
    for (const ProcessEntry& process : processes())
        if (process.group == group && process.state != "Z")
            found.push_back(process.pid);
    return found;
}

// An ignored signal stays ignored across exec, so the child's sleep keeps ignoring SIGTERM. The
// program's own exec keeps its process id, so the id it wrote still names the sleeping process. A
// ready file from an earlier run is removed first, since it would end the wait too soon.
void writeStubbornProgram(const std::filesystem::path& path)
{
    // The child says when it ignores SIGTERM, and only then does the program say its id.
    writeText(path,
        "#!/bin/sh\nrm -f \"$0.ready\"\n"
        "sh -c 'trap \"\" TERM; : > \"$0.ready\"; exec sleep 300' \"$0\" &\n"
        "while [ ! -e \"$0.ready\" ]; do sleep 0.01; done\n"
        "echo $$ > \"$0.pid\"\nexec sleep 300\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

} // namespace ostrel::testing
