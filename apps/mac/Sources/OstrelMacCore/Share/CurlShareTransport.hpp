// The share transport over libcurl: one easy handle per send, nothing kept between sends (no
// cookies, no connection reuse, no credentials), so the session cookie only ever travels in the
// explicit "Cookie" header the share client sets.
//
// A send waits at most 60 seconds for the connection and gives up when less than 1 KiB a second
// moved over 60 seconds (the stall limit: a server dripping a few bytes is as good as silent).
// The whole exchange has a limit that grows with the body: 10 minutes plus a second for every
// 32 KiB, so a long movie upload that keeps moving is never cut and one that crawls still ends.
// An answer is kept up to 4 MiB (the service's answers are small JSON); a longer one ends the
// exchange with an error instead of growing memory. stopAll() ends every exchange in progress
// within about a second and refuses new ones: the orderly quit calls it so that no thread stays
// inside a request the process waits for. Redirects are not followed; TLS peers are verified. Only an
// address the secure-URL rule allows is sent to (https, or http to a loopback host), and libcurl
// is held to that one scheme for the request, so a returned upload address can never make it
// write a local file or talk another protocol. A file body is streamed with its length announced,
// never chunked and never loaded whole; libcurl adds no "Expect:", "Accept:" or "Content-Type:" of
// its own. Any thread; sends do not share state.
#pragma once

#include "Share/ShareTransport.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <string>

namespace ostrel {

class CurlShareTransport final : public ShareTransport {
public:
    static constexpr std::string_view stoppedMessage = "transport: the studio is quitting";

    struct Options {
        std::chrono::seconds connectLimit {60};
        // Less than `stallRate` bytes a second on average over `idleLimit` ends the exchange.
        std::chrono::seconds idleLimit {60};
        std::uint64_t stallRate = 1024;
        // The whole exchange: `totalLimit` plus a second for every `slowestRate` bytes of body.
        std::chrono::seconds totalLimit {600};
        std::uint64_t slowestRate = 32 * 1024;
        std::size_t answerLimit = 4 * 1024 * 1024;
        // PEM certificates trusted instead of the system's (a test server's own certificate).
        std::optional<std::string> certificateAuthorities;
    };

    CurlShareTransport();
    explicit CurlShareTransport(Options options);

    // Throws ShareError "transport: bad url" for text that is not a URL with a host, "transport:
    // only https addresses are allowed" for any other scheme or plain http off this machine,
    // "transport: no response" when no status came, and "transport: " with libcurl's reason (or
    // the file's) otherwise; "The share service's answer was larger than 4 MiB, so the studio did
    // not read it." past the cap, and stoppedMessage once stopAll() was called.
    ShareResponse send(const ShareRequest& request) override;

    // Process-wide and for good: the studio is ending.
    static void stopAll();
    [[nodiscard]] static bool stopped();

    [[nodiscard]] std::chrono::seconds totalLimit(std::uint64_t bodyBytes) const;

private:
    Options m_options;
};

} // namespace ostrel
