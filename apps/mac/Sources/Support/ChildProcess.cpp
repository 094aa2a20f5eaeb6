#include "Support/ChildProcess.hpp"

#include "Support/SearchPath.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ostrel {

struct ChildProcess::State {
    ~State()
    {
        if (reaped >= 0)
            ::close(reaped);
    }

    pid_t pid = -1; // the child's, and its group's
    int input = -1;
    mutable std::mutex mutex;
    std::optional<ProcessExit> exit;
    bool handsOver = false;
    bool ending = false;    // the studio asked the group to end
    bool groupGone = false; // seen empty once the child was reaped: its id is never signalled again
    // Readable once the child is reaped: the drains then read what the pipes hold and stop.
    int reaped = -1;
    std::string output;
    std::string error;
    std::size_t kept = 0;
    std::thread outputDrain;
    std::thread errorDrain;
    std::once_flag drained;
    int errorFile = -1; // the anonymous file standard error goes to when the output is discarded
};

void ignoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

static std::system_error lastError(const char* what)
{
    return std::system_error(errno, std::generic_category(), what);
}

static void keepTail(std::string& buffer, std::string_view chunk, std::size_t limit)
{
    buffer.append(chunk);
    if (buffer.size() > limit)
        buffer.erase(0, buffer.size() - limit);
}

// Reads `fd` to its end, or, once the child is reaped, to what it holds then: everything the
// child wrote is in the pipe by the time it is reaped, and a process it left behind with the pipe
// open would otherwise keep the drain, and whoever waits for it, going for as long as it lives.
static std::thread drain(int fd, std::function<void(std::string_view)> sink, std::shared_ptr<ChildProcess::State> state,
    std::string ChildProcess::State::*kept, bool reportEnd)
{
    return std::thread([fd, sink = std::move(sink), state, kept, reportEnd] {
        char buffer[65536];
        bool childGone = false;
        for (;;) {
            if (!childGone) {
                pollfd ready[2] = {{fd, POLLIN, 0}, {state->reaped, POLLIN, 0}};
                if (::poll(ready, 2, -1) < 0) {
                    if (errno == EINTR)
                        continue;
                    break;
                }
                if (ready[0].revents == 0 && ready[1].revents != 0) {
                    childGone = true;
                    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
                }
            }
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            const std::string_view chunk(buffer, static_cast<std::size_t>(count));
            try {
                if (sink) {
                    sink(chunk);
                } else {
                    std::lock_guard lock(state->mutex);
                    keepTail((*state).*kept, chunk, state->kept);
                }
            } catch (...) {
                // A failing consumer must not stop the drain, or the child would block on a full pipe.
            }
        }
        ::close(fd);
        if (reportEnd && sink) {
            try {
                sink({});
            } catch (...) {
                // The consumer has had every byte; the end mark only tells it so, and the drain
                // is over either way.
            }
        }
    });
}

static std::vector<std::string> environmentFor(const ProcessOptions& options)
{
    std::map<std::string, std::string> merged;
    for (char** entry = options.replaceEnvironment ? nullptr : environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        const auto equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        merged[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
    }
    for (const auto& name : options.removedEnvironment)
        merged.erase(name);
    for (const auto& [name, value] : options.environment)
        merged[name] = value;
    std::vector<std::string> entries;
    entries.reserve(merged.size());
    for (const auto& [name, value] : merged)
        entries.push_back(name + "=" + value);
    return entries;
}

// The search path the child's environment names, as a shell started with that environment reads
// it; the system's default one when it names none.
static std::string childSearchPath(const ProcessOptions& options)
{
    if (const auto given = options.environment.find("PATH"); given != options.environment.end())
        return given->second;
    const bool removed = std::find(options.removedEnvironment.begin(), options.removedEnvironment.end(), "PATH")
        != options.removedEnvironment.end();
    if (const char* inherited = std::getenv("PATH"); inherited && !options.replaceEnvironment && !removed)
        return inherited;
    std::string standard(::confstr(_CS_PATH, nullptr, 0), '\0');
    if (!standard.empty())
        standard.resize(::confstr(_CS_PATH, standard.data(), standard.size()) - 1);
    return standard;
}

// The file a program named without a folder is run from: found on the child's search path, as a
// shell finds it.
static std::filesystem::path executableFor(const ProcessOptions& options)
{
    std::error_code error;
    std::filesystem::path executable = SearchPath::program(options.program, childSearchPath(options), error);
    if (error)
        throw std::system_error(error, "cannot start " + options.program.string());
    return executable;
}

// The argument and environment vectors of one spawn; the texts own what the pointers point at. The
// program keeps the name it was given as its first argument.
struct SpawnVectors {
    std::filesystem::path executable;
    std::vector<std::string> argumentTexts;
    std::vector<std::string> environmentTexts;
    std::vector<char*> argv;
    std::vector<char*> envp;

    explicit SpawnVectors(const ProcessOptions& options)
        : executable(executableFor(options)), environmentTexts(environmentFor(options))
    {
        argumentTexts.push_back(options.program.string());
        argumentTexts.insert(argumentTexts.end(), options.arguments.begin(), options.arguments.end());
        for (auto& text : argumentTexts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        for (auto& text : environmentTexts)
            envp.push_back(text.data());
        envp.push_back(nullptr);
    }
};

// The child starts with default signal dispositions (so ffmpeg sees SIGPIPE as usual) and nothing
// blocked; `flags` adds to that.
static void setDefaultSignals(posix_spawnattr_t& attributes, short flags)
{
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | flags));
}

pid_t launchDetached(const ProcessOptions& options)
{
    ignoreBrokenPipes();
    SpawnVectors vectors(options);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string output = options.outputFile ? options.outputFile->string() : std::string("/dev/null");
    const int outputFlags = options.outputFile ? O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW : O_WRONLY;
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), outputFlags, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (options.workingDirectory)
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory->c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    setDefaultSignals(attributes, POSIX_SPAWN_SETSID);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, vectors.executable.c_str(), &actions, &attributes, vectors.argv.data(),
        vectors.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        throw std::system_error(spawned, std::generic_category(), "cannot start " + options.program.string());
    // A child of ours until the studio ends; collected here so that one that ends first leaves no
    // zombie behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return pid;
}

// The standard files of a child.
struct ChildFiles {
    int input = -1;
    int output = -1;
    int error = -1;
};

// Puts `fd` at `target` for the program (dup2 keeps the close-on-exec flag when both are the same).
static bool placeDescriptor(int fd, int target)
{
    if (fd == target)
        return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) == target;
}

// Between fork and exec: async-signal-safe calls only. The child dies with the thread that forked
// it (the spawner below, which lives as long as the studio), so a studio that crashes or is killed
// leaves no ffmpeg behind. It leads a process group of its own (a session, for one that hands over
// what it starts), whose id is its own. It starts with default signal dispositions for what the
// studio catches and for SIGPIPE (so ffmpeg sees SIGPIPE as usual) and nothing blocked.
[[noreturn]] static void becomeChild(const ProcessOptions& options, SpawnVectors& vectors, const ChildFiles& files,
    pid_t parent, int report)
{
    auto fail = [report] {
        const int error = errno;
        (void)!::write(report, &error, sizeof error);
        ::_exit(127);
    };
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        fail();
    if (::getppid() != parent)
        ::_exit(127);
    if (options.handsOverWhatItStarts ? ::setsid() < 0 : ::setpgid(0, 0) != 0)
        fail();
    if (!placeDescriptor(files.input, STDIN_FILENO) || !placeDescriptor(files.output, STDOUT_FILENO)
        || !placeDescriptor(files.error, STDERR_FILENO))
        fail();
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        fail();
    if (options.workingDirectory && ::chdir(options.workingDirectory->c_str()) != 0)
        fail();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0
            && (signal == SIGPIPE || (current.sa_handler != SIG_IGN && current.sa_handler != SIG_DFL)))
            ::sigaction(signal, &standard, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(vectors.executable.c_str(), vectors.argv.data(), vectors.envp.data());
    fail();
    ::_exit(127);
}

// One thread that forks every child and never ends before the process: a child's death signal
// follows the thread that made it, and the threads that launch children come and go. It blocks
// every signal, so no handler runs in a child before exec.
class Spawner {
public:
    static Spawner& shared()
    {
        static Spawner* spawner = new Spawner;
        return *spawner;
    }

    void run(std::function<void()> work)
    {
        std::packaged_task<void()> task(std::move(work));
        auto done = task.get_future();
        {
            const std::lock_guard lock(m_mutex);
            m_work.push_back(std::move(task));
        }
        m_wake.notify_one();
        done.get();
    }

private:
    Spawner()
    {
        std::thread([this] {
            sigset_t all;
            sigfillset(&all);
            ::pthread_sigmask(SIG_SETMASK, &all, nullptr);
            for (;;) {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_work.empty(); });
                auto task = std::move(m_work.front());
                m_work.pop_front();
                lock.unlock();
                task();
            }
        }).detach();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_work;
};

// Forks and execs the program; 0, or the errno of the step that failed (exec's included).
static int spawnEndingWithStudio(const ProcessOptions& options, SpawnVectors& vectors, const ChildFiles& files,
    pid_t& pid)
{
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    int failure = 0;
    const pid_t parent = ::getpid();
    Spawner::shared().run([&] {
        pid = ::fork();
        if (pid == 0)
            becomeChild(options, vectors, files, parent, report[1]);
        if (pid < 0)
            failure = errno;
    });
    ::close(report[1]);
    if (failure == 0) {
        int error = 0;
        ssize_t got = -1;
        do {
            got = ::read(report[0], &error, sizeof error);
        } while (got < 0 && errno == EINTR);
        if (got == static_cast<ssize_t>(sizeof error)) {
            failure = error;
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    ::close(report[0]);
    return failure;
}

static ProcessExit exitFrom(int status)
{
    if (WIFSIGNALED(status))
        return {128 + WTERMSIG(status), true};
    return {WEXITSTATUS(status), false};
}

// The functions down to askToEnd() are called with the state's lock held.

// Notes the child's end and tells the drains.
static void noteExit(ChildProcess::State& state, int status)
{
    state.exit = exitFrom(status);
    const std::uint64_t one = 1;
    (void)!::write(state.reaped, &one, sizeof one);
}

// Whether the child still runs; one that has ended is reaped.
static bool runs(ChildProcess::State& state)
{
    if (state.exit)
        return false;
    int status = 0;
    const pid_t reaped = ::waitpid(state.pid, &status, WNOHANG);
    if (reaped == state.pid) {
        noteExit(state, status);
        return false;
    }
    return reaped == 0;
}

// The group's id is the child's own: no other process can take it while the child is unreaped,
// nor afterwards while any process of the group is left. A group seen empty once the child was
// reaped is never signalled again, as its id may since have come to name another's.
static void signalGroup(ChildProcess::State& state, int signal)
{
    if (state.handsOver) {
        if (!state.exit)
            ::kill(state.pid, signal);
        return;
    }
    if (state.groupGone || ::kill(-state.pid, signal) == 0 || errno != ESRCH)
        return;
    if (state.exit)
        state.groupGone = true;
    else
        ::kill(state.pid, signal); // a child that moved itself to another group
}

// Whether the child, or anything left of its group being ended, still runs.
static bool groupRuns(ChildProcess::State& state)
{
    if (runs(state))
        return true;
    if (!state.ending || state.handsOver || state.groupGone)
        return false;
    if (::kill(-state.pid, 0) == 0)
        return true;
    state.groupGone = errno == ESRCH;
    return false;
}

// Sends `signal` to the child's group while the child runs or its group is being ended, and so
// begins that end.
static void askToEnd(ChildProcess::State& state, int signal)
{
    if (!runs(state) && !state.ending)
        return;
    state.ending = true;
    signalGroup(state, signal);
}

// SIGTERM to each group, then SIGKILL to those that still run after `grace`.
static void endGroups(const std::vector<std::shared_ptr<ChildProcess::State>>& states, std::chrono::milliseconds grace)
{
    for (const auto& state : states) {
        const std::lock_guard lock(state->mutex);
        askToEnd(*state, SIGTERM);
    }
    const auto deadline = std::chrono::steady_clock::now() + grace;
    const auto someRun = [&states] {
        return std::any_of(states.begin(), states.end(), [](const auto& state) {
            const std::lock_guard lock(state->mutex);
            return groupRuns(*state);
        });
    };
    while (someRun() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (const auto& state : states) {
        const std::lock_guard lock(state->mutex);
        askToEnd(*state, SIGKILL);
    }
}

// Every launched child, for the quit's endAll(); those gone are dropped as others come.
class ChildRegistry {
public:
    static ChildRegistry& shared()
    {
        static ChildRegistry* registry = new ChildRegistry;
        return *registry;
    }

    void add(const std::shared_ptr<ChildProcess::State>& state)
    {
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_states, [](const auto& known) { return known.expired(); });
        m_states.push_back(state);
    }

    [[nodiscard]] std::vector<std::shared_ptr<ChildProcess::State>> all() const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<std::shared_ptr<ChildProcess::State>> states;
        for (const auto& known : m_states)
            if (auto state = known.lock())
                states.push_back(std::move(state));
        return states;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::weak_ptr<ChildProcess::State>> m_states;
};

std::unique_ptr<ChildProcess> ChildProcess::launch(ProcessOptions options)
{
    ignoreBrokenPipes();
    SpawnVectors vectors(options);
    int inputPipe[2] = {-1, -1};
    int outputPipe[2] = {-1, -1};
    int errorPipe[2] = {-1, -1};
    int reaped = -1;
    auto closeAll = [&] {
        for (int fd : {inputPipe[0], inputPipe[1], outputPipe[0], outputPipe[1], errorPipe[0], errorPipe[1], reaped})
            if (fd >= 0)
                ::close(fd);
    };
    if ((options.pipeInput && ::pipe2(inputPipe, O_CLOEXEC) != 0) || ::pipe2(outputPipe, O_CLOEXEC) != 0
        || ::pipe2(errorPipe, O_CLOEXEC) != 0 || (reaped = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) < 0) {
        auto error = lastError("cannot create a pipe");
        closeAll();
        throw error;
    }
    if (options.pipeInput && options.inputPipeSize > 0)
        ::fcntl(inputPipe[1], F_SETPIPE_SZ, options.inputPipeSize);

    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0) {
        auto error = lastError("cannot open /dev/null");
        closeAll();
        throw error;
    }
    // A server the child leaves behind may hold standard error open for good: an anonymous file
    // has no end to wait for, and what the child said is read from it once the child has ended.
    const int errorFile = options.discardOutput ? ::memfd_create("child-error", MFD_CLOEXEC) : -1;
    ChildFiles files;
    files.input = options.pipeInput ? inputPipe[0] : nothing;
    files.output = options.discardOutput || options.discardStandardOutput ? nothing : outputPipe[1];
    files.error = options.discardOutput ? (errorFile >= 0 ? errorFile : nothing) : errorPipe[1];
    pid_t pid = -1;
    const int spawned = spawnEndingWithStudio(options, vectors, files, pid);
    ::close(nothing);
    if (spawned != 0) {
        if (errorFile >= 0)
            ::close(errorFile);
        closeAll();
        throw std::system_error(spawned, std::generic_category(), "cannot start " + options.program.string());
    }

    auto state = std::make_shared<State>();
    state->pid = pid;
    state->kept = options.keptOutputBytes;
    state->errorFile = errorFile;
    state->handsOver = options.handsOverWhatItStarts;
    state->reaped = reaped;
    ChildRegistry::shared().add(state);
    if (options.pipeInput) {
        ::close(inputPipe[0]);
        state->input = inputPipe[1];
    }
    ::close(outputPipe[1]);
    ::close(errorPipe[1]);
    state->outputDrain = drain(outputPipe[0], std::move(options.onOutput), state, &State::output, options.reportEndOfStream);
    state->errorDrain = drain(errorPipe[0], std::move(options.onError), state, &State::error, options.reportEndOfStream);
    return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(state)));
}

ChildProcess::ChildProcess(std::shared_ptr<State> state) : m_state(std::move(state)) {}

ChildProcess::~ChildProcess()
{
    closeInput();
    kill();
    wait();
}

pid_t ChildProcess::pid() const
{
    return m_state->pid;
}

bool ChildProcess::writeInput(std::string_view bytes)
{
    int fd;
    {
        std::lock_guard lock(m_state->mutex);
        fd = m_state->input;
    }
    if (fd < 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

void ChildProcess::closeInput()
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->input >= 0) {
        ::close(m_state->input);
        m_state->input = -1;
    }
}

// Keeps what the child wrote to its anonymous error file, once it has ended.
static void readErrorFile(ChildProcess::State& state)
{
    std::lock_guard lock(state.mutex);
    if (state.errorFile < 0)
        return;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t count = ::pread(state.errorFile, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        keepTail(state.error, std::string_view(buffer, static_cast<std::size_t>(count)), state.kept);
        offset += count;
    }
    ::close(state.errorFile);
    state.errorFile = -1;
}

// Called without the state's lock: the drains take it to keep output.
static void joinDrains(ChildProcess::State& state)
{
    std::call_once(state.drained, [&state] {
        state.outputDrain.join();
        state.errorDrain.join();
    });
    readErrorFile(state);
}

ProcessExit ChildProcess::wait()
{
    std::optional<ProcessExit> known;
    {
        std::lock_guard lock(m_state->mutex);
        known = m_state->exit;
    }
    if (known) {
        joinDrains(*m_state);
        return *known;
    }
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = ::waitpid(m_state->pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    ProcessExit exit;
    {
        std::lock_guard lock(m_state->mutex);
        // isRunning() on another thread (a terminate() or kill() meanwhile) may have reaped the
        // child first; its status is the one recorded then.
        if (reaped == m_state->pid || !m_state->exit)
            noteExit(*m_state, status);
        exit = *m_state->exit;
    }
    joinDrains(*m_state);
    return exit;
}

bool ChildProcess::isRunning()
{
    const std::lock_guard lock(m_state->mutex);
    return runs(*m_state);
}

std::optional<ProcessExit> ChildProcess::waitFor(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (isRunning()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return wait();
}

void ChildProcess::terminate()
{
    const std::lock_guard lock(m_state->mutex);
    if (runs(*m_state))
        askToEnd(*m_state, SIGTERM);
}

void ChildProcess::kill()
{
    const std::lock_guard lock(m_state->mutex);
    askToEnd(*m_state, SIGKILL);
}

ProcessExit ChildProcess::end(std::chrono::milliseconds grace)
{
    endGroups({m_state}, grace);
    return wait();
}

void ChildProcess::endAll(std::chrono::milliseconds grace)
{
    endGroups(ChildRegistry::shared().all(), grace);
}

std::string ChildProcess::standardOutput() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->output;
}

std::string ChildProcess::standardError() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->error;
}

ProcessResult runProcess(ProcessOptions options, std::optional<std::chrono::milliseconds> timeout)
{
    auto child = ChildProcess::launch(std::move(options));
    ProcessExit exit;
    if (timeout) {
        auto finished = child->waitFor(*timeout);
        if (!finished)
            child->kill();
        exit = finished ? *finished : child->wait();
    } else {
        exit = child->wait();
    }
    return {exit, child->standardOutput(), child->standardError()};
}

} // namespace ostrel
