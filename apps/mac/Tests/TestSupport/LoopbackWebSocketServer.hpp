// A WebSocket server on 127.0.0.1 for the chat tests, started and stopped by the test itself:
// plain ws://, or wss:// with a certificate the test gives. It records every frame each client
// sends and the close code it ends with, and sends what the test tells it to. Every wait is
// bounded; the destructor cuts every connection and joins the server thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::fakes {

class LoopbackWebSocketServer {
public:
    struct Certificate {
        std::string certificatePEM;
        std::string privateKeyPEM;
    };

    explicit LoopbackWebSocketServer(std::optional<Certificate> tls = std::nullopt);
    ~LoopbackWebSocketServer();
    LoopbackWebSocketServer(const LoopbackWebSocketServer&) = delete;
    LoopbackWebSocketServer& operator=(const LoopbackWebSocketServer&) = delete;

    [[nodiscard]] std::uint16_t port() const;
    // "ws://127.0.0.1:<port>/" or "wss://<host>:<port>/".
    [[nodiscard]] std::string url(const std::string& host = "127.0.0.1") const;

    // Connections count once their WebSocket handshake finished, in order of arrival.
    // True once connection `index` (from 0) has sent at least `frames` frames; false after `timeout`.
    [[nodiscard]] bool waitForFrames(int index, std::size_t frames, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    [[nodiscard]] std::vector<std::string> frames(int index) const;
    // True once the client of connection `index` has closed it (or it broke); false after `timeout`.
    [[nodiscard]] bool waitForClosed(int index, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The close code the client sent; none when it sent no close frame.
    [[nodiscard]] std::optional<int> closeCode(int index) const;

    void sendText(int index, const std::string& text);
    void sendBinary(int index, const std::string& bytes);
    // Cuts the TCP connection without a close frame.
    void drop(int index);
    // Every connection stops reading once it has sent `frames` frames, as a server too busy to read
    // does: a close its client sends later is neither answered nor seen.
    void stopReadingAfter(std::size_t frames);

    // A self-signed certificate for `host` (a DNS name, or an IP address such as "127.0.0.1"), made fresh for a test.
    [[nodiscard]] static Certificate selfSigned(const std::string& host);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace ostrel::fakes
