#include "Live/Chat/CurlChatHTTP.hpp"

#include "Support/Text.hpp"

#include "Support/CurlHandles.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace ostrel {

namespace {


struct Received {
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool tooLarge = false;
};

std::string_view stripped(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Exceptions never leave a libcurl callback: a failed append stops the transfer instead. So does
// a body that grows past the limit as it is decoded.
size_t writeBody(char* data, size_t size, size_t count, void* context) noexcept
{
    auto& received = *static_cast<Received*>(context);
    if (size * count > CurlChatHTTP::answerLimit - received.body.size()) {
        received.tooLarge = true;
        return 0;
    }
    try {
        received.body.append(data, size * count);
        return size * count;
    } catch (...) {
        return 0;
    }
}

size_t writeHeader(char* data, size_t size, size_t count, void* context) noexcept
{
    try {
        auto& received = *static_cast<Received*>(context);
        const std::string_view line(data, size * count);
        // A status line opens a new response (an interim 100 or a proxy's answer came first);
        // only the last response's headers are the answer.
        if (line.starts_with("HTTP/")) {
            received.headers.clear();
            return line.size();
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return line.size();
        received.headers.emplace_back(lowercased(stripped(line.substr(0, colon))), std::string(stripped(line.substr(colon + 1))));
        return line.size();
    } catch (...) {
        return 0;
    }
}

bool isToken(std::string_view text)
{
    constexpr std::string_view marks = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || marks.find(c) != std::string_view::npos;
    });
}

// A line break in a name, value or method would let one header or the request line smuggle in
// others; such a request is refused rather than cut.
void requireSendable(const HTTPRequest& request)
{
    const auto breaksLine = [](std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; };
    bool sendable = isToken(request.method) && !breaksLine(request.url);
    for (const auto& [name, value] : request.headers)
        sendable = sendable && isToken(name) && !breaksLine(value);
    if (!sendable)
        throw HTTPTransportError("The request has a method, address or header that cannot be sent.");
}

bool hasHeader(const HTTPRequest& request, std::string_view name)
{
    const std::string wanted = lowercased(name);
    for (const auto& header : request.headers) {
        if (lowercased(header.first) == wanted)
            return true;
    }
    return false;
}

// libcurl adds headers of its own to a request with a body; a header the request does not name
// is removed so that the request goes out as it stands.
CurlHeaderList headerList(const HTTPRequest& request)
{
    curl_slist* list = nullptr;
    auto append = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (!grown) {
            curl_slist_free_all(list);
            throw HTTPTransportError("The request could not be prepared.");
        }
        list = grown;
    };
    for (const auto& [name, value] : request.headers)
        append(value.empty() ? name + ";" : name + ": " + value);
    for (const char* added : {"Content-Type", "Expect"}) {
        if (!hasHeader(request, added))
            append(std::string(added) + ":");
    }
    return CurlHeaderList(list);
}

void prepareMethod(CURL* curl, const HTTPRequest& request)
{
    if (request.method == "GET" && request.body.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        return;
    }
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
}

} // namespace

CurlChatHTTP::CurlChatHTTP()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HTTPExchange CurlChatHTTP::send(const HTTPRequest& request)
{
    requireSendable(request);
    CurlEasyHandle handle(curl_easy_init());
    if (!handle)
        throw HTTPTransportError("The request could not be prepared.");
    CURL* curl = handle.get();
    const CurlHeaderList headers = headerList(request);
    Received received;
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, writeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &received);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    prepareMethod(curl, request);

    const CURLcode result = curl_easy_perform(curl);
    if (received.tooLarge)
        throw HTTPTransportError("The server's answer is too large.");
    if (result != CURLE_OK)
        throw HTTPTransportError(error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(result)));

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status <= 0)
        throw HTTPTransportError("The server's answer was not an HTTP response.");
    char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);

    HTTPExchange exchange;
    exchange.body = std::move(received.body);
    exchange.response.statusCode = static_cast<int>(status);
    exchange.response.url = effective ? std::string(effective) : request.url;
    exchange.response.headers = std::move(received.headers);
    return exchange;
}

} // namespace ostrel
