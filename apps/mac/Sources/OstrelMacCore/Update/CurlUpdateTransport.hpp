// The feed fetch the update check uses: one HTTPS GET per feed over libcurl, with an 8-second
// limit on the whole request and at most 1 MiB of document. Holds only its trust; each fetch makes
// its own connection and keeps nothing. Blocks its thread; any thread but the main one.
#pragma once

#include "Update/UpdateTransport.hpp"
#include "Update/UpdateTrust.hpp"

#include <chrono>
#include <cstddef>

namespace ostrel {

class CurlUpdateTransport final : public UpdateTransport {
public:
    static constexpr std::chrono::seconds timeout {8};
    static constexpr std::size_t documentLimit = 1 << 20;

    explicit CurlUpdateTransport(UpdateTrust trust = {});

    // The body as text, or empty when it is not UTF-8. Throws UpdateError:
    // "<address>: update feed was not reachable: not an https address" for an address that is not
    // an https URL;
    // "<address>: http <status>" outside 200 to 299; "<address>: update feed was larger than 1 MiB";
    // "<address>: <description>" for a transfer failure (the description alone when it already names
    // the address), a redirect to anything but https included.
    [[nodiscard]] std::string fetch(const std::string& address) override;

private:
    UpdateTrust m_trust;
};

} // namespace ostrel
