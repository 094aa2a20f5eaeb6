// The one launcher of child processes (ffmpeg, ffprobe, zephyl-parakeet, whisper programs, xdg-open).
// Programs start with an argument vector, never a shell; a program named without a folder
// ("systemctl") is found as a shell finds it, on the search path of the child's environment (its
// PATH, else the studio's, else the system's default); every descriptor but the three standard
// ones is closed in the child; standard output and error are drained on their own threads so a
// chatty child never blocks; SIGPIPE is ignored process-wide so that writing to a child that quit
// gives EPIPE instead of killing the studio. A launched child ends with the studio: it gets SIGKILL
// when the studio's process ends, however it ends (a crash or a kill included; what the child
// started in turn is reached by endAll() at the quit, not by a crash). The destructor kills a child
// that is still running, with its group, and reaps it.
//
// Each child runs in a process group of its own, and the studio's signals reach the whole group: a
// program the child starts in turn (a shell's command, an encoder's helper) ends with it, even one
// that ignores SIGTERM. Once the child itself is reaped, its pipes are read to what they hold and
// no further, so a process it left behind holding them open cannot keep a wait from returning.
// What a child that ended on its own left running (a clipboard owner) is left alone, as is what a
// child that hands over what it starts (xdg-open) started.
//
// launch() throws std::system_error when the program cannot be started (none of that name on the
// search path included: "cannot start systemctl: No such file or directory"). Other members are safe
// from any thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct ProcessOptions {
    std::filesystem::path program;
    std::vector<std::string> arguments; // after the program's own name
    std::map<std::string, std::string> environment; // added to, or replacing, the studio's own
    std::vector<std::string> removedEnvironment;
    // The child gets `environment` and nothing of the studio's own (removedEnvironment then has
    // nothing to remove): for helpers whose whole environment the caller decides.
    bool replaceEnvironment = false;
    std::optional<std::filesystem::path> workingDirectory;
    bool pipeInput = false; // otherwise standard input reads /dev/null
    int inputPipeSize = 0; // bytes; raised with F_SETPIPE_SZ where the kernel allows, 0 keeps the default
    // Called on the drain threads with each chunk; when unset, the output is kept (its last
    // `keptOutputBytes`) for standardOutput() and standardError().
    std::function<void(std::string_view)> onOutput;
    std::function<void(std::string_view)> onError;
    // When set, onOutput and onError are called once more with an empty chunk at end of file.
    bool reportEndOfStream = false;
    std::size_t keptOutputBytes = 1 << 20;
    // Standard output goes to /dev/null and standard error to an anonymous file instead of pipes:
    // for programs that leave a server process behind holding them open (clipboard owners), whose
    // pipes would never reach their end. standardError() gives what it said once it has ended.
    bool discardOutput = false;
    // Standard output alone goes to /dev/null while standard error is drained as usual: for
    // programs whose output is a file and whose error output is the only report.
    bool discardStandardOutput = false;
    // The child opens programs that are the person's from then on (a browser xdg-open starts): it
    // runs in a session of its own, and the studio's signals reach it alone, never what it started.
    bool handsOverWhatItStarts = false;
    // launchDetached() only: standard output and error go to this file, created or emptied,
    // owner-only (0600) and never opened through a link at its path; /dev/null when unset.
    std::optional<std::filesystem::path> outputFile;
};

// Exit status as the studio reports it: the exit code, or 128 + signal number for a killed child.
struct ProcessExit {
    int status = 0;
    bool signaled = false;
    bool operator==(const ProcessExit&) const = default;
};

class ChildProcess {
public:
    [[nodiscard]] static std::unique_ptr<ChildProcess> launch(ProcessOptions options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] pid_t pid() const;

    // Writes all bytes to the child's standard input, blocking while the pipe is full. False when
    // the input is closed or the child stopped reading (EPIPE).
    bool writeInput(std::string_view bytes);
    void closeInput();

    // Waits for the child to end and for its output to be drained: what its pipes hold once it is
    // gone, not what a process it left behind might write to them later.
    ProcessExit wait();
    // None when the child is still running after `timeout`.
    std::optional<ProcessExit> waitFor(std::chrono::milliseconds timeout);
    [[nodiscard]] bool isRunning();

    // SIGTERM to the child's group while the child runs; the group is then being ended, so the
    // destructor kills what of it is left.
    void terminate();
    // SIGKILL to the child's group while the child runs, or to what is left of a group being ended.
    void kill();
    // Ends the child and its group and waits for it: SIGTERM, then SIGKILL to whatever of the group
    // still runs after `grace`. Returns at once for a child that has ended, leaving its group alone.
    ProcessExit end(std::chrono::milliseconds grace = endGrace);
    static constexpr std::chrono::milliseconds endGrace {300};

    // For the quit: ends the group of every launched child still running (or being ended) as end()
    // does, without waiting for their owners to reap them. Safe beside their owners' own calls.
    static void endAll(std::chrono::milliseconds grace = endGrace);

    [[nodiscard]] std::string standardOutput() const;
    [[nodiscard]] std::string standardError() const;

    struct State;

private:
    explicit ChildProcess(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

// Runs a program to its end and keeps its output; kills it after `timeout` when one is given
// (the exit then says signaled). Throws std::system_error when the program cannot be started.
struct ProcessResult {
    ProcessExit exit;
    std::string output;
    std::string error;
};
[[nodiscard]] ProcessResult runProcess(ProcessOptions options,
    std::optional<std::chrono::milliseconds> timeout = std::nullopt);

// Starts a program that outlives the studio (the relaunch after an update): in a session of its
// own, so no hang-up of the studio's terminal reaches it, reading /dev/null and writing to
// `options.outputFile` (pipes, input and output callbacks are not used). The caller neither waits
// for it nor kills it; a reaper thread collects it should it end while the studio still runs.
// Returns its process id. Throws std::system_error when it cannot be started, the output file
// refused (a link at its path, say) included.
pid_t launchDetached(const ProcessOptions& options);

// Ignores SIGPIPE for the whole process; called by launch(), safe to call again.
void ignoreBrokenPipes();

} // namespace ostrel
