// What became of one exchange CurlHTTPSClient ran: how it ended, and the answer as far as it
// came. Transport failures are outcomes, not exceptions, so each caller words them in its own
// sentences. A plain value; any thread.
#pragma once

#include "Platform/Network/HTTPSRequest.hpp"

#include <optional>
#include <string>

namespace ostrel {

enum class HTTPSOutcome {
    finished,   // the exchange ran to its end (whatever the status)
    failed,     // libcurl's transfer failed (no connection, TLS refused, a limit passed, a sink refused)
    cancelled,  // the request's cancel check said so
    tooLarge,   // the body passed the request's bodyLimit
    unprepared, // libcurl could not make a handle or a header list (out of memory)
};

struct HTTPSResponse {
    HTTPSOutcome outcome = HTTPSOutcome::unprepared;
    // libcurl's description of why the transfer ended early; empty when it finished.
    std::string failure;
    // The status of the last answer; 0 when none came or it was not HTTP.
    long status = 0;
    // The body, when no sink took it.
    std::string body;
    // The last answer's fields, names in lower case and values trimmed, in arrival order.
    HTTPSHeaders headers;
    // The address the last answer came from (after the redirects that were followed).
    std::string url;
    // Where a 3xx answer that was not followed points, resolved against the request; none otherwise.
    std::optional<std::string> redirect;
};

} // namespace ostrel
