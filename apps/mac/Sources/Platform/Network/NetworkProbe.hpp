// Reaching a server without sending it anything of value: a TCP connection (with a verified TLS
// handshake when asked) and an HTTP HEAD request, each with a time limit. Used by the destination
// test before going live.
//
// The Linux backend uses Boost.Asio with OpenSSL (certificates and host names verified against the
// system's trust store) and CurlHTTPSClient; tests use FakeNetworkProbe. Calls block for at most their
// time limit and never throw; any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

class NetworkProbe {
public:
    virtual ~NetworkProbe();

    // Whether the connection (and the TLS handshake) was ready within `timeout`.
    [[nodiscard]] virtual bool connect(const std::string& host, std::uint16_t port, bool tls,
        std::chrono::milliseconds timeout) = 0;
    // The HTTP status of a HEAD request (0 for an answer that is not HTTP); none without an answer.
    [[nodiscard]] virtual std::optional<long> head(const std::string& url, std::chrono::milliseconds timeout) = 0;

    static NetworkProbe& standard();
};

} // namespace ostrel
