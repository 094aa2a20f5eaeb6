/*
 * Sends real requests through the libcurl transport to a small HTTP server on loopback and checks
 * both ends: what the caller gets back and what the server received. An answer with any status,
 * redirects and errors included, is returned as an exchange, while a request that gets no usable
 * answer ends in a transport error. Each case scripts its answers by path before it sends.
 */
#include "Live/Chat/CurlChatHTTP.hpp"

#include "Support/ChildProcess.hpp"
#include "Support/Text.hpp"

#include "ErrorMatchers.hpp"
#include "LoopbackHTTPServer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel {
namespace {

using testing::LoopbackHTTPAnswer;
using testing::LoopbackHTTPServer;
using testing::ThrowsError;
using ::testing::ElementsAre;
using ::testing::Pair;

// Five seconds is ample for loopback and keeps a hanging case short; the timeout case sets its
// own, smaller value.
HTTPRequest get(std::string url)
{
    HTTPRequest request;
    request.url = std::move(url);
    request.timeout = std::chrono::seconds(5);
    return request;
}

// A loopback port nobody listens on: bound once for its number, then released.
std::uint16_t closedPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero here, so bind picks a free one and getsockname then reports which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    // The socket address holds the port in network byte order.
    return ntohs(address.sin_port);
}

TEST(CurlChatHTTP, ReturnsARedirectWithItsBodyAndNeverFollowsIt)
{
    LoopbackHTTPServer server;
    server.answer("/old", {302, {{"Location", server.url("/target")}}, "moved along", {}, false});
    server.answer("/target", {200, {}, "followed", {}, false});

    const HTTPExchange exchange = CurlChatHTTP().send(get(server.url("/old")));

    EXPECT_EQ(exchange.response.statusCode, 302);
    EXPECT_EQ(exchange.body, "moved along");
    EXPECT_EQ(exchange.response.header("location"), server.url("/target"));
    EXPECT_EQ(exchange.response.url, server.url("/old"));
    // One request in total shows that the target was not fetched in the background either.
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(server.requests()[0].path, "/old");
}

TEST(CurlChatHTTP, ReturnsErrorStatusesInsteadOfThrowing)
{
    LoopbackHTTPServer server;
    server.answer("/busy", {503, {}, R"({"message":"later"})", {}, false});

    // Nothing is scripted for this path, so the 404 comes from the loopback server itself.
    EXPECT_EQ(CurlChatHTTP().send(get(server.url("/missing"))).response.statusCode, 404);
    const HTTPExchange busy = CurlChatHTTP().send(get(server.url("/busy")));
    EXPECT_EQ(busy.response.statusCode, 503);
    EXPECT_EQ(busy.body, R"({"message":"later"})");
}

TEST(CurlChatHTTP, SendsMethodHeadersAndBodyAsGivenAndLowersResponseHeaderNames)
{
    LoopbackHTTPServer server;
    server.answer("/messages", {201, {{"X-RateLimit-Remaining", "7"}, {"Content-Type", "application/json"}}, "{}", {}, false});
    // The answer is registered under the bare path, yet the query must still arrive in the
    // request's target.
    HTTPRequest request = get(server.url("/messages?part=snippet"));
    request.method = "POST";
    request.headers = {{"Authorization", "Bearer abc/+="}, {"Client-Id", "client"}, {"Content-Type", "application/json"}};
    // The accented letter takes two bytes in UTF-8, so a body length counted in characters would
    // cut the JSON short.
    request.body = R"({"message":"héllo"})";

    const HTTPExchange exchange = CurlChatHTTP().send(request);

    EXPECT_EQ(exchange.response.statusCode, 201);
    EXPECT_EQ(exchange.response.header("x-ratelimit-remaining"), "7");
    for (const auto& header : exchange.response.headers)
        EXPECT_EQ(header.first, lowercased(header.first));
    const auto received = server.requests();
    ASSERT_EQ(received.size(), 1U);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].target, "/messages?part=snippet");
    EXPECT_EQ(received[0].body, request.body);
    EXPECT_EQ(received[0].header("authorization"), "Bearer abc/+=");
    EXPECT_EQ(received[0].header("client-id"), "client");
    EXPECT_EQ(received[0].header("content-type"), "application/json");
}

TEST(CurlChatHTTP, SendsOtherMethodsWithoutAddingAContentType)
{
    LoopbackHTTPServer server;
    server.answer("/bans", {204, {}, {}, {}, false});
    // POST matters most here: libcurl by default labels posted data as a form, and the caller
    // asked for no content type.
    for (const std::string method : {"DELETE", "PATCH", "POST"}) {
        SCOPED_TRACE(method);
        HTTPRequest request = get(server.url("/bans"));
        request.method = method;
        EXPECT_EQ(CurlChatHTTP().send(request).response.statusCode, 204);
        // The three methods share one server, so the latest request is the one just sent.
        const auto received = server.requests().back();
        EXPECT_EQ(received.method, method);
        EXPECT_EQ(received.header("content-type"), std::nullopt);
        EXPECT_EQ(received.body, "");
    }
}

TEST(CurlChatHTTP, ThrowsATransportErrorWhenNoAnswerArrives)
{
    LoopbackHTTPServer server;
    server.answer("/slow", {200, {}, "late", std::chrono::seconds(3), false});
    server.answer("/dropped", {200, {}, {}, {}, true});
    HTTPRequest slow = get(server.url("/slow"));
    // Well under the server's three-second delay; with the usual five seconds the late answer
    // would arrive and nothing would throw.
    slow.timeout = std::chrono::milliseconds(200);

    // Four separate causes end in the same error type: a refused connection, a timeout, a
    // connection dropped without an answer, and a scheme other than HTTP.
    EXPECT_THROW((void)CurlChatHTTP().send(get("http://127.0.0.1:" + std::to_string(closedPort()) + "/")), HTTPTransportError);
    EXPECT_THROW((void)CurlChatHTTP().send(slow), HTTPTransportError);
    EXPECT_THROW((void)CurlChatHTTP().send(get(server.url("/dropped"))), HTTPTransportError);
    EXPECT_THROW((void)CurlChatHTTP().send(get("ftp://127.0.0.1/")), HTTPTransportError);
}

// `size` zero bytes as gzip, made by the gzip program.
std::string gzippedZeros(std::size_t size)
{
    ProcessOptions options;
    options.program = "/usr/bin/gzip";
    options.arguments = {"-c", "-9"};
    options.pipeInput = true;
    auto gzip = ChildProcess::launch(options);
    const std::string block(1 << 20, '\0');
    // Feeds the input in blocks of 1 MiB and cuts the last one to what is left, so sizes that are
    // no multiple of a block come out exact too.
    for (std::size_t written = 0; written < size; written += block.size())
        EXPECT_TRUE(gzip->writeInput(std::string_view(block).substr(0, std::min(block.size(), size - written))));
    // gzip finishes only when it sees the end of its input, so closing must come before waiting or
    // the wait would never return.
    gzip->closeInput();
    EXPECT_EQ(gzip->wait(), (ProcessExit {0, false}));
    return gzip->standardOutput();
}

TEST(CurlChatHTTP, DecodesCompressedAnswersButRefusesOnesThatInflateBeyondAnyChatPage)
{
    LoopbackHTTPServer server;
    const std::string page = gzippedZeros(std::size_t(1) << 20);
    const std::string bomb = gzippedZeros(std::size_t(64) << 20);
    // The large answer travels as less than 100 KiB but unpacks to 64 MiB, so its true size shows
    // only while decoding. The 1 MiB page proves that ordinary compressed answers still get
    // through.
    ASSERT_LT(bomb.size(), std::size_t(100) << 10);
    server.answer("/page", {200, {{"Content-Encoding", "gzip"}}, page, {}, false});
    server.answer("/bomb", {200, {{"Content-Encoding", "gzip"}}, bomb, {}, false});

    EXPECT_EQ(CurlChatHTTP().send(get(server.url("/page"))).body, std::string(std::size_t(1) << 20, '\0'));
    EXPECT_THAT([&] { (void)CurlChatHTTP().send(get(server.url("/bomb"))); },
        ThrowsError<HTTPTransportError>("The server's answer is too large."));
}

TEST(CurlChatHTTP, RefusesRequestsThatWouldSmuggleInHeaders)
{
    LoopbackHTTPServer server;
    HTTPRequest brokenValue = get(server.url("/"));
    // A line break inside a value would end the header and turn the rest into a header of its own.
    brokenValue.headers = {{"Authorization", "Bearer token\r\nX-Injected: yes"}};
    HTTPRequest brokenName = get(server.url("/"));
    // HTTP does not allow a space in a header name.
    brokenName.headers = {{"Bad Name", "value"}};
    HTTPRequest brokenMethod = get(server.url("/"));
    // Put on the wire as it stands, this would finish one request and begin a second.
    brokenMethod.method = "GET / HTTP/1.1\r\nX-Injected: yes\r\n\r\nGET";
    for (const HTTPRequest& request : {brokenValue, brokenName, brokenMethod}) {
        EXPECT_THAT([&] { (void)CurlChatHTTP().send(request); },
            ostrel::testing::ThrowsError<HTTPTransportError>("The request has a method, address or header that cannot be sent."));
    }
    // The refusal has to come before sending: not one of the three requests reached the server.
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace ostrel
