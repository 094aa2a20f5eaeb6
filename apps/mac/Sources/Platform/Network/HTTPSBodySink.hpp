// Takes an answer as it arrives instead of CurlHTTPSClient keeping the body in memory: a download
// streamed to a file, or a caller that reads heads as they come. The calls run on the thread that
// called send(), in arrival order, and must not throw; false from any of them ends the exchange
// (the response then says failed with libcurl's description).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel {

class HTTPSBodySink {
public:
    // The answer whose body is about to arrive: its status and the length it announced (none
    // when it announced none).
    struct Head {
        long status = 0;
        std::optional<std::uint64_t> length;
    };

    virtual ~HTTPSBodySink();

    // Each line of every head as it comes, as sent: status lines, fields and the blank line that
    // ends a head, interim answers and redirects included.
    virtual bool headerLine(std::string_view line);
    // Once, before the first piece of the body.
    virtual bool begin(const Head& head);
    virtual bool write(std::string_view bytes) = 0;
};

} // namespace ostrel
