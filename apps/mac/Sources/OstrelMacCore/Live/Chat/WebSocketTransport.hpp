// The text-frame connection the Twitch chat reader speaks IRC over, behind an interface so the
// reader can be driven by a scripted socket in tests. One object serves one connection attempt.
#pragma once

#include <stdexcept>
#include <string>

namespace ostrel {

// Every failure of a WebSocket connection. The reader treats them all alike; the kind only tells
// a call on a closed socket and an undecodable frame apart from network failures.
class WebSocketTransportError : public std::runtime_error {
public:
    enum class Kind { notConnected, cannotDecodeContent, failed };

    WebSocketTransportError(Kind kind, const std::string& what) : std::runtime_error(what), m_kind(kind) {}
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// connect(), send() and receive() block their caller and are called from one thread at a time.
// close() may be called from any other thread while one of them blocks: it never blocks for long
// and never fails, and the blocked call then fails.
class WebSocketTransport {
public:
    virtual ~WebSocketTransport();

    // Throws WebSocketTransportError when the connection cannot be opened.
    virtual void connect() = 0;
    // Sends one text frame. Throws WebSocketTransportError (notConnected before connect() or after close()).
    virtual void send(const std::string& text) = 0;
    // The next message as text. Throws WebSocketTransportError (notConnected before connect() or
    // after close()).
    [[nodiscard]] virtual std::string receive() = 0;
    // With nothing open, does nothing.
    virtual void close() = 0;
};

} // namespace ostrel
