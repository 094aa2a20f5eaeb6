/*
 * Carries out the three kinds of request a model download needs: the catalog as text, a file's
 * checksum and size by HEAD, and the file itself into a partial file that can be resumed. Each
 * operation builds a sink that owns a Request, lets exchangeFor() prepare the exchange, and hands
 * both to perform(), which follows redirects one at a time. Callbacks do not throw their failures:
 * they record them in the Request and return false, and finish() turns them into a ParakeetError
 * once the transport is done.
 */
#include "Speech/ParakeetRequests.hpp"

#include "Speech/ParakeetError.hpp"
#include "Speech/ParakeetHub.hpp"
#include "Speech/ParakeetTransfer.hpp"
#include "Support/Text.hpp"

#include "Platform/Network/CurlHTTPSClient.hpp"
#include "Platform/Network/HTTPSBodySink.hpp"

#include <cerrno>
#include <charconv>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel {

namespace {

constexpr int maximumRedirects = 20;
constexpr std::chrono::seconds connectLimit {60};
constexpr std::string_view insecureRedirect = "The model hub sent the download to an address that is not secure";
constexpr std::string_view tooManyRedirects = "The model hub redirected the download too many times";


std::string_view stripped(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // Some character is not blank here, so find_last_not_of() cannot fail. " abc\r\n" has its
    // first at 1 and its last at 3, which gives a length of 3.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string_view withoutQuotes(std::string_view text)
{
    while (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    return text;
}

// One header line split into its lower-case name and trimmed value; none for a status line, the
// blank line ending the head, or a line without a colon.
std::optional<std::pair<std::string, std::string>> headerField(std::string_view line)
{
    // Only the first colon splits, so the colons inside a redirect's address stay in the value.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    return std::pair {asciiLowercased(stripped(line.substr(0, colon))), std::string(stripped(line.substr(colon + 1)))};
}

// The status of a status line ("HTTP/1.1 206 Partial Content"), none for any other line.
std::optional<long> statusOf(std::string_view line)
{
    if (!line.starts_with("HTTP/"))
        return std::nullopt;
    const auto space = line.find(' ');
    // A status line without a code still counts as a status line and gives 0. Otherwise from_chars
    // stops at the first non-digit, so "206 Partial Content" gives 206.
    if (space == std::string_view::npos)
        return 0L;
    long status = 0;
    const auto digits = line.substr(space + 1);
    std::from_chars(digits.data(), digits.data() + digits.size(), status);
    return status;
}

bool isEndOfHead(std::string_view line)
{
    return line == "\r\n" || line == "\n";
}

// What every request shares: its transfer's task and the failure its callbacks recorded.
struct Request {
    ParakeetTransfer& transfer;
    std::shared_ptr<ParakeetTransfer::Task> task = std::make_shared<ParakeetTransfer::Task>();
    std::optional<std::string> failure;

    void record(std::string text)
    {
        // The first reason wins. A callback that refuses data makes the transport fail as well,
        // and that later error must not replace the callback's own sentence.
        if (!failure)
            failure = std::move(text);
    }
    [[nodiscard]] bool stopped() const { return task->isCancelled() || transfer.isCancelled(); }
};

HTTPSRequest exchangeFor(const Request& request, const ParakeetHub& hub)
{
    HTTPSRequest exchange;
    // Plain http has to be permitted here for a loopback hub; perform() tests each address and
    // refuses http to other hosts.
    exchange.protocols = "http,https";
    // Redirects are followed by hand, one checked address at a time.
    exchange.redirects = 0;
    exchange.authorityFile = hub.authority;
    exchange.connectLimit = connectLimit;
    // No limit on the whole request (the encoder is some 600 MB); a stalled one ends instead.
    exchange.stallLimit = HTTPSStallLimit {1, hub.idleLimit};
    // The callback holds a reference, so the Request must stay in place while the exchange is in
    // use; in the callers it is a member of a local that outlives perform().
    exchange.cancelled = [&request] { return request.stopped(); };
    exchange.headers = {{"User-Agent", "Ostrel"}};
    return exchange;
}

// Runs the request to its last hop. `beginHop` is told before each hop. Records the transport's
// error as the failure unless a callback recorded one first.
void perform(Request& request, HTTPSRequest exchange, HTTPSBodySink& sink, const std::function<void()>& beginHop)
{
    const CurlHTTPSClient client;
    request.transfer.attach(request.task);
    for (int hop = 0;; ++hop) {
        // The test comes before each send, the first included, so a redirect to plain http on a
        // remote host is refused without contacting it. The loop is left by break, not return, to
        // reach detach() below.
        if (!ParakeetHub::isAllowedAddress(exchange.url)) {
            request.record(std::string(insecureRedirect));
            break;
        }
        beginHop();
        const HTTPSResponse answer = client.send(exchange, sink);
        if (answer.outcome == HTTPSOutcome::unprepared) {
            request.record("The download could not start");
            break;
        }
        if (answer.outcome != HTTPSOutcome::finished) {
            request.record(answer.failure);
            break;
        }
        if (answer.status < 300 || answer.status > 399 || !answer.redirect)
            break;
        // Hop 0 is the original request, so 20 redirects are followed; the one refused is a
        // redirect that answers hop 20, the 21st request.
        if (hop == maximumRedirects) {
            request.record(std::string(tooManyRedirects));
            break;
        }
        exchange.url = *answer.redirect;
    }
    request.transfer.detach(request.task);
}

// After the wait: a stop wins over everything, then a recorded failure.
void finish(const Request& request)
{
    // A stop makes callbacks return false, which can leave a transport error in failure; testing
    // the stop first reports it as a cancellation.
    if (request.stopped())
        throw ParakeetError::cancelled();
    if (request.failure)
        throw ParakeetError(*request.failure);
}

void checkStarted(const ParakeetTransfer& transfer)
{
    if (transfer.isCancelled())
        throw ParakeetError::cancelled();
}

// --- catalog ----------------------------------------------------------------------------------

struct DataProbe final : HTTPSBodySink {
    Request request;
    std::string data;

    explicit DataProbe(ParakeetTransfer& transfer) : request {transfer} {}

    bool write(std::string_view bytes) override
    {
        if (request.stopped())
            return false;
        try {
            // Growing the string can throw; the catch turns that into a refusal, so no exception
            // passes into the transport.
            data.append(bytes);
            return true;
        } catch (...) {
            request.record("The model catalog could not be read");
            return false;
        }
    }
};

// --- HEAD -------------------------------------------------------------------------------------

struct HeadProbe final : HTTPSBodySink {
    Request request;
    ParakeetRequests::HeadAnswer answer;

    explicit HeadProbe(ParakeetTransfer& transfer) : request {transfer} {}

    bool headerLine(std::string_view line) override
    {
        try {
            if (const auto field = headerField(line))
                store(field->first, field->second);
            return true;
        } catch (...) {
            return false;
        }
    }
    bool write(std::string_view) override { return true; }

    void store(const std::string& name, std::string_view value)
    {
        const std::string text(withoutQuotes(value));
        // The linked value wins in either order: it overwrites a plain etag, and a plain one is
        // taken only while none is held.
        if (name == "x-linked-etag" && !text.empty()) {
            answer.etag = text;
        } else if (name == "etag" && !text.empty() && answer.etag.empty()) {
            answer.etag = text;
        } else if (name == "x-linked-size" && !text.empty()) {
            std::string_view digits = text;
            if (digits.starts_with('+'))
                digits.remove_prefix(1);
            // The whole text must be a positive number: "+1200" gives 1200, while "12x", "0" or a
            // value too large for 64 bits leaves bytes as it was.
            std::int64_t size = 0;
            const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), size);
            if (parsed.ec == std::errc() && parsed.ptr == digits.data() + digits.size() && size > 0)
                answer.bytes = size;
        }
    }
};

// --- GET into the partial file -------------------------------------------------------------------

struct PullDelegate final : HTTPSBodySink {
    Request request;
    fs::path partial;
    std::int64_t already = 0;
    int handle = -1;
    long status = 0;
    bool hopHasLocation = false;
    bool writing = false; // the head of the final answer has been taken

    PullDelegate(ParakeetTransfer& transfer, fs::path file, std::int64_t from)
        : request {transfer}, partial(std::move(file)), already(from)
    {
    }
    ~PullDelegate() override { close(); }
    PullDelegate(const PullDelegate&) = delete;
    PullDelegate& operator=(const PullDelegate&) = delete;

    void close()
    {
        if (handle >= 0)
            ::close(handle);
        // Reset so that the destructor, which runs after the explicit close in pull(), does not
        // close a descriptor number that may by then belong to another file.
        handle = -1;
    }

    void beginHop()
    {
        status = 0;
        hopHasLocation = false;
        writing = false;
    }

    // The head of the answer that carries the file: refuse, restart or open the partial file.
    bool takeAnswer()
    {
        if (request.stopped())
            return false;
        // Refused before the file is opened, so an error answer leaves the bytes of an earlier
        // attempt untouched.
        if (status >= 400) {
            request.record("The model download was refused");
            return false;
        }
        int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
        if (status == 200 && already > 0) {
            // The server ignored the range: the whole file comes again.
            std::error_code ignored;
            fs::remove(partial, ignored);
        }
        // A 200 carries the file from its first byte, so old content must go. A 206 carries the
        // rest, so the file keeps its bytes and writing starts at its end.
        if (status == 200)
            flags |= O_TRUNC;
        handle = ::open(partial.c_str(), flags, 0644);
        if (handle < 0) {
            request.record("The download could not be saved");
            return false;
        }
        if (status == 206 && ::lseek(handle, 0, SEEK_END) < 0) {
            request.record(std::generic_category().message(errno));
            return false;
        }
        writing = true;
        return true;
    }

    bool headerLine(std::string_view line) override
    {
        try {
            return readHeader(line);
        } catch (...) {
            return false;
        }
    }

    bool readHeader(std::string_view line)
    {
        if (const auto code = statusOf(line)) {
            // One hop can bring several heads, so each status line starts afresh and a location
            // seen in an earlier head no longer counts.
            status = *code;
            hopHasLocation = false;
            return true;
        }
        if (isEndOfHead(line)) {
            // Neither kind of head brings the file: when 100, 302 with a location and 206 arrive
            // in turn, only the 206 reaches takeAnswer().
            const bool interim = status >= 100 && status < 200;
            const bool redirect = status >= 300 && status < 400 && hopHasLocation;
            if (interim || redirect)
                return true;
            return takeAnswer();
        }
        if (const auto field = headerField(line); field && field->first == "location")
            hopHasLocation = true;
        return true;
    }

    bool write(std::string_view bytes) override
    {
        if (request.stopped())
            return false;
        if (!writing)
            return status >= 300 && status < 400; // a redirect's own body is dropped
        if (handle < 0) {
            request.record("The download could not be saved");
            return false;
        }
        while (!bytes.empty()) {
            // write() may take fewer bytes than offered: if 10000 of 16384 are written, the next
            // round offers the remaining 6384. A call interrupted by a signal is repeated
            // unchanged.
            const ssize_t written = ::write(handle, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0) {
                request.record(std::generic_category().message(errno));
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }
};

std::int64_t sizeOf(const fs::path& path)
{
    // A missing file or a folder gives 0 instead of a filesystem exception, so pull() sees it as a
    // wrong size.
    std::error_code error;
    if (fs::is_directory(path, error))
        return 0;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

} // namespace

std::string ParakeetRequests::pullData(const std::string& url, ParakeetTransfer& transfer, const ParakeetHub& hub)
{
    checkStarted(transfer);
    DataProbe probe(transfer);
    HTTPSRequest exchange = exchangeFor(probe.request, hub);
    exchange.url = url;
    // Each hop starts with empty data; otherwise the body of a redirect would stand in front of
    // the catalog.
    perform(probe.request, std::move(exchange), probe, [&probe] { probe.data.clear(); });
    finish(probe.request);
    return std::move(probe.data);
}

ParakeetRequests::HeadAnswer ParakeetRequests::head(const std::string& url, ParakeetTransfer& transfer, const ParakeetHub& hub)
{
    checkStarted(transfer);
    HeadProbe probe(transfer);
    HTTPSRequest exchange = exchangeFor(probe.request, hub);
    exchange.method = "HEAD";
    exchange.url = url;
    // Nothing is cleared between hops, since the linked etag and size may come with a redirect's
    // own head and must last until the final answer.
    perform(probe.request, std::move(exchange), probe, [] {});
    finish(probe.request);
    if (probe.answer.etag.empty())
        throw ParakeetError("The model file did not include a checksum");
    return probe.answer;
}

void ParakeetRequests::pull(const std::string& url, const fs::path& partial, std::int64_t already, std::int64_t expected,
    ParakeetTransfer& transfer, const ParakeetHub& hub)
{
    checkStarted(transfer);
    PullDelegate delegate(transfer, partial, already);
    HTTPSRequest exchange = exchangeFor(delegate.request, hub);
    exchange.url = url;
    // Asked again on every hop of the redirects.
    if (already > 0)
        exchange.headers.emplace_back("Range", "bytes=" + std::to_string(already) + "-");
    perform(delegate.request, std::move(exchange), delegate, [&delegate] { delegate.beginHop(); });
    delegate.close();
    // On a stop or a recorded failure this throws before the size test, so a partial file stays on
    // disk and a later call can continue from it.
    finish(delegate.request);
    // An expected size below 1 skips the test. With 400 bytes already there and 1000 expected,
    // "bytes=400-" has to bring 600. A file of another size is removed, so that a later call does
    // not resume from wrong bytes.
    if (expected >= 1 && sizeOf(partial) != expected) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw ParakeetError::checksum();
    }
}

} // namespace ostrel
