// The one HTTP transport of the chat clients, over libcurl. Each request gets a handle of its own
// that shares nothing with any other request: no cookie store, no cache, no kept credentials, no
// reused connection. Redirects are never followed: the 3xx answer and its body are the result,
// so a token sent to one host never travels to another. TLS peer and host names are verified.
// Blocks the calling thread; any thread may call it, several at once.
#pragma once

#include "Live/Chat/ChatModels.hpp"

namespace ostrel {

class URLSessionChatHTTP final : public HTTPTransport {
public:
    URLSessionChatHTTP();

    // The request's method, headers (in order), body and time-out are sent unchanged; the
    // time-out bounds the whole exchange. Response header names come back in lower case.
    // Throws HTTPTransportError when no HTTP answer arrives (refused, unresolved, TLS refused,
    // timed out, or an answer that is not HTTP).
    [[nodiscard]] HTTPExchange send(const HTTPRequest& request) override;
};

} // namespace ostrel
