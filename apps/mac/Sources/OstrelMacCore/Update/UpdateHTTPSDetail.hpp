// What the feed fetch and the archive download share of their requests: https only, also after a
// redirect, with certificates and host names checked.
#pragma once

#include "Update/UpdateTrust.hpp"

#include "Platform/Network/HTTPSResponse.hpp"

#include <string>

namespace ostrel::detail {

// True when `address` parses as a URL whose scheme is https.
[[nodiscard]] bool isSecureAddress(const std::string& address);

// One GET of `address` that follows up to ten redirects, none of them away from https.
[[nodiscard]] HTTPSRequest secureGet(const std::string& address, const UpdateTrust& trust);

// Throws for an exchange that did not finish: std::bad_alloc when libcurl could not start it,
// UpdateError `tooLarge` past the body cap, else UpdateError with libcurl's description, led by
// "<address>: " when an address is given and the description does not name it already.
void requireFinished(const HTTPSResponse& answer, const std::string& tooLarge, const std::string& address = {});

} // namespace ostrel::detail
