/*
 * Runs the curl feed transport and the curl archive download against real loopback servers, one
 * https with a self-signed certificate and one plain http. A SecureServer supplies both the
 * addresses and the trust handed to the class under test, while a Progress records what a download
 * reports. Refusals are checked by their exact sentence where one is pinned, and by the plain
 * server having seen no request where a redirect leads away from https. Downloads go below the
 * test home, so a file left behind by a refusal can be seen on disk.
 */
#include "Update/CurlUpdateDownload.hpp"
#include "Update/CurlUpdateTransport.hpp"

#include "ErrorMatchers.hpp"
#include "LoopbackHTTPServer.hpp"
#include "TestHome.hpp"
#include "Update/UpdateBlake2b.hpp"
#include "Update/UpdateChannel.hpp"
#include "Update/UpdateDesk.hpp"
#include "Update/UpdateError.hpp"
#include "UpdateFixtures.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::LoopbackHTTPAnswer;
using testing::LoopbackHTTPServer;
using testing::ThrowsError;

// A loopback https server with a certificate made for this test, and the trust that accepts it.
struct SecureServer {
    // Declared before the server, because members are initialised in this order and the server is
    // built from the certificate.
    LoopbackHTTPServer::Certificate certificate = fakes::LoopbackWebSocketServer::selfSigned("127.0.0.1");
    LoopbackHTTPServer server {std::chrono::seconds(30), certificate};
    UpdateTrust trust;

    // Trust takes a file path and not PEM text, so the certificate is first written below the test
    // home.
    SecureServer()
    {
        const auto authority = testing::TestHome::path() / "authority.pem";
        testing::writeText(authority, certificate.certificatePEM);
        trust.authorities = authority;
    }
};

// Records the arguments of each progress call in order. The callback captures this object by
// pointer, so the object must stay in place until the download returns.
struct Progress {
    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> calls;
    CurlUpdateDownload::Progress callback()
    {
        return [this](std::uint64_t received, std::optional<std::uint64_t> expected) {
            calls.emplace_back(received, expected);
        };
    }
};

std::filesystem::path target()
{
    return testing::TestHome::path() / "update.tar.gz";
}

TEST(CurlUpdateTransport, CheckSkipsA404AndAnUnreachableFeedForTheThird)
{
    SecureServer https;
    https.server.answer("/one/latest.json", {.status = 404, .body = "gone"});
    https.server.answer("/three/latest.json", {.body = testing::feedJSON("0.2.33", "https://x/a.tar.gz", "sig", "AB")});
    // Nothing listens on port 1 of the loopback address.
    const std::vector<std::string> feeds = {https.server.url("/one/latest.json"), "https://127.0.0.1:1/latest.json",
        https.server.url("/three/latest.json")};

    // The same transport serves the check and the direct fetches below, which show the errors that
    // the check passed over.
    CurlUpdateTransport transport(https.trust);
    const UpdateReport report = UpdateDesk::check("0.2.32", feeds, UpdateChannel::platformKey(), transport, UpdateDesk::unixMillis);

    EXPECT_EQ(report.status, "available");
    // The report names the feed that answered, and the failures of the two before it leave its
    // error empty.
    EXPECT_EQ(report.feedURL, feeds[2]);
    EXPECT_EQ(report.error, "");
    EXPECT_EQ(report.latest, "0.2.33");
    // The feed wrote the digest as AB; the report carries it in lower case.
    EXPECT_EQ(report.sha256, "ab");
    EXPECT_THAT([&] { (void)transport.fetch(feeds[0]); }, ThrowsError<UpdateError>(feeds[0] + ": http 404"));
    try {
        (void)transport.fetch(feeds[1]);
        ADD_FAILURE() << "an unreachable feed answered";
    } catch (const UpdateError& error) {
        // Only the address prefix is pinned, since the rest describes how the connection failed.
        EXPECT_TRUE(std::string(error.what()).starts_with(feeds[1] + ": ")) << error.what();
    }
}

TEST(CurlUpdateTransport, FetchesOnlyOverVerifiedHTTPS)
{
    SecureServer https;
    LoopbackHTTPServer plain;
    plain.answer("/latest.json", {.body = R"({"version":"9.9"})"});
    https.server.answer("/latest.json", {.body = R"({"version":"9.9"})"});
    https.server.answer("/moved", {.status = 302, .headers = {{"Location", https.server.url("/latest.json")}}});
    https.server.answer("/downgraded", {.status = 302, .headers = {{"Location", plain.url("/latest.json")}}});
    // One byte over the limit, the smallest body that has to be refused.
    https.server.answer("/large", {.body = std::string(CurlUpdateTransport::documentLimit + 1, ' ')});
    // These two bytes are not valid UTF-8. The fetch below gives an empty document for them and
    // does not throw.
    https.server.answer("/binary", {.body = "\xff\xfe"});
    CurlUpdateTransport transport(https.trust);

    EXPECT_EQ(transport.fetch(https.server.url("/moved")), R"({"version":"9.9"})");
    EXPECT_EQ(transport.fetch(https.server.url("/binary")), "");
    const std::string http = plain.url("/latest.json");
    EXPECT_THAT([&] { (void)transport.fetch(http); }, ThrowsError<UpdateError>(http + ": update feed was not reachable: not an https address"));
    EXPECT_THAT([&] { (void)transport.fetch("not a url"); },
        ThrowsError<UpdateError>("not a url: update feed was not reachable: not an https address"));
    EXPECT_THROW((void)transport.fetch(https.server.url("/downgraded")), UpdateError);
    // Covers both ways to the plain server, the direct http address and the redirect from https:
    // each was refused before a request went out.
    EXPECT_TRUE(plain.requests().empty());
    EXPECT_THAT([&] { (void)transport.fetch(https.server.url("/large")); },
        ThrowsError<UpdateError>(https.server.url("/large") + ": update feed was larger than 1 MiB"));
    // The system's store does not know the test's certificate.
    EXPECT_THROW((void)CurlUpdateTransport().fetch(https.server.url("/latest.json")), UpdateError);
}

TEST(CurlUpdateDownload, StreamsTheArchiveToItsFileWithDigestsAndProgress)
{
    SecureServer https;
    std::string body(300'000, '\0');
    // The pattern repeats every 251 bytes, which does not line up with power-of-two buffers. A
    // block of 4096 bytes shifts it by 80, so a lost or swapped block changes the content and not
    // just the size.
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i % 251);
    https.server.answer("/a.tar.gz", {.body = body});
    https.server.answer("/unsized.tar.gz", {.body = body, .withoutLength = true});
    const CurlUpdateDownload download(https.trust);

    Progress sized;
    // The limit is 1,048,576 bytes, well above the 300,000 of the body.
    const UpdateArchiveFile archive = download.download(https.server.url("/a.tar.gz"), target(), 1 << 20, sized.callback());
    EXPECT_EQ(archive.path, target());
    EXPECT_EQ(archive.size, body.size());
    EXPECT_EQ(archive.sha256, testing::sha256Hex(body));
    EXPECT_EQ(archive.blake2b, UpdateBlake2b::digest(body));
    EXPECT_EQ(testing::readText(target()), body);
    // Owner read and write only.
    EXPECT_EQ(std::filesystem::status(target()).permissions(), std::filesystem::perms(0600));
    // Must be an ASSERT: calling back() on an empty vector is undefined.
    ASSERT_FALSE(sized.calls.empty());
    EXPECT_EQ(sized.calls.back(), std::make_pair(std::uint64_t(body.size()), std::optional<std::uint64_t>(body.size())));

    Progress unsized;
    const auto second = testing::TestHome::path() / "unsized.tar.gz";
    (void)download.download(https.server.url("/unsized.tar.gz"), second, 1 << 20, unsized.callback());
    ASSERT_FALSE(unsized.calls.empty());
    // Without a length from the server the expected size stays empty, even in the last call when
    // all bytes are there.
    EXPECT_EQ(unsized.calls.back(), std::make_pair(std::uint64_t(body.size()), std::optional<std::uint64_t>()));
}

TEST(CurlUpdateDownload, RefusesAndLeavesNoFile)
{
    SecureServer https;
    LoopbackHTTPServer plain;
    https.server.answer("/missing", {.status = 404, .body = "not here"});
    https.server.answer("/empty", {.body = ""});
    https.server.answer("/big", {.body = std::string(5000, 'x')});
    // With no announced length, the 5000 bytes can only be found too many by counting them as they
    // arrive, against the limit of 4096.
    https.server.answer("/big-unsized", {.body = std::string(5000, 'x'), .withoutLength = true});
    https.server.answer("/downgraded", {.status = 302, .headers = {{"Location", plain.url("/a")}}});
    const CurlUpdateDownload download(https.trust);
    const struct {
        std::string address;
        std::string sentence;
    } cases[] = {
        {plain.url("/a"), "The update address is not a secure link."},
        {"::not an address", "The update address is not a secure link."},
        {https.server.url("/missing"), "http 404"},
        {https.server.url("/empty"), https.server.url("/empty") + ": update feed was not reachable"},
        {https.server.url("/big"), "The update archive is too large."},
        {https.server.url("/big-unsized"), "The update archive is too large."},
    };
    // Each case uses the same target path, so a file left by one would also fail the cases after
    // it.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.address);
        Progress progress;
        EXPECT_THAT([&] { (void)download.download(item.address, target(), 4096, progress.callback()); },
            ThrowsError<UpdateError>(item.sentence));
        EXPECT_FALSE(std::filesystem::exists(target()));
    }
    Progress progress;
    // Only the error type is checked here; the proof is that the plain server was not asked.
    EXPECT_THROW((void)download.download(https.server.url("/downgraded"), target(), 4096, progress.callback()), UpdateError);
    EXPECT_TRUE(plain.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(target()));
}

} // namespace
} // namespace ostrel
