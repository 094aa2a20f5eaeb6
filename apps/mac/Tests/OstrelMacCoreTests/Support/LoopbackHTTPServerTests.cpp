// The loopback HTTP server that stands in for web services in the tests: its handler, TLS and
// broken answers must behave as a real server would, or the tests built on it prove nothing.
#include "LoopbackHTTPServer.hpp"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestHome.hpp"

namespace ostrel::testing {
namespace {

// A transfer can fail after an answer began: code then holds curl's error while status and body
// keep what arrived. The status stays 0 when no answer came.
struct Fetched {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

// Makes one blocking GET on a handle of its own. An HTTP error such as 404 still gives CURLE_OK,
// so tests of it look at status.
Fetched fetch(const std::string& url, const std::filesystem::path& authority = {})
{
    Fetched fetched;
    CURL* handle = curl_easy_init();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // The plus turns the lambda into the plain function pointer that curl's variadic call needs.
    // Returning less than size * count would make curl abort the transfer.
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* target) {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    });
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &fetched.body);
    // Bounds the wait, so a server that never answers fails the test instead of hanging it.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 5L);
    if (!authority.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, authority.c_str());
    fetched.code = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &fetched.status);
    curl_easy_cleanup(handle);
    return fetched;
}

TEST(LoopbackHTTPServer, HandlerSeesTheRequestBeforeTheScript)
{
    LoopbackHTTPServer server;
    server.answer("/a", {.status = 200, .body = "scripted"});
    server.handle([](const LoopbackHTTPRequest& request) -> std::optional<LoopbackHTTPAnswer> {
        if (request.target == "/a?handled=1")
            return LoopbackHTTPAnswer{.status = 201, .body = "handled"};
        // No answer from the handler passes the request on: "/a" then meets its script, and
        // "/none", which has none, gets 404.
        return std::nullopt;
    });
    const auto handled = fetch(server.url("/a?handled=1"));
    EXPECT_EQ(handled.status, 201);
    EXPECT_EQ(handled.body, "handled");
    const auto scripted = fetch(server.url("/a"));
    EXPECT_EQ(scripted.body, "scripted");
    EXPECT_EQ(fetch(server.url("/none")).status, 404);
}

TEST(LoopbackHTTPServer, ServesHTTPSThatAClientVerifiesAgainstTheTestCertificate)
{
    const auto certificate = fakes::LoopbackWebSocketServer::selfSigned("127.0.0.1");
    LoopbackHTTPServer server(std::chrono::seconds(30), certificate);
    server.answer("/secure", {.status = 200, .body = "over tls"});
    const auto authority = TestHome::path() / "authority.pem";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // curl reads it.
    std::ofstream(authority) << certificate.certificatePEM;

    ASSERT_EQ(server.url("/secure").rfind("https://127.0.0.1:", 0), 0u);
    const auto verified = fetch(server.url("/secure"), authority);
    EXPECT_EQ(verified.code, CURLE_OK);
    EXPECT_EQ(verified.body, "over tls");
    // Without the authority file curl has only its default roots, which do not vouch for a
    // self-signed certificate.
    EXPECT_EQ(fetch(server.url("/secure")).code, CURLE_PEER_FAILED_VERIFICATION);
}

TEST(LoopbackHTTPServer, CutsABodyShortWhereTheTestSays)
{
    LoopbackHTTPServer server;
    server.answer("/file", {.status = 200, .body = std::string(1000, 'x'), .cutBodyAfter = 400});
    // curl sees 400 of 1000 promised bytes and reports a partial file, but the bytes already
    // received stay in body.
    const auto cut = fetch(server.url("/file"));
    EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(cut.body.size(), 400u);
}

} // namespace
} // namespace ostrel::testing
