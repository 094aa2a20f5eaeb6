/*
 * Sends real requests to an HTTP server on the loopback address and checks both what arrives there
 * and what the caller gets back. An answer comes back as a ShareResponse whatever its status,
 * while a refused address, an unreadable file, a passed time limit, an oversized body or a quit
 * surfaces as a ShareError. Answers are registered per path before the send, and the recorded
 * requests are read after it. The quit case starts this same binary again with a filter and an
 * environment variable.
 */
#include "Share/CurlShareTransport.hpp"

#include "Share/ShareError.hpp"
#include "Support/ChildProcess.hpp"

#include "ErrorMatchers.hpp"
#include "LoopbackHTTPServer.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace ostrel {
namespace {

using testing::LoopbackHTTPAnswer;
using testing::LoopbackHTTPRequest;
using testing::LoopbackHTTPServer;
using testing::ThrowsError;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Headers, body and file keep their defaults; a test that needs them sets them on the returned
// object.
ShareRequest request(std::string method, std::string url)
{
    ShareRequest made;
    made.method = std::move(method);
    made.url = std::move(url);
    return made;
}

TEST(CurlShareTransport, ReturnsEveryStatusWithItsBodyAndFollowsNoRedirect)
{
    LoopbackHTTPServer server;
    server.answer("/boom", {.status = 500, .body = "broken"});
    server.answer("/empty", {.status = 204});
    // The redirect points at a path that would answer 500 "broken", so getting 302 with
    // "elsewhere" shows that the Location was not fetched.
    server.answer("/moved", {.status = 302, .headers = {{"Location", "/boom"}}, .body = "elsewhere"});
    CurlShareTransport transport;

    EXPECT_EQ(transport.send(request("GET", server.url("/missing"))).status, 404);
    EXPECT_EQ(transport.send(request("GET", server.url("/boom"))), (ShareResponse {500, "broken"}));
    EXPECT_EQ(transport.send(request("DELETE", server.url("/empty"))), (ShareResponse {204, ""}));
    EXPECT_EQ(transport.send(request("GET", server.url("/moved"))), (ShareResponse {302, "elsewhere"}));
    // Four sends leave four requests; a followed redirect would have added a fifth.
    EXPECT_EQ(server.requests().size(), 4U);
}

TEST(CurlShareTransport, StreamsAFileBodyWithOnlyTheHeadersItWasGiven)
{
    LoopbackHTTPServer server;
    server.answer("/put/key", {.status = 200});
    const auto movie = testing::TestHome::path() / "take.mp4";
    // 300,000 bytes exceed curl's default upload buffer of 64 KiB, so with that default the file
    // has to go out in several pieces.
    const std::string bytes(300000, 'x');
    testing::writeText(movie, bytes);
    auto put = request("PUT", server.url("/put/key"));
    put.headers = {{"Content-Type", "video/mp4"}, {"Content-Length", std::to_string(bytes.size())}};
    // With both body and file set, the file wins: the received body is compared with the file's
    // bytes below.
    put.body = "ignored when a file is given";
    put.file = movie;

    EXPECT_EQ(CurlShareTransport().send(put).status, 200);

    const auto received = server.requests().at(0);
    EXPECT_EQ(received.method, "PUT");
    EXPECT_EQ(received.body, bytes);
    std::vector<std::string> names;
    for (const auto& header : received.headers)
        names.push_back(header.first);
    // The match is exact, so a header added by curl itself, such as Accept or Transfer-Encoding,
    // would fail here. Host is the one name the caller did not supply.
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("Host", "Content-Type", "Content-Length"));
    EXPECT_EQ(received.header("Content-Length"), std::to_string(bytes.size()));
}

TEST(CurlShareTransport, SendsAJSONBodyWithoutAddingAcceptOrExpect)
{
    LoopbackHTTPServer server;
    server.answer("/api/share", {.status = 200, .body = "{}"});
    auto post = request("POST", server.url("/api/share"));
    post.headers = {{"Content-Type", "application/json"}, {"Cookie", "better-auth.session_token=abc"}};
    post.body = R"({"videoId":"v"})";

    EXPECT_EQ(CurlShareTransport().send(post).body, "{}");

    const auto received = server.requests().at(0);
    EXPECT_EQ(received.body, R"({"videoId":"v"})");
    EXPECT_EQ(received.header("Cookie"), "better-auth.session_token=abc");
    EXPECT_EQ(received.header("Accept"), std::nullopt);
    EXPECT_EQ(received.header("Expect"), std::nullopt);
}

TEST(CurlShareTransport, RefusesAddressesASecretMayNotTravelToWithoutSendingAnything)
{
    CurlShareTransport transport;
    EXPECT_THAT([&] { (void)transport.send(request("GET", "no url at all")); }, ThrowsError<ShareError>("transport: bad url"));
    // The http URL is refused for its host, since the loopback server in the other tests is
    // reached over plain http. The ftp and gopher URLs do name the loopback address and are
    // refused for their scheme.
    for (const char* url : {"http://example.test/api", "file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
        SCOPED_TRACE(url);
        EXPECT_THAT([&] { (void)transport.send(request("PUT", url)); },
            ThrowsError<ShareError>("transport: only https addresses are allowed"));
    }
}

TEST(CurlShareTransport, ReportsAMissingUploadFileAndARefusedConnectionAsTransportErrors)
{
    LoopbackHTTPServer server;
    auto put = request("PUT", server.url("/put/key"));
    // This file is not created, so opening it fails. The expected message names the file without
    // its directory, and the prefix match leaves the text after the name open.
    put.file = testing::TestHome::path() / "gone.mp4";
    EXPECT_THAT([&] { (void)CurlShareTransport().send(put); },
        ::testing::Throws<ShareError>(::testing::Property(&ShareError::message, StartsWith("transport: could not read gone.mp4"))));

    // The URL is built while the server still runs, because it contains the server's port. After
    // stop() nothing listens there and the connection fails.
    const std::string closed = server.url("/");
    server.stop();
    EXPECT_THAT([&] { (void)CurlShareTransport().send(request("GET", closed)); },
        ::testing::Throws<ShareError>(::testing::Property(&ShareError::message, StartsWith("transport: "))));
}

TEST(CurlShareTransport, GivesUpOnAServerThatStaysSilentForTheIdleLimit)
{
    LoopbackHTTPServer server;
    // The answer would come after five seconds and the idle limit is one. The bound of four
    // seconds below lies between the two, so it holds only if the transport gave up before the
    // server spoke.
    server.answer("/slow", {.status = 200, .body = "late", .delay = std::chrono::seconds(5)});
    CurlShareTransport transport({.idleLimit = std::chrono::seconds(1)});
    const auto started = std::chrono::steady_clock::now();

    EXPECT_THAT([&] { (void)transport.send(request("GET", server.url("/slow"))); },
        ::testing::Throws<ShareError>(::testing::Property(&ShareError::message, HasSubstr("too slow"))));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

// The most this process has held in memory at once (VmHWM), in bytes.
std::size_t peakMemory()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel gives this figure in kB after a label of six characters. stoul skips the
        // blanks and stops at the unit, so "VmHWM:  5120 kB" becomes 5120 * 1024 = 5242880.
        if (line.starts_with("VmHWM:"))
            return std::stoul(line.substr(6)) * 1024;
    }
    // Reached when the file cannot be opened or has no such line; two readings of 0 then differ by
    // 0.
    return 0;
}

TEST(CurlShareTransport, StopsReadingAHugeAnswerAtTheCap)
{
    LoopbackHTTPServer server(std::chrono::seconds(60));
    server.answer("/api/upload", {.status = 200, .generatedLength = std::uint64_t {1} << 30});
    // The high-water mark does not fall when memory is freed, so it has to be read before the
    // exchange for the difference to show what the exchange added.
    const std::size_t before = peakMemory();
    const auto started = std::chrono::steady_clock::now();

    EXPECT_THAT([&] { (void)CurlShareTransport().send(request("POST", server.url("/api/upload"))); },
        ThrowsError<ShareError>("The share service's answer was larger than 4 MiB, so the studio did not read it."));
    // 64 MiB lies far above the 4 MiB cap, leaving room for other allocations, and far below the 1
    // GiB the server offers.
    EXPECT_LT(peakMemory() - before, std::size_t {64} << 20) << "the answer was kept whole";
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(CurlShareTransport, EndsAnExchangeThatCrawlsOrOutlastsItsTotalLimit)
{
    LoopbackHTTPServer server(std::chrono::seconds(60));
    // Two bytes a second: never silent, never anywhere.
    server.answer("/drip", {.status = 200, .generatedLength = 4096, .dripBytes = 2,
        .dripEvery = std::chrono::seconds(1)});
    // Fast enough for the stall limit, too long for the whole exchange.
    server.answer("/long", {.status = 200, .generatedLength = 1 << 20, .dripBytes = 8192,
        .dripEvery = std::chrono::milliseconds(500)});
    // Left alone, /drip would need 4096 / 2 = 2048 seconds and /long 128 chunks of 8192 bytes at
    // two a second, about 64 seconds. Each case shortens one limit and leaves the other at its
    // default, which for a request without a body is 600 seconds in total.
    const struct {
        const char* path;
        CurlShareTransport::Options options;
    } cases[] = {
        {"/drip", {.idleLimit = std::chrono::seconds(2)}},
        {"/long", {.totalLimit = std::chrono::seconds(2)}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.path);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_THAT([&] { (void)CurlShareTransport(entry.options).send(request("GET", server.url(entry.path))); },
            ::testing::Throws<ShareError>(::testing::Property(&ShareError::message, StartsWith("transport: "))));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
    }
}

TEST(CurlShareTransport, GivesABodyTimeInProportionToItsSize)
{
    const CurlShareTransport transport;
    EXPECT_EQ(transport.totalLimit(0), std::chrono::seconds(600));
    // 2 GiB is 2147483648 bytes, and 65536 extra seconds for it means one second per 32768 bytes
    // on top of the base of 600. The shift is done in 64 bits because the result does not fit a
    // 32-bit int.
    EXPECT_EQ(transport.totalLimit(std::uint64_t {2} << 30), std::chrono::seconds(600 + 65536));
}

TEST(CurlShareTransport, VerifiesTLSAgainstTheTrustedCertificate)
{
    const auto certificate = fakes::LoopbackWebSocketServer::selfSigned("127.0.0.1");
    LoopbackHTTPServer server(std::chrono::seconds(30), certificate);
    server.answer("/api/auth/get-session", {.status = 200, .body = R"({"session":null})"});

    // The server's self-signed certificate is handed to this transport as its authority. The
    // second transport asks for the same URL without it, so verification fails and surfaces as a
    // transport error, not as a status.
    CurlShareTransport trusting({.certificateAuthorities = certificate.certificatePEM});
    EXPECT_EQ(trusting.send(request("GET", server.url("/api/auth/get-session"))).status, 200);
    EXPECT_THAT([&] { (void)CurlShareTransport().send(request("GET", server.url("/api/auth/get-session"))); },
        ::testing::Throws<ShareError>(::testing::Property(&ShareError::message, StartsWith("transport: "))));
}

// Run as a process of its own by the test below, since a quit stops every transport of the
// process for good: an upload that the server leaves silent, and the quit arriving meanwhile.
TEST(CurlShareTransportQuit, DISABLED_EndsTheExchangeInProgressAndRefusesTheNext)
{
    // The DISABLED_ prefix keeps this out of a normal run. The variable also covers a run that
    // includes disabled tests, where stopAll would make later sends in the same process fail.
    if (!std::getenv("OSTREL_SHARE_QUIT_CHILD"))
        GTEST_SKIP() << "only as a process of its own";
    LoopbackHTTPServer server(std::chrono::seconds(60));
    std::atomic<bool> asked {false};
    // The handler just notes that the request has arrived; returning nullopt leaves the reply to
    // the delayed answer registered below.
    server.handle([&asked](const LoopbackHTTPRequest&) -> std::optional<LoopbackHTTPAnswer> {
        asked = true;
        return std::nullopt;
    });
    server.answer("/api/upload", {.status = 200, .body = "late", .delay = std::chrono::seconds(30)});
    // Waiting for the request makes the stop meet an exchange in progress. If the stop came first,
    // the send would fail with the same message, but no request would reach the server and the
    // count at the end would be wrong.
    std::thread quit([&asked] {
        EXPECT_TRUE(testing::until([&asked] { return asked.load(); }, std::chrono::seconds(10)));
        CurlShareTransport::stopAll();
    });
    const auto started = std::chrono::steady_clock::now();

    EXPECT_THAT([&] { (void)CurlShareTransport().send(request("POST", server.url("/api/upload"))); },
        ThrowsError<ShareError>(std::string(CurlShareTransport::stoppedMessage)));
    // The thread must be joined before it is destroyed, or std::terminate ends the process.
    quit.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // This is a new transport object, so its refusal shows that the stop applies to the process
    // and not to one instance.
    EXPECT_THAT([&] { (void)CurlShareTransport().send(request("GET", server.url("/api/upload"))); },
        ThrowsError<ShareError>(std::string(CurlShareTransport::stoppedMessage)));
    EXPECT_EQ(server.requests().size(), 1U);
}

TEST(CurlShareTransport, AQuitEndsTheExchangeInProgressAndRefusesTheNext)
{
    // On Linux /proc/self/exe is the running executable, so the child is this test binary,
    // narrowed to the single disabled test.
    const auto child = ChildProcess::launch({.program = "/proc/self/exe",
        .arguments = {"--gtest_filter=CurlShareTransportQuit.DISABLED_EndsTheExchangeInProgressAndRefusesTheNext",
            "--gtest_also_run_disabled_tests"},
        .environment = {{"OSTREL_SHARE_QUIT_CHILD", "1"}}});
    EXPECT_EQ(child->wait(), (ProcessExit {0, false})) << child->standardOutput();
    // The exit code alone would not do: a skipped test also exits with 0, but is then counted as
    // "0 tests" on the PASSED line.
    EXPECT_THAT(child->standardOutput(), HasSubstr("[  PASSED  ] 1 test."));
}

} // namespace
} // namespace ostrel
