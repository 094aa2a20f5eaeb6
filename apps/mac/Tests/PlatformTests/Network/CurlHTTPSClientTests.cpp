// The studio's HTTPS client against a loopback server: the limits every caller leans on (body cap,
// redirects only when asked, stall and total limits, cancel), what goes on the wire, and a download
// streamed into a file that a failure leaves nothing of.
#include "Platform/Network/CurlHTTPSClient.hpp"

#include "Platform/Network/HTTPSBodySink.hpp"
#include "Platform/Network/HTTPSDownloadFile.hpp"
#include "Platform/Network/HTTPSUploadFile.hpp"

#include "LoopbackHTTPServer.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace ostrel {
namespace {

using testing::LoopbackHTTPAnswer;
using testing::LoopbackHTTPRequest;
using testing::LoopbackHTTPServer;
using ::testing::UnorderedElementsAre;

// Base request that the tests adjust. Both schemes are allowed because most of them talk to a
// plain loopback server, and the 20 s total limit ends an exchange that nothing else stops.
HTTPSRequest get(std::string url)
{
    HTTPSRequest request;
    request.url = std::move(url);
    request.protocols = "http,https";
    request.totalLimit = std::chrono::seconds(20);
    return request;
}

TEST(CurlHTTPSClient, HoldsEachExchangeToTheLimitsItWasGiven)
{
    LoopbackHTTPServer server(std::chrono::seconds(60));
    std::atomic<bool> stop {false};
    // The flag turns true only once the request has reached the server, so the cancel meets an
    // exchange already under way. Returning nothing leaves the reply to the answers registered
    // below. The flag is atomic because the handler sets it while the client polls it.
    server.handle([&stop](const LoopbackHTTPRequest& request) -> std::optional<LoopbackHTTPAnswer> {
        if (request.path == "/cancelled")
            stop = true;
        return std::nullopt;
    });
    // 1 GiB against a cap of 64 KiB, so the exchange cannot finish before the cap is met.
    server.answer("/huge", {.generatedLength = std::uint64_t {1} << 30});
    server.answer("/moved", {.status = 302, .headers = {{"Location", "/target"}}, .body = "elsewhere"});
    server.answer("/target", {.body = "arrived"});
    // At 2 bytes a second the 4096 bytes would need over half an hour, and the rate stays far
    // below the 1024 of the stall limit.
    server.answer("/drip", {.generatedLength = 4096, .dripBytes = 2, .dripEvery = std::chrono::seconds(1)});
    // 8192 bytes every half second is 16 KiB a second, so 1 MiB would take about 64 s. The answer
    // never goes quiet, which leaves the 2 s total limit to end it.
    server.answer("/long", {.generatedLength = 1 << 20, .dripBytes = 8192, .dripEvery = std::chrono::milliseconds(500)});
    // The delay is far longer than the 6 s each case may take, so only the cancel can end this one
    // in time.
    server.answer("/cancelled", {.body = "late", .delay = std::chrono::seconds(20)});

    struct Case {
        const char* label;
        std::string path;
        std::function<void(HTTPSRequest&)> shape;
        HTTPSOutcome outcome;
        long status;
        std::string body;
    };
    // Exchanges broken off in the body still report 200, since the head had arrived by then. The
    // cancelled one reports 0 because the server was still holding its whole answer back.
    const Case cases[] = {
        {"a body past the cap ends at the cap", "/huge", [](HTTPSRequest& r) { r.bodyLimit = 64 * 1024; },
            HTTPSOutcome::tooLarge, 200, ""},
        {"a redirect not asked for is the answer", "/moved", [](HTTPSRequest&) {}, HTTPSOutcome::finished, 302, "elsewhere"},
        {"a redirect asked for is followed", "/moved", [](HTTPSRequest& r) { r.redirects = 1; },
            HTTPSOutcome::finished, 200, "arrived"},
        {"a crawl ends at the stall limit", "/drip",
            [](HTTPSRequest& r) { r.stallLimit = HTTPSStallLimit {1024, std::chrono::seconds(2)}; },
            HTTPSOutcome::failed, 200, ""},
        {"a steady answer ends at the total limit", "/long", [](HTTPSRequest& r) { r.totalLimit = std::chrono::seconds(2); },
            HTTPSOutcome::failed, 200, ""},
        {"a cancel ends a silent exchange", "/cancelled", [&stop](HTTPSRequest& r) { r.cancelled = [&stop] { return stop.load(); }; },
            HTTPSOutcome::cancelled, 0, ""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.label);
        HTTPSRequest request = get(server.url(item.path));
        item.shape(request);
        const auto started = std::chrono::steady_clock::now();
        const HTTPSResponse answer = CurlHTTPSClient().send(request);
        // The longest limit under test is 2 s, so 6 s leaves room for a slow machine yet stays
        // well under the 20 s of the base request and of the delayed answer.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
        EXPECT_EQ(answer.outcome, item.outcome) << answer.failure;
        EXPECT_EQ(answer.status, item.status);
        // The failure text is filled exactly when the outcome is anything but finished.
        EXPECT_EQ(answer.failure.empty(), item.outcome == HTTPSOutcome::finished);
        if (item.outcome == HTTPSOutcome::finished) {
            EXPECT_EQ(answer.body, item.body);
        }
        // Holds for the uncapped cases too: in 2 s "/long" delivers about five pieces of 8192
        // bytes, some 40 KiB.
        EXPECT_LE(answer.body.size(), std::size_t {64} * 1024);
    }
    // A redirect that is not followed is still reported, resolved from the relative "/target" to a
    // full URL, while the answer's own URL stays the one asked for.
    const HTTPSResponse moved = CurlHTTPSClient().send(get(server.url("/moved")));
    EXPECT_EQ(moved.redirect, server.url("/target"));
    EXPECT_EQ(moved.url, server.url("/moved"));
}

TEST(CurlHTTPSClient, SpeaksOnlyTheSchemesAndAuthoritiesItWasGiven)
{
    // The certificate is self-signed, so a client accepts it only when handed this very PEM as its
    // authority.
    const auto certificate = fakes::LoopbackWebSocketServer::selfSigned("127.0.0.1");
    LoopbackHTTPServer secure(std::chrono::seconds(30), certificate);
    LoopbackHTTPServer plain;
    secure.answer("/ok", {.body = "over tls"});
    secure.answer("/downgraded", {.status = 302, .headers = {{"Location", plain.url("/ok")}}});
    plain.answer("/ok", {.body = "in the clear"});

    HTTPSRequest trusted = get(secure.url("/ok"));
    // Narrows the base request's "http,https". The copies made from this request below inherit the
    // restriction.
    trusted.protocols = "https";
    trusted.authorityPEM = certificate.certificatePEM;
    const HTTPSResponse verified = CurlHTTPSClient().send(trusted);
    EXPECT_EQ(verified.outcome, HTTPSOutcome::finished) << verified.failure;
    EXPECT_EQ(verified.body, "over tls");

    // Differs from the request that just succeeded only in its missing authority, so a refusal can
    // come from nothing but the certificate check.
    HTTPSRequest untrusted = trusted;
    untrusted.authorityPEM.reset();
    // The certificate is accepted and redirects are allowed, which leaves the scheme list as the
    // one thing that can stop the step to plain http.
    HTTPSRequest downgraded = trusted;
    downgraded.url = secure.url("/downgraded");
    downgraded.redirects = 5;
    HTTPSRequest plainWhereHTTPSOnly = get(plain.url("/ok"));
    plainWhereHTTPSOnly.protocols = "https";
    for (const HTTPSRequest& request : {untrusted, downgraded, plainWhereHTTPSOnly}) {
        SCOPED_TRACE(request.url);
        const HTTPSResponse refused = CurlHTTPSClient().send(request);
        EXPECT_EQ(refused.outcome, HTTPSOutcome::failed);
        EXPECT_FALSE(refused.failure.empty());
    }
    // A failed outcome alone could also follow a request that was sent. The empty list shows that
    // neither the redirect nor the direct request got as far as the plain server.
    EXPECT_TRUE(plain.requests().empty());
}

TEST(CurlHTTPSClient, SendsMethodsBodiesAndHeadersAsGiven)
{
    LoopbackHTTPServer server;
    // The mixed-case name and padded value show what the client does to received headers: they
    // come back as "x-left" and "7".
    server.answer("/thing", {.status = 201, .headers = {{"X-Left", " 7 "}}, .body = "{}"});
    const auto movie = testing::TestHome::path() / "take.mp4";
    testing::writeText(movie, std::string(200000, 'm'));
    // The request keeps only a pointer to this object, so it has to outlive the send.
    HTTPSUploadFile upload(movie);

    HTTPSRequest post = get(server.url("/thing"));
    post.method = "POST";
    post.body = R"({"a":1})";
    // libcurl drops a custom header with nothing after its colon unless it is written in a special
    // form, so the empty one needs its own check.
    post.headers = {{"Cookie", "session=abc"}, {"X-Empty", ""}};
    post.acceptAnything = false;
    HTTPSRequest put = get(server.url("/thing"));
    put.method = "PUT";
    put.bodyFile = &upload;
    HTTPSRequest remove = get(server.url("/thing"));
    remove.method = "DELETE";
    HTTPSRequest head = get(server.url("/thing"));
    head.method = "HEAD";

    // The sends run one after another, so the server's list has the same order: POST, PUT, DELETE,
    // HEAD.
    const HTTPSResponse answer = CurlHTTPSClient().send(post);
    EXPECT_EQ(answer.status, 201);
    EXPECT_EQ(answer.body, "{}");
    EXPECT_THAT(answer.headers, ::testing::Contains(std::pair<std::string, std::string>("x-left", "7")));
    EXPECT_EQ(CurlHTTPSClient().send(put).status, 201);
    EXPECT_EQ(CurlHTTPSClient().send(remove).status, 201);
    const HTTPSResponse headAnswer = CurlHTTPSClient().send(head);
    EXPECT_EQ(headAnswer.status, 201);
    EXPECT_EQ(headAnswer.body, "");

    const auto received = server.requests();
    ASSERT_EQ(received.size(), 4U);
    std::vector<std::string> names;
    for (const auto& header : received[0].headers)
        names.push_back(header.first);
    // The match is exact, so any header the client adds by itself fails it, such as the Accept
    // turned off above or a Content-Type.
    EXPECT_THAT(names, UnorderedElementsAre("Host", "Cookie", "X-Empty", "Content-Length"));
    EXPECT_EQ(received[0].body, R"({"a":1})");
    EXPECT_EQ(received[0].header("X-Empty"), "");
    EXPECT_EQ(received[1].method, "PUT");
    EXPECT_EQ(received[1].body, std::string(200000, 'm'));
    // With an Expect header the upload could be held back until the server sends an interim
    // answer.
    EXPECT_EQ(received[1].header("Expect"), std::nullopt);
    EXPECT_EQ(received[2].method, "DELETE");
    EXPECT_EQ(received[2].header("Content-Length"), std::nullopt);
    EXPECT_EQ(received[3].method, "HEAD");
    EXPECT_EQ(received[3].header("Accept"), "*/*");
}

// A sink that keeps the body in a new file, as a download does.
struct FileSink final : HTTPSBodySink {
    // Held by reference, so the file must be declared before the sink and outlive it.
    HTTPSDownloadFile& file;
    std::vector<std::string> lines;
    std::optional<Head> head;

    explicit FileSink(HTTPSDownloadFile& target) : file(target) {}
    bool headerLine(std::string_view line) override
    {
        lines.emplace_back(line);
        return true;
    }
    // Refuses every status but 200, which makes the client report a 404 as failed before its body
    // reaches the file.
    bool begin(const Head& answer) override
    {
        head = answer;
        return answer.status == 200;
    }
    bool write(std::string_view bytes) override
    {
        file.write(bytes);
        return true;
    }
};

TEST(CurlHTTPSClient, StreamsADownloadIntoANewFileThatAFailureLeavesNothingOf)
{
    LoopbackHTTPServer server;
    server.answer("/whole", {.body = std::string(100000, 'w')});
    // The break comes after 400 of 1000 bytes, when part of the body may already have been
    // written.
    server.answer("/cut", {.body = std::string(1000, 'c'), .cutBodyAfter = 400});
    server.answer("/missing", {.status = 404, .body = "not here"});
    const auto target = testing::TestHome::path() / "archive.bin";

    for (const char* path : {"/cut", "/missing"}) {
        SCOPED_TRACE(path);
        {
            // The inner scope destroys the file object, never finished, before the check that
            // nothing is left at the target.
            HTTPSDownloadFile file(target, "archive");
            FileSink sink(file);
            EXPECT_EQ(CurlHTTPSClient().send(get(server.url(path)), sink).outcome, HTTPSOutcome::failed);
        }
        EXPECT_FALSE(std::filesystem::exists(target));
    }

    {
        HTTPSDownloadFile file(target, "archive");
        FileSink sink(file);
        const HTTPSResponse answer = CurlHTTPSClient().send(get(server.url("/whole")), sink);
        EXPECT_EQ(answer.outcome, HTTPSOutcome::finished);
        // The body went to the sink, so the response carries none.
        EXPECT_EQ(answer.body, "");
        ASSERT_TRUE(sink.head);
        EXPECT_EQ(sink.head->length, 100000U);
        EXPECT_TRUE(sink.lines.front().starts_with("HTTP/1.1 200"));
        // Header lines arrive with their line endings, and the blank line that closes the head is
        // passed on too.
        EXPECT_EQ(sink.lines.back(), "\r\n");
        // This call is what keeps the file; the failing runs above never reach it.
        file.finish();
    }
    EXPECT_EQ(testing::readText(target), std::string(100000, 'w'));
    // The target now exists, so opening it again must throw, with the label "archive" in the
    // message, and must leave the earlier download untouched.
    EXPECT_THAT([&] { HTTPSDownloadFile again(target, "archive"); },
        ::testing::Throws<std::filesystem::filesystem_error>(::testing::ResultOf(
            "what()", [](const std::filesystem::filesystem_error& error) { return std::string(error.what()); },
            ::testing::HasSubstr("cannot create the archive"))));
    EXPECT_EQ(testing::readText(target), std::string(100000, 'w'));
}

} // namespace
} // namespace ostrel
