/*
 * Runs the chat socket against a WebSocket server on this computer, covering text in both
 * directions, closing, dropped connections and the limits on where and how it may connect. Errors
 * arrive as exceptions, which the tests reduce to a kind. Connections are numbered from 0 on the
 * server side, so the index names the one a test looks at.
 */
#include "Live/Chat/BeastChatSocket.hpp"

#include "LoopbackWebSocketServer.hpp"

#include <gtest/gtest.h>

#include <future>

namespace ostrel {
namespace {

using fakes::LoopbackWebSocketServer;
using Kind = WebSocketTransportError::Kind;

// Runs the call and returns the kind of transport error it threw, or nothing if it finished. Other
// exceptions pass through and fail the test.
template <class Call> std::optional<Kind> failure(Call call)
{
    try {
        call();
    } catch (const WebSocketTransportError& error) {
        return error.kind();
    }
    return std::nullopt;
}

TEST(BeastChatSocket, CarriesTextBothWaysAndDecodesBinaryFramesAsUTF8)
{
    LoopbackWebSocketServer server;
    BeastChatSocket socket(server.url());
    socket.connect();
    socket.send("NICK justinfan12345\r\n");
    ASSERT_TRUE(server.waitForFrames(0, 1));
    EXPECT_EQ(server.frames(0), std::vector<std::string>{"NICK justinfan12345\r\n"});

    server.sendText(0, "PING :tmi\r\n");
    server.sendBinary(0, "caf\xC3\xA9");
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape. The byte FF is never valid in UTF-8, so it is received as U+FFFD, the bytes EF BF
    // BD.
    server.sendBinary(0, "a\xFF" "b");
    EXPECT_EQ(socket.receive(), "PING :tmi\r\n");
    EXPECT_EQ(socket.receive(), "caf\xC3\xA9");
    EXPECT_EQ(socket.receive(), "a\xEF\xBF\xBD" "b");
    socket.close();
}

TEST(BeastChatSocket, CloseEndsAWaitingReceiveWithGoingAwayAndLeavesTheSocketClosed)
{
    LoopbackWebSocketServer server;
    BeastChatSocket socket(server.url());
    // Closing before connecting does nothing and throws nothing.
    EXPECT_EQ(failure([&] { socket.close(); }), std::nullopt);
    EXPECT_EQ(failure([&] { socket.send("x"); }), Kind::notConnected);
    EXPECT_EQ(failure([&] { (void)socket.receive(); }), Kind::notConnected);

    socket.connect();
    auto waiting = std::async(std::launch::async, [&] { return failure([&] { (void)socket.receive(); }); });
    // The timeout shows that receive is really blocked before the socket is closed. If close ran
    // first, receive would report notConnected and not failed.
    ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    socket.close();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), Kind::failed);
    ASSERT_TRUE(server.waitForClosed(0));
    // 1001 is the WebSocket close code for going away.
    EXPECT_EQ(server.closeCode(0), 1001);

    socket.close();
    EXPECT_EQ(failure([&] { socket.send("x"); }), Kind::notConnected);
    EXPECT_EQ(failure([&] { (void)socket.receive(); }), Kind::notConnected);
}

TEST(BeastChatSocket, ABrokenConnectionFailsTheNextReceive)
{
    LoopbackWebSocketServer server;
    BeastChatSocket socket(server.url());
    socket.connect();
    ASSERT_TRUE(server.waitForFrames(0, 0));
    server.drop(0);
    EXPECT_EQ(failure([&] { (void)socket.receive(); }), Kind::failed);
}

// The first address is plain ws to another host, the second a loopback address with the wrong
// scheme. Construction and connect both run inside the helper, so an error from either would
// count.
TEST(BeastChatSocket, PlainConnectionsOnlyToThisComputer)
{
    EXPECT_EQ(failure([] { BeastChatSocket("ws://irc.example.com/").connect(); }), Kind::failed);
    EXPECT_EQ(failure([] { BeastChatSocket("http://127.0.0.1:1/").connect(); }), Kind::failed);
}

TEST(BeastChatSocket, SecureConnectionsCheckTheCertificateAndTheHostName)
{
    const auto certificate = LoopbackWebSocketServer::selfSigned("localhost");
    LoopbackWebSocketServer server(certificate);

    BeastChatSocket trusted(server.url("localhost"), certificate.certificatePEM);
    trusted.connect();
    trusted.send("JOIN #chan\r\n");
    ASSERT_TRUE(server.waitForFrames(0, 1));
    server.sendText(0, "welcome");
    EXPECT_EQ(trusted.receive(), "welcome");
    trusted.close();

    struct Case {
        const char* label;
        std::string host;
        std::string trust;
    };
    for (const auto& [label, host, trust] : {Case{"unknown authority", "localhost", ""},
             Case{"certificate for another name", "127.0.0.1", certificate.certificatePEM}}) {
        SCOPED_TRACE(label);
        BeastChatSocket socket(server.url(host), trust);
        EXPECT_EQ(failure([&] { socket.connect(); }), Kind::failed);
    }
}

} // namespace
} // namespace ostrel
