// How an update check fetches one feed document. The check calls fetch() once per address, in
// order, on its own background thread.
#pragma once

#include <string>

namespace ostrel {

class UpdateTransport {
public:
    virtual ~UpdateTransport();
    // The document's text (empty when the body is not UTF-8); throws UpdateError with the
    // sentence the check keeps ("<address>: http 404", "<address>: update feed was not
    // reachable", ...), or any other exception.
    [[nodiscard]] virtual std::string fetch(const std::string& address) = 0;
};

} // namespace ostrel
