/*
 * Starts a child program and waits for it on the calling thread, while a second thread watches the
 * stop token if there is one to watch. launch() turns the ending into an Outcome, and
 * firstErrorLine() picks the line to show from error output such as launch() keeps. The two
 * threads share the flags `ended` and `stopped` under one mutex.
 */
#include "Speech/SpeechLaunch.hpp"

#include "Live/LiveText.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Text.hpp"

#include <condition_variable>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

namespace ostrel {

namespace {

// The length of the line break at `offset`, 0 when there is none.
std::size_t breakLength(std::string_view text, std::size_t offset)
{
    const char c = text[offset];
    if (c == '\r')
        return offset + 1 < text.size() && text[offset + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == '\v' || c == '\f')
        return 1;
    // Matched as UTF-8 bytes, and the length covers the whole character, so the next line never
    // starts inside one.
    const std::string_view rest = text.substr(offset);
    if (rest.starts_with("\xC2\x85"))
        return 2;
    if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9"))
        return 3;
    return 0;
}

// Waits for the child while a watcher ends it when `cancel` asks: SIGTERM at once, SIGKILL after
// the grace period. Answers whether the stop was asked for before the child ended.
bool waitWatching(ChildProcess& child, std::stop_token cancel, ProcessExit& exit)
{
    if (!cancel.stop_possible()) {
        exit = child.wait();
        return false;
    }
    std::mutex mutex;
    std::condition_variable_any changed;
    bool ended = false;
    bool stopped = false;
    std::jthread watcher([&] {
        std::unique_lock lock(mutex);
        // The wait returns the value of `ended`, so false means that a stop was asked for while
        // the child was not yet known to have ended.
        if (changed.wait(lock, cancel, [&] { return ended; }))
            return;
        stopped = true;
        // The lock is not held while signalling, so the waiting thread can set `ended` meanwhile.
        lock.unlock();
        child.terminate();
        lock.lock();
        if (changed.wait_for(lock, SpeechDesk::cancelGrace, [&] { return ended; }))
            return;
        lock.unlock();
        child.kill();
    });
    exit = child.wait();
    {
        const std::lock_guard lock(mutex);
        ended = true;
    }
    changed.notify_all();
    // Joining first makes the unlocked read of `stopped` below free of a race.
    watcher.join();
    return stopped;
}

} // namespace

SpeechDesk::Launch SpeechDesk::launch(const std::filesystem::path& program, const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment, std::stop_token cancel)
{
    if (cancel.stop_requested())
        return {Launch::Outcome::cancelled};
    std::unique_ptr<ChildProcess> child;
    try {
        child = ChildProcess::launch({.program = program,
            .arguments = arguments,
            .environment = environment,
            .replaceEnvironment = true,
            .keptOutputBytes = std::numeric_limits<std::size_t>::max(),
            .discardStandardOutput = true});
    } catch (const std::system_error& error) {
        return {Launch::Outcome::didNotStart, error.code().message()};
    }
    ProcessExit exit;
    // Once a stop was acted on, the exit status and error output are dropped, even if the child
    // ended by itself after SIGTERM.
    if (waitWatching(*child, cancel, exit))
        return {Launch::Outcome::cancelled};
    return {Launch::Outcome::exited, {}, exit.status, LiveText::replacingInvalidUTF8(child->standardError())};
}

std::optional<std::string> SpeechDesk::firstErrorLine(std::string_view errorOutput)
{
    std::size_t start = 0;
    while (start < errorOutput.size()) {
        std::size_t end = start;
        std::size_t length = 0;
        // At the end of the text `length` stays 0 and `start` reaches the size, which ends the
        // outer loop. For "\n\nbad\n" the lines start at 0, 1 and 2, and the third, "bad", is
        // returned.
        while (end < errorOutput.size() && (length = breakLength(errorOutput, end)) == 0)
            ++end;
        const std::string_view line = errorOutput.substr(start, end - start);
        if (!isBlank(line))
            return std::string(line);
        start = end + length;
    }
    return std::nullopt;
}

} // namespace ostrel
