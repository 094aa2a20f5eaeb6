/*
 * Runs one HTTP exchange per call over a fresh libcurl easy handle. Both send() overloads go to
 * run(), which builds the header list, sets the options, blocks in curl_easy_perform() and then
 * reads the result off the handle. Meanwhile libcurl calls back on the same thread, and the
 * callbacks for head and body share one Exchange on run()'s stack. A sink, when given, sees header
 * lines first, then begin(), then the body pieces; without one the body collects in the response.
 */
#include "Platform/Network/CurlHTTPSClient.hpp"

#include "Platform/Network/HTTPSBodySink.hpp"
#include "Platform/Network/HTTPSUploadFile.hpp"
#include "Support/CurlHandles.hpp"
#include "Support/Text.hpp"

#include <curl/curl.h>

#include <mutex>

namespace ostrel {

namespace {

// Everything one exchange shares with its libcurl callbacks, which run on the sending thread.
struct Exchange {
    // A reference, not a copy: the request has to outlive the transfer, which holds because run()
    // blocks until it ends.
    const HTTPSRequest& request;
    HTTPSBodySink* sink = nullptr;
    CURL* curl = nullptr;
    HTTPSResponse response;
    // Body bytes accepted so far, counted after decoding. Never above bodyLimit, which the
    // subtraction in receiveBody() relies on.
    std::uint64_t received = 0;
    bool begun = false;
    // Remembers why receiveBody() stopped, since libcurl reports only a write error for any short
    // return.
    bool tooLarge = false;
};

// Cuts blanks and line ends from both sides and leaves inner ones: " a b\r\n" has its first kept
// character at 1 and its last at 3, giving "a b". The result is a view into `text` and lives no
// longer than it.
std::string_view stripped(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Callable only once the head is in, so receiveBody() calls it at the first body piece.
HTTPSBodySink::Head headOf(CURL* curl)
{
    HTTPSBodySink::Head head;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &head.status);
    // libcurl reports -1 for an unknown length; that and 0 both leave head.length empty.
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 1)
        head.length = static_cast<std::uint64_t>(length);
    return head;
}

// Exceptions never leave a libcurl callback: returning short ends the exchange instead. So does a
// body that grows past the cap as it is decoded, before a byte past it is kept.
size_t receiveBody(char* data, size_t size, size_t count, void* context) noexcept
{
    auto& exchange = *static_cast<Exchange*>(context);
    const std::string_view bytes(data, size * count);
    try {
        // begin() waits for the first piece of body, so an answer without one never reaches it.
        if (exchange.sink && !exchange.begun) {
            exchange.begun = true;
            if (!exchange.sink->begin(headOf(exchange.curl)))
                return 0;
        }
        const auto& limit = exchange.request.bodyLimit;
        // Compared by subtraction because received + size could overflow, while received never
        // exceeds the limit. With a limit of 100 and 90 received, a piece of 10 passes and one of
        // 11 is refused whole.
        if (limit && bytes.size() > *limit - exchange.received) {
            exchange.tooLarge = true;
            return 0;
        }
        if (exchange.sink) {
            if (!exchange.sink->write(bytes))
                return 0;
        } else {
            exchange.response.body.append(bytes);
        }
        exchange.received += bytes.size();
        return bytes.size();
    } catch (...) {
        return 0;
    }
}

// A status line opens a new answer (an interim 100 or a redirect came first); only the last
// answer's fields are the response's.
size_t receiveHeader(char* data, size_t size, size_t count, void* context) noexcept
{
    auto& exchange = *static_cast<Exchange*>(context);
    const std::string_view line(data, size * count);
    try {
        // The sink gets the raw line, line end included, before any parsing, so it also sees the
        // heads whose fields are dropped below.
        if (exchange.sink && !exchange.sink->headerLine(line))
            return 0;
        if (line.starts_with("HTTP/")) {
            exchange.response.headers.clear();
            return line.size();
        }
        const auto colon = line.find(':');
        if (colon != std::string_view::npos)
            exchange.response.headers.emplace_back(lowercased(stripped(line.substr(0, colon))),
                std::string(stripped(line.substr(colon + 1))));
        return line.size();
    } catch (...) {
        return 0;
    }
}

// Called by libcurl at least once a second, also while nothing moves.
int checkCancel(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
{
    try {
        return static_cast<const HTTPSRequest*>(context)->cancelled() ? 1 : 0;
    } catch (...) {
        // A check that throws counts as a cancel, as there is no one to pass the exception to.
        return 1;
    }
}

// A count of 0 tells libcurl the body is over. A negative count must not reach the cast, where it
// would become a huge size.
size_t readUpload(char* buffer, size_t size, size_t count, void* context) noexcept
{
    const auto got = static_cast<HTTPSUploadFile*>(context)->read(buffer, size * count);
    return got < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(got);
}

// Header names are compared without regard to ASCII case, so "content-type" in the request keeps
// libcurl's removal line for "Content-Type" out of the list.
bool names(const HTTPSRequest& request, std::string_view header)
{
    const auto wanted = asciiLowercased(header);
    for (const auto& entry : request.headers) {
        if (asciiLowercased(entry.first) == wanted)
            return true;
    }
    return false;
}

// libcurl adds fields of its own; an empty "Name:" line removes one, so the request carries the
// fields it names (and the Host and length it cannot do without). None when libcurl could not
// grow the list.
std::optional<CurlHeaderList> headerList(const HTTPSRequest& request)
{
    curl_slist* list = nullptr;
    auto append = [&list](const std::string& line) {
        // A failed append leaves the old list untouched and still owned here, so it is freed at
        // once and the callers only have to return.
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (!grown)
            curl_slist_free_all(list);
        list = grown;
        return grown != nullptr;
    };
    for (const auto& [name, value] : request.headers) {
        // libcurl would read "Name:" as a removal; the semicolon form is its way to send a field
        // with an empty value.
        if (!append(value.empty() ? name + ";" : name + ": " + value))
            return std::nullopt;
    }
    // libcurl adds a form Content-Type to posted bodies and may add Expect to uploads, waiting for
    // an interim answer before sending.
    std::vector<std::string> removed {"Content-Type", "Expect"};
    if (!request.acceptAnything)
        removed.emplace_back("Accept");
    for (const auto& added : removed) {
        if (!names(request, added) && !append(added + ":"))
            return std::nullopt;
    }
    return CurlHeaderList(list);
}

// The order of the branches decides: bodyFile wins over body, and HEAD without a file ignores
// body. CURLOPT_CUSTOMREQUEST changes only the word sent, so the options set before it choose how
// libcurl handles the body.
void setMethod(CURL* curl, const HTTPSRequest& request)
{
    if (request.bodyFile) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
        curl_easy_setopt(curl, CURLOPT_READDATA, request.bodyFile);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.bodyFile->size()));
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "HEAD") {
        // Naming HEAD through CURLOPT_CUSTOMREQUEST alone would leave libcurl waiting for a body
        // that never comes.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.body) {
        // The explicit size lets the body hold zero bytes. CURLOPT_POSTFIELDS does not copy, so
        // the request's own string is read during the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
}

void setLimits(CURL* curl, const HTTPSRequest& request)
{
    if (request.connectLimit)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectLimit->count()));
    if (request.totalLimit)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalLimit->count()));
    if (request.stallLimit) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(request.stallLimit->bytesPerSecond));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stallLimit->period.count()));
    }
    if (request.cancelled) {
        // libcurl calls the progress function only when NOPROGRESS is 0. It is installed only when
        // a check is set, as calling an empty std::function throws and would end the exchange.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancel);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &request);
    }
}

HTTPSOutcome outcomeOf(CURLcode code, const Exchange& exchange)
{
    // Tested first, because hitting the cap reaches libcurl as a plain write error and would
    // otherwise come out as failed.
    if (exchange.tooLarge)
        return HTTPSOutcome::tooLarge;
    if (code == CURLE_OK)
        return HTTPSOutcome::finished;
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return HTTPSOutcome::cancelled;
    return HTTPSOutcome::failed;
}

// Does the work of both send() overloads; `sink` is null when the body is to be kept. The options
// point into the request, the header list and this stack frame, so all of them must stay alive
// until curl_easy_perform() returns.
HTTPSResponse run(const HTTPSRequest& request, HTTPSBodySink* sink)
{
    CurlEasyHandle handle(curl_easy_init());
    std::optional<CurlHeaderList> headers = handle ? headerList(request) : std::nullopt;
    // Covers a missing handle as well as a missing list; the default response already says
    // unprepared.
    if (!headers)
        return HTTPSResponse {};
    CURL* curl = handle.get();
    Exchange exchange {request, sink, curl, {}};
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.protocols.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.redirects > 0 ? 1L : 0L);
    if (request.redirects > 0) {
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, request.redirects);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, request.protocols.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate match the host name; CURLOPT_SSL_VERIFYPEER alone checks only
    // the chain.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    // Keeps libcurl from using signals for timeouts, which would be unsound with several threads
    // sending.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (request.decodeContent)
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_blob authorities {};
    // PEM text wins when both authorities are set. NOCOPY leaves the bytes in the request, which
    // outlives the transfer.
    if (request.authorityPEM) {
        authorities.data = const_cast<char*>(request.authorityPEM->data());
        authorities.len = request.authorityPEM->size();
        authorities.flags = CURL_BLOB_NOCOPY;
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &authorities);
    } else if (request.authorityFile) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.authorityFile->c_str());
    }
    setLimits(curl, request);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers->get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    setMethod(curl, request);

    const CURLcode code = curl_easy_perform(curl);
    HTTPSResponse response = std::move(exchange.response);
    // Reads only tooLarge from the exchange, so it may follow the move of its response.
    response.outcome = outcomeOf(code, exchange);
    // The buffer holds the detailed message but can stay empty on some errors; the general text
    // for the code then stands in.
    if (code != CURLE_OK)
        response.failure = error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code));
    // Read after failures too, so an exchange cut off mid-body still reports the status it got.
    // The strings read below belong to the handle and are copied before it is freed.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    response.url = effective ? std::string(effective) : request.url;
    char* next = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next);
    if (next)
        response.redirect = std::string(next);
    return response;
}

} // namespace

CurlHTTPSClient::CurlHTTPSClient()
{
    // One flag for all clients: libcurl's global setup runs once per process, before the first
    // handle is made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HTTPSResponse CurlHTTPSClient::send(const HTTPSRequest& request) const
{
    return run(request, nullptr);
}

HTTPSResponse CurlHTTPSClient::send(const HTTPSRequest& request, HTTPSBodySink& sink) const
{
    return run(request, &sink);
}

} // namespace ostrel
