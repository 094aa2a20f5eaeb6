/*
 * Judges a URL by its parsed parts: a non-empty host is required first, then https passes with any
 * host and http only with a loopback one.
 */
#include "Support/SecureURL.hpp"

#include "Support/Text.hpp"
#include "Support/URLParts.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>

namespace ostrel {

bool SecureURL::isLoopbackHost(std::string_view host)
{
    const std::string text(host);
    if (asciiLowercased(text) == "localhost")
        return true;
    in_addr v4 {};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    return ::inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool SecureURL::allows(std::string_view url)
{
    const auto parts = URLParts::parse(url);
    if (!parts || !parts->host || parts->host->empty())
        return false;
    const auto scheme = asciiLowercased(parts->scheme);
    if (scheme == "https")
        return true;
    return scheme == "http" && isLoopbackHost(*parts->host);
}

} // namespace ostrel
