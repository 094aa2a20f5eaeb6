// The processes a test started, as /proc shows them: for finding a child program (an encoder, a
// forwarder) to kill or count, and a stand-in program that leaves a process behind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace ostrel::testing {

// The running (not zombie) children of `parent` whose command line holds `needle`.
[[nodiscard]] std::vector<pid_t> childrenWith(pid_t parent, const std::string& needle);

// The running (not zombie) processes of the process group `group`.
[[nodiscard]] std::vector<pid_t> groupMembers(pid_t group);

// Writes at `path` a stand-in program (an ffmpeg) that hangs and has started a child of its own
// that ignores SIGTERM and holds the program's standard output and error open; once both run, it
// writes its process id to "<path>.pid".
void writeStubbornProgram(const std::filesystem::path& path);

} // namespace ostrel::testing
