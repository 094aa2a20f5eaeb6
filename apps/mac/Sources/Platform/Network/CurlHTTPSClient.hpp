// The studio's one HTTP client, over libcurl: every exchange of sharing, chat, the speech-model
// download, updates and the destination test goes through send(). Each exchange gets a handle of
// its own that shares nothing with any other (no cookie store, no cache, no kept credentials, no
// reused connection), certificates and host names are always verified, libcurl never raises a
// signal, and only the schemes the request names are spoken, redirects included. Everything else
// (limits, redirects, the body cap, cancel) is the request's.
//
// send() blocks the calling thread until the exchange ends and never throws: how it ended is the
// response's outcome. Any thread; several exchanges may run at once.
#pragma once

#include "Platform/Network/HTTPSResponse.hpp"

namespace ostrel {

class HTTPSBodySink;

class CurlHTTPSClient {
public:
    CurlHTTPSClient();

    // The answer with its body kept in the response.
    [[nodiscard]] HTTPSResponse send(const HTTPSRequest& request) const;
    // The answer's heads and body handed to `sink` as they arrive; the response's body stays empty.
    [[nodiscard]] HTTPSResponse send(const HTTPSRequest& request, HTTPSBodySink& sink) const;
};

} // namespace ostrel
