// A URL split into its generic RFC 3986 components, as the live checks and the share side read
// them: scheme, user, password, host, port, path and query. Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct URLParts {
    std::string scheme;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> host; // without brackets for IPv6; absent without an authority
    std::optional<long long> port;   // absent when the authority gives none
    std::string path;
    std::optional<std::string> query;

    // None when the text is not a URL (bad scheme, bad characters, a port that is not a number).
    [[nodiscard]] static std::optional<URLParts> parse(std::string_view text);
    // Parses and has a non-empty host.
    [[nodiscard]] static bool hasHost(std::string_view text);
};

} // namespace ostrel
