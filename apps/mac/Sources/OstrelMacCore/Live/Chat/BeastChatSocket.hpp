// The standard WebSocket transport of Twitch chat: one connection carrying text frames both ways,
// over TLS with certificate, SNI and host-name checks. It knows nothing of IRC. Its network work
// runs on a thread of its own (one serial executor per socket); the calls block their caller, and
// close() may come from another thread while a receive waits. Throws WebSocketTransportError.
#pragma once

#include "Live/Chat/WebSocketTransport.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace ostrel {

class BeastChatSocket final : public WebSocketTransport {
public:
    static constexpr std::string_view twitchChatEndpoint = "wss://irc-ws.chat.twitch.tv:443";

    // `endpoint` is a wss:// address, or a ws:// one to this computer's loopback address (plain
    // connections never leave the machine). `trustedCertificatesPEM`, when not empty, replaces the
    // system's certificate authorities for wss://.
    explicit BeastChatSocket(std::string endpoint = std::string(twitchChatEndpoint), std::string trustedCertificatesPEM = {});
    ~BeastChatSocket() override;
    BeastChatSocket(const BeastChatSocket&) = delete;
    BeastChatSocket& operator=(const BeastChatSocket&) = delete;

    // Opens the connection (TCP, TLS for wss://, the WebSocket handshake); a previous connection
    // is dropped. Throws WebSocketTransportError when any step fails or the endpoint is refused.
    void connect() override;
    void send(const std::string& text) override;
    // A binary message is decoded as UTF-8, each invalid sequence becoming U+FFFD.
    [[nodiscard]] std::string receive() override;
    // Sends the close frame with "going away" (1001) when it can, cutting the connection after
    // one second at the latest; returns without waiting for it.
    void close() override;

private:
    struct Executor;
    std::unique_ptr<Executor> m_executor;
};

} // namespace ostrel
