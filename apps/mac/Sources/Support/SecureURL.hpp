// The one rule for addresses that a secret (a sign-in token, a session cookie, an upload) may be
// sent to: https to any host, or plain http only to this machine's own loopback address, where
// nothing travels over a network. The share side, the take editor's review share and the pages
// that take a service address all ask this rule. Pure; any thread.
#pragma once

#include <string_view>

namespace ostrel::SecureURL {

// True for an absolute https URL with a host, and for an http URL whose host is a loopback host;
// the scheme in any letter case. False for every other scheme, a missing or empty host, and text
// that is not a URL (surrounding blanks included: trim first).
[[nodiscard]] bool allows(std::string_view url);

// "localhost" in any letter case, an IPv4 address in 127.0.0.0/8, or the IPv6 address ::1
// (without brackets, as URLParts gives it).
[[nodiscard]] bool isLoopbackHost(std::string_view host);

} // namespace ostrel::SecureURL
