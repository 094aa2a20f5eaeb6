/*
 * Forks a worker in loadModels, sends it one NUL-terminated media path over a pipe, and reads
 * newline-terminated JSON replies from a second pipe. The first reply answers the load and the
 * second the transcription, after which the parent kills and reaps the worker, so every transcribe
 * needs a loadModels of its own before it. A closed pipe is how each side learns that the other
 * has gone, so both processes close the ends they do not use. Once the worker runs, a reported
 * error or a silent stop ends in failFromWorker, which collects the log and status before cleaning
 * up.
 */
#include "ParakeetPlan/IsolatedRecognizer.hpp"

#include "Support/ChildProcess.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <csignal>
#include <limits>
#include <regex>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace ostrel {

// Resetting to -1 makes a second close do nothing, so a descriptor number the system has since
// reused is not closed by mistake.
static void closeDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A pipe may take fewer bytes than offered, so the loop drops what was written and sends the rest;
// an interrupted write is retried.
static bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The bytes up to `end`; an empty text when the other side closed first.
static std::string readUntil(int fd, char end)
{
    // Reading one byte at a time leaves anything after the terminator in the pipe for the next
    // call. Text cut off before its terminator is dropped, not returned in part.
    std::string line;
    char c = 0;
    while (true) {
        const ssize_t read = ::read(fd, &c, 1);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return {};
        if (c == end)
            return line;
        line.push_back(c);
    }
}

// The indent of -1 keeps the JSON on one line, and line breaks inside strings are escaped, so the
// only raw newline is the one that ends the reply. Invalid UTF-8 is replaced instead of making
// dump throw.
static std::string lineOf(const json& value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// JSON has no NaN or infinity; they travel as null and come back as NaN, for the encoder to refuse.
static double timeFrom(const json& value)
{
    return value.is_number() ? value.get<double>() : std::numeric_limits<double>::quiet_NaN();
}

static json resultJSON(const RecognizerResult& result)
{
    // Null stands for a result without timings, which keeps it distinct from an empty list of
    // tokens; resultFrom restores the same difference.
    json tokens = nullptr;
    if (result.tokenTimings) {
        tokens = json::array();
        for (const RecognizerToken& token : *result.tokenTimings)
            tokens.push_back({{"text", token.text}, {"start", token.start}, {"end", token.end}});
    }
    return {{"text", result.text}, {"duration", result.duration}, {"tokens", std::move(tokens)}};
}

static RecognizerResult resultFrom(const json& value)
{
    RecognizerResult result;
    result.text = value.at("text").get<std::string>();
    result.duration = timeFrom(value.at("duration"));
    const json& tokens = value.at("tokens");
    if (tokens.is_array()) {
        result.tokenTimings.emplace();
        for (const json& token : tokens)
            result.tokenTimings->push_back({token.at("text").get<std::string>(), timeFrom(token.at("start")), timeFrom(token.at("end"))});
    }
    return result;
}

// The body of the worker: answers the load it was started for, then one transcription.
[[noreturn]] static void serve(const IsolatedRecognizer::Factory& makeRecognizer, const fs::path& folder, int requests, int replies)
{
    std::unique_ptr<Recognizer> recognizer;
    try {
        recognizer = makeRecognizer();
        recognizer->loadModels(folder);
        writeAll(replies, lineOf({{"loaded", true}}));
        const std::string media = readUntil(requests, '\0');
        if (media.empty())
            ::_exit(0);
        // Failures travel as an "error" reply, so the exit status stays 0 even then. Leaving
        // through _exit skips the exit handlers and unflushed stdio buffers copied from the parent
        // at the fork.
        writeAll(replies, lineOf({{"result", resultJSON(recognizer->transcribe(media))}}));
    } catch (const std::exception& error) {
        writeAll(replies, lineOf({{"error", error.what()}}));
    }
    ::_exit(0);
}

IsolatedRecognizer::IsolatedRecognizer(Factory makeRecognizer) : m_makeRecognizer(std::move(makeRecognizer)) {}

IsolatedRecognizer::~IsolatedRecognizer()
{
    stopWorker();
}

// Can be called in any state, since closed descriptors and an absent worker are skipped. The test
// for a positive id matters: kill with -1 would signal every process this user may signal. The
// wait after the kill keeps a zombie from being left behind.
void IsolatedRecognizer::stopWorker()
{
    closeDescriptor(m_requests);
    closeDescriptor(m_replies);
    closeDescriptor(m_log);
    if (m_worker > 0) {
        ::kill(m_worker, SIGKILL);
        while (::waitpid(m_worker, nullptr, 0) < 0 && errno == EINTR) {}
    }
    m_worker = -1;
}

// Reads errno when called, so it has to run before another call can overwrite the value.
static std::system_error systemError(const char* what)
{
    return std::system_error(errno, std::generic_category(), what);
}

void IsolatedRecognizer::loadModels(const fs::path& folder)
{
    // writeAll can report a vanished worker through its return value only if SIGPIPE does not end
    // this process first.
    ignoreBrokenPipes();
    // A repeated load starts over with a new worker; the former one and its descriptors go first.
    stopWorker();
    int requestPipe[2];
    int replyPipe[2];
    if (::pipe2(requestPipe, O_CLOEXEC) != 0)
        throw RecognizerError(systemError("cannot start the speech recognizer").what());
    if (::pipe2(replyPipe, O_CLOEXEC) != 0) {
        ::close(requestPipe[0]);
        ::close(requestPipe[1]);
        throw RecognizerError(systemError("cannot start the speech recognizer").what());
    }
    m_log = ::memfd_create("zephyl-parakeet-log", MFD_CLOEXEC);
    const pid_t parent = ::getpid();
    // A failed memfd_create skips the fork and shares its error path, with errno still describing
    // the call that failed.
    const pid_t worker = m_log < 0 ? -1 : ::fork();
    if (worker < 0) {
        // The text is taken before the closes below, which may change errno.
        const std::string description = systemError("cannot start the speech recognizer").what();
        for (int fd : {requestPipe[0], requestPipe[1], replyPipe[0], replyPipe[1]})
            ::close(fd);
        closeDescriptor(m_log);
        throw RecognizerError(description);
    }
    // The parent may already have died between the fork and the prctl call, in which case no death
    // signal would come; the changed parent id reveals that.
    if (worker == 0) {
        // A helper stopped by its caller (a timeout, a cancelled transcription) takes the work with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        // dup2 leaves its copies without the close-on-exec flag. The worker then closes the
        // parent's pipe ends: if it kept the write end of the request pipe, its own read would
        // never see the parent close it.
        const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (devnull >= 0)
            ::dup2(devnull, STDIN_FILENO);
        ::dup2(m_log, STDOUT_FILENO);
        ::dup2(m_log, STDERR_FILENO);
        ::close(requestPipe[1]);
        ::close(replyPipe[0]);
        serve(m_makeRecognizer, folder, requestPipe[0], replyPipe[1]);
    }
    // The id is stored before any reply is read so that failFromWorker can reap the worker.
    // Closing the worker's ends here lets readReply see end of file when the worker dies, instead
    // of blocking on a write end this process still holds.
    m_worker = worker;
    ::close(requestPipe[0]);
    ::close(replyPipe[1]);
    m_requests = requestPipe[1];
    m_replies = replyPipe[0];

    // Blocks until the models are loaded or the worker ends. A reply without "error" counts as
    // success.
    const json reply = json::parse(readReply());
    if (reply.contains("error"))
        failFromWorker(reply.at("error").get<std::string>(), /*withLog=*/true);
}

// Uses up the worker: success and failure both end it, and another call then throws until
// loadModels runs again. The length sent includes the final NUL that the worker reads up to, so
// "/a.wav" goes out as 7 bytes.
RecognizerResult IsolatedRecognizer::transcribe(const fs::path& media)
{
    if (m_worker <= 0)
        throw RecognizerError("the speech model is not loaded");
    // A path is sent as its own bytes, which may be any but NUL, and need not be UTF-8.
    if (!writeAll(m_requests, std::string_view(media.c_str(), media.native().size() + 1)))
        failFromWorker({}, /*withLog=*/true);
    const json reply = json::parse(readReply());
    if (reply.contains("error"))
        failFromWorker(reply.at("error").get<std::string>(), /*withLog=*/false);
    RecognizerResult result = resultFrom(reply.at("result"));
    stopWorker();
    return result;
}

std::string IsolatedRecognizer::readReply()
{
    // Even the shortest reply holds JSON text, so an empty line can only mean that the pipe closed
    // or failed before a full reply came.
    std::string line = readUntil(m_replies, '\n');
    if (line.empty())
        failFromWorker({}, /*withLog=*/true);
    return line;
}

// The last line the worker logged, without the "file:function:line " prefix the library puts first.
static std::string lastLoggedLine(int log)
{
    std::string text;
    char buffer[4096];
    // The worker writes through the same open file, so both processes share its offset. pread
    // takes a position of its own and leaves the shared one alone.
    for (off_t offset = 0;;) {
        const ssize_t read = ::pread(log, buffer, sizeof(buffer), offset);
        if (read <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(read));
        offset += read;
    }
    std::string last;
    std::size_t start = 0;
    while (start < text.size()) {
        // A last line without a newline still counts: its end becomes the text size, and the next
        // start lies past it, which ends the loop. Blank lines never replace an earlier message.
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            last = line;
        start = end + 1;
    }
    // For example, "/src/a.cc:Load:42 bad model" becomes "bad model"; a line without such a prefix
    // is kept whole.
    static const std::regex sourcePrefix(R"(^\S+:\w+:\d+\s+)");
    return std::regex_replace(last, sourcePrefix, "", std::regex_constants::format_first_only);
}

void IsolatedRecognizer::failFromWorker(const std::string& description, bool withLog)
{
    // Closing the pipes first lets a worker still waiting for a request see end of file and exit,
    // so the wait below can finish.
    closeDescriptor(m_requests);
    closeDescriptor(m_replies);
    int status = 0;
    bool ended = false;
    // Without a description the worker is left to end by itself, because killing it first would
    // replace its real status with SIGKILL. Clearing the id after the wait keeps stopWorker from
    // signalling a process that has since been given the same number.
    if (m_worker > 0 && description.empty()) {
        while (::waitpid(m_worker, &status, 0) < 0 && errno == EINTR) {}
        ended = true;
        m_worker = -1;
    }
    // The log has to be read before stopWorker closes it.
    const std::string logged = withLog && m_log >= 0 ? lastLoggedLine(m_log) : std::string();
    stopWorker();
    if (!description.empty())
        throw RecognizerError(logged.empty() ? description : fmt::format("{} ({})", description, logged));
    if (!logged.empty())
        throw RecognizerError(fmt::format("the speech recognizer stopped: {}", logged));
    if (ended && WIFSIGNALED(status))
        throw RecognizerError(fmt::format("the speech recognizer was killed by signal {}", WTERMSIG(status)));
    throw RecognizerError(fmt::format("the speech recognizer stopped with status {}", ended ? WEXITSTATUS(status) : -1));
}

} // namespace ostrel
