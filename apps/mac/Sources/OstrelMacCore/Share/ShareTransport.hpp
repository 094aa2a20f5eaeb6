// The narrow seam between the share side and the network: a request and a response as plain
// values and one blocking operation. The share client builds requests and reads responses; only
// the transport touches the network (CurlShareTransport), and tests stand a loopback server
// or a scripted transport behind it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace ostrel {

struct ShareRequest {
    std::string method; // "GET", "POST", "PUT" or "DELETE", as sent
    std::string url;    // absolute
    std::map<std::string, std::string> headers; // each entry is one header field
    std::optional<std::string> body;            // used only when `file` is absent
    std::optional<std::filesystem::path> file;  // a file streamed as the body

    bool operator==(const ShareRequest&) const = default;
};

struct ShareResponse {
    std::int64_t status = 0; // whatever the server answered
    std::string body;        // empty when it sent none

    bool operator==(const ShareResponse&) const = default;
};

class ShareTransport {
public:
    virtual ~ShareTransport();

    // Blocks until the exchange has ended. Every HTTP status comes back as a response; judging it
    // is the caller's business. Throws ShareError only when no HTTP answer arrived: "transport: bad
    // url", "transport: no response", or "transport: " and the reason. Any thread, any number at
    // once.
    virtual ShareResponse send(const ShareRequest& request) = 0;
};

} // namespace ostrel
