#include "Support/ChildProcess.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ostrel {

struct ChildProcess::State {
    pid_t pid = -1;
    int input = -1;
    mutable std::mutex mutex;
    std::optional<ProcessExit> exit;
    std::string output;
    std::string error;
    std::size_t kept = 0;
    std::thread outputDrain;
    std::thread errorDrain;
    std::once_flag drained;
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

static std::thread drain(int fd, std::function<void(std::string_view)> sink, std::shared_ptr<ChildProcess::State> state,
    std::string ChildProcess::State::*kept, bool reportEnd)
{
    return std::thread([fd, sink = std::move(sink), state, kept, reportEnd] {
        char buffer[65536];
        for (;;) {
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

// The argument and environment vectors of one spawn; the texts own what the pointers point at.
struct SpawnVectors {
    std::vector<std::string> argumentTexts;
    std::vector<std::string> environmentTexts;
    std::vector<char*> argv;
    std::vector<char*> envp;

    explicit SpawnVectors(const ProcessOptions& options) : environmentTexts(environmentFor(options))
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

    SpawnVectors vectors(options);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, options.program.c_str(), &actions, &attributes, vectors.argv.data(),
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

std::unique_ptr<ChildProcess> ChildProcess::launch(ProcessOptions options)
{
    ignoreBrokenPipes();
    int inputPipe[2] = {-1, -1};
    int outputPipe[2] = {-1, -1};
    int errorPipe[2] = {-1, -1};
    auto closeAll = [&] {
        for (int fd : {inputPipe[0], inputPipe[1], outputPipe[0], outputPipe[1], errorPipe[0], errorPipe[1]})
            if (fd >= 0)
                ::close(fd);
    };
    if ((options.pipeInput && ::pipe2(inputPipe, O_CLOEXEC) != 0) || ::pipe2(outputPipe, O_CLOEXEC) != 0
        || ::pipe2(errorPipe, O_CLOEXEC) != 0) {
        auto error = lastError("cannot create a pipe");
        closeAll();
        throw error;
    }
    if (options.pipeInput && options.inputPipeSize > 0)
        ::fcntl(inputPipe[1], F_SETPIPE_SZ, options.inputPipeSize);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.pipeInput)
        posix_spawn_file_actions_adddup2(&actions, inputPipe[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.discardOutput) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
        if (options.discardStandardOutput)
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (options.workingDirectory)
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory->c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    setDefaultSignals(attributes, 0);

    SpawnVectors vectors(options);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, options.program.c_str(), &actions, &attributes, vectors.argv.data(),
        vectors.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        closeAll();
        throw std::system_error(spawned, std::generic_category(), "cannot start " + options.program.string());
    }

    auto state = std::make_shared<State>();
    state->pid = pid;
    state->kept = options.keptOutputBytes;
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
    if (isRunning())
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

static ProcessExit exitFrom(int status)
{
    if (WIFSIGNALED(status))
        return {128 + WTERMSIG(status), true};
    return {WEXITSTATUS(status), false};
}

// Called without the state's lock: the drains take it to keep output.
static void joinDrains(ChildProcess::State& state)
{
    std::call_once(state.drained, [&state] {
        state.outputDrain.join();
        state.errorDrain.join();
    });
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
        if (reaped != m_state->pid && m_state->exit)
            exit = *m_state->exit;
        else
            m_state->exit = exit = exitFrom(status);
    }
    joinDrains(*m_state);
    return exit;
}

bool ChildProcess::isRunning()
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->exit)
        return false;
    int status = 0;
    const pid_t reaped = ::waitpid(m_state->pid, &status, WNOHANG);
    if (reaped == m_state->pid) {
        m_state->exit = exitFrom(status);
        return false;
    }
    return reaped == 0;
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
    if (isRunning())
        ::kill(m_state->pid, SIGTERM);
}

void ChildProcess::kill()
{
    if (isRunning())
        ::kill(m_state->pid, SIGKILL);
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
