// The one HTTP transport of the chat clients, over the studio's HTTPS client (libcurl). Each request
// gets a handle of its own that shares nothing with any other request: no cookie store, no cache,
// no kept credentials, no reused connection. Redirects are never followed: the 3xx answer and its
// body are the result, so a token sent to one host never travels to another. TLS peer and host
// names are verified.
// Blocks the calling thread; any thread may call it, several at once.
#pragma once

#include "Live/Chat/ChatModels.hpp"

#include <cstddef>

namespace ostrel {

class CurlChatHTTP final : public HTTPTransport {
public:
    // The most bytes an answer's body may hold once decoded: far above any chat page, far below
    // what a small compressed answer can inflate to.
    static constexpr std::size_t answerLimit = std::size_t(8) << 20;

    // The request's method, headers (in order), body and time-out are sent unchanged; the
    // time-out bounds the whole exchange. Response header names come back in lower case.
    // Throws HTTPTransportError when no HTTP answer arrives (refused, unresolved, TLS refused,
    // timed out, or an answer that is not HTTP), and "The server's answer is too large." when
    // the decoded body would pass answerLimit.
    [[nodiscard]] HTTPExchange send(const HTTPRequest& request) override;
};

} // namespace ostrel
