// One exchange for CurlHTTPSClient to run, as a plain value: what is sent, and the limits it runs
// under. Every limit is the caller's choice and none is on unless set, because the callers differ
// (a feed check is over in seconds, a model download may take an hour and only its stalls end it).
// What no caller may change is not here: certificates and host names are always verified, and
// nothing is kept between exchanges (no cookies, no reused connection). A plain value; any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class HTTPSUploadFile;

using HTTPSHeaders = std::vector<std::pair<std::string, std::string>>;

// Less than `bytesPerSecond` on average over `period` ends the exchange (a server that drips a
// few bytes is as good as silent).
struct HTTPSStallLimit {
    std::uint64_t bytesPerSecond = 1;
    std::chrono::seconds period {60};
};

struct HTTPSRequest {
    // "HEAD" asks for the head alone; "GET" without a body is a plain GET; any other method (or a
    // GET with a body) is sent as given with the body.
    std::string method = "GET";
    std::string url;
    // Sent in this order; an empty value sends the field with no value ("Name;"). libcurl's own
    // "Content-Type:" and "Expect:" are left out unless named here.
    HTTPSHeaders headers;
    // libcurl's "Accept: */*", unless named in `headers`.
    bool acceptAnything = true;
    // Sent with its length announced; none sends no body.
    std::optional<std::string> body;
    // Streamed with its length announced, in place of `body`; the caller keeps it open.
    HTTPSUploadFile* bodyFile = nullptr;

    // libcurl's list of the schemes this exchange may use ("https", "http,https"); redirects are
    // held to the same list.
    std::string protocols = "https";
    // How many redirects are followed; 0 follows none, and the 3xx answer is the result.
    long redirects = 0;

    std::optional<std::chrono::milliseconds> connectLimit;
    // The whole exchange, connection to last byte.
    std::optional<std::chrono::milliseconds> totalLimit;
    std::optional<HTTPSStallLimit> stallLimit;
    // The most bytes of answer body (after decoding); past it the exchange ends as tooLarge.
    std::optional<std::uint64_t> bodyLimit;
    // Asks for any encoding libcurl can decode, and decodes it.
    bool decodeContent = false;

    // Trusted in place of the system's store: a PEM file, or PEM text.
    std::optional<std::filesystem::path> authorityFile;
    std::optional<std::string> authorityPEM;

    // Asked about once a second while the exchange runs, also while nothing moves; true ends it
    // as cancelled. Runs on the calling thread and must not block.
    std::function<bool()> cancelled;
};

} // namespace ostrel
