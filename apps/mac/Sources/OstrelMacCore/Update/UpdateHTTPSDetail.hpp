// What the feed fetch and the archive download share of libcurl: https only, also after a
// redirect, with certificates and host names checked.
#pragma once

#include "Update/UpdateTrust.hpp"

#include "Support/CurlHandles.hpp"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace ostrel::detail {


// True when `address` parses as a URL whose scheme is https.
[[nodiscard]] bool isSecureAddress(const std::string& address);

// A handle for one GET of `address` that follows up to ten redirects, none of them away from
// https, and writes libcurl's own description of a failure into `errorText` (which must outlive
// the transfer). Throws std::bad_alloc when libcurl cannot make a handle.
[[nodiscard]] CurlEasyHandle secureGet(const std::string& address, const UpdateTrust& trust, char* errorText);

// libcurl's description of a failed transfer: its error text when it wrote one, else the code's.
[[nodiscard]] std::string transferFailure(CURLcode code, const char* errorText);

} // namespace ostrel::detail
