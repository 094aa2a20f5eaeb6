// The share transport over libcurl: one easy handle per send, nothing kept between sends (no
// cookies, no connection reuse, no credentials), so the session cookie only ever travels in the
// explicit "Cookie" header the share client sets.
//
// A send waits at most 60 seconds for the connection and gives up when less than one byte moved
// for 60 seconds (the idle limit), but has no limit on the whole exchange, so a long movie upload
// that keeps moving is never cut. Redirects are not followed; TLS peers are verified. Only an
// address the secure-URL rule allows is sent to (https, or http to a loopback host), and libcurl
// is held to that one scheme for the request, so a returned upload address can never make it
// write a local file or talk another protocol. A file body is streamed with its length announced,
// never chunked and never loaded whole; libcurl adds no "Expect:", "Accept:" or "Content-Type:" of
// its own. Any thread; sends do not share state.
#pragma once

#include "Share/ShareTransport.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace ostrel {

class URLSessionShareTransport final : public ShareTransport {
public:
    struct Options {
        std::chrono::seconds connectLimit {60};
        std::chrono::seconds idleLimit {60};
        // PEM certificates trusted instead of the system's (a test server's own certificate).
        std::optional<std::string> certificateAuthorities;
    };

    URLSessionShareTransport();
    explicit URLSessionShareTransport(Options options);

    // Throws ShareError "transport: bad url" for text that is not a URL with a host, "transport:
    // only https addresses are allowed" for any other scheme or plain http off this machine,
    // "transport: no response" when no status came, and "transport: " with libcurl's reason (or
    // the file's) otherwise.
    ShareResponse send(const ShareRequest& request) override;

private:
    Options m_options;
};

} // namespace ostrel
