#include "Live/Chat/CurlChatHTTP.hpp"

#include "Platform/Network/CurlHTTPSClient.hpp"

#include <algorithm>

namespace ostrel {

namespace {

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

} // namespace

HTTPExchange CurlChatHTTP::send(const HTTPRequest& request)
{
    requireSendable(request);
    HTTPSRequest exchange;
    exchange.method = request.method;
    exchange.url = request.url;
    exchange.headers = request.headers;
    // A plain GET goes without a body; every other method carries the request's, empty or not.
    if (request.method != "GET" || !request.body.empty())
        exchange.body = request.body;
    exchange.protocols = "http,https";
    exchange.totalLimit = request.timeout;
    exchange.bodyLimit = answerLimit;
    exchange.decodeContent = true;

    HTTPSResponse answer = CurlHTTPSClient().send(exchange);
    switch (answer.outcome) {
    case HTTPSOutcome::finished:
        break;
    case HTTPSOutcome::tooLarge:
        throw HTTPTransportError("The server's answer is too large.");
    case HTTPSOutcome::unprepared:
        throw HTTPTransportError("The request could not be prepared.");
    case HTTPSOutcome::failed:
    case HTTPSOutcome::cancelled:
        throw HTTPTransportError(answer.failure);
    }
    if (answer.status <= 0)
        throw HTTPTransportError("The server's answer was not an HTTP response.");

    HTTPExchange result;
    result.body = std::move(answer.body);
    result.response.statusCode = static_cast<int>(answer.status);
    result.response.url = std::move(answer.url);
    result.response.headers = std::move(answer.headers);
    return result;
}

} // namespace ostrel
