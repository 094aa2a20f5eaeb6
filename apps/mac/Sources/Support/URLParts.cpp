/*
 * Peels a URL apart from the outside in: the characters are checked first, then the scheme is cut
 * at the first colon, the fragment is dropped, the query is taken off, and what remains is split
 * into authority and path. The order matters, since each cut relies on the earlier ones having
 * removed text where its own delimiter could also appear. Components keep their percent escapes
 * undecoded.
 */
#include "Support/URLParts.hpp"

#include <cctype>
#include <charconv>

namespace ostrel {

static bool allowed(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Control characters, spaces and non-ASCII bytes are refused, so accented text must arrive
    // percent-encoded.
    if (byte <= 0x20 || byte >= 0x7F)
        return false;
    return c != '"' && c != '<' && c != '>' && c != '\\' && c != '^' && c != '`' && c != '{' && c != '|' && c != '}';
}

std::optional<URLParts> URLParts::parse(std::string_view text)
{
    for (char c : text)
        if (!allowed(c) && c != '%')
            return std::nullopt;
    URLParts parts;
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    const auto scheme = text.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme.front())))
        return std::nullopt;
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    parts.scheme = std::string(scheme);
    std::string_view rest = text.substr(colon + 1);
    // The fragment goes before the query is looked for, because a '?' may stand inside it:
    // "a:b#c?d" has no query.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        parts.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        parts.path = slash == std::string_view::npos ? "" : std::string(rest.substr(slash));
        // The last '@' ends the user part, and the first ':' within it ends the name: "u:p:q@h"
        // gives user "u", password "p:q" and host "h".
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            const auto userInfo = authority.substr(0, at);
            authority = authority.substr(at + 1);
            const auto split = userInfo.find(':');
            parts.user = std::string(userInfo.substr(0, split));
            if (split != std::string_view::npos)
                parts.password = std::string(userInfo.substr(split + 1));
        }
        std::string_view portText;
        bool hasPort = false;
        if (authority.starts_with('[')) {
            const auto close = authority.find(']');
            if (close == std::string_view::npos)
                return std::nullopt;
            parts.host = std::string(authority.substr(1, close - 1));
            const auto after = authority.substr(close + 1);
            if (!after.empty()) {
                if (!after.starts_with(':'))
                    return std::nullopt;
                hasPort = true;
                portText = after.substr(1);
            }
        } else {
            const auto portColon = authority.rfind(':');
            if (portColon != std::string_view::npos) {
                // A second colon means an IPv6 address without brackets, where the port could not
                // be told from the address.
                if (authority.substr(0, portColon).find(':') != std::string_view::npos)
                    return std::nullopt;
                hasPort = true;
                portText = authority.substr(portColon + 1);
                authority = authority.substr(0, portColon);
            }
            if (authority.find_first_of("[]") != std::string_view::npos)
                return std::nullopt;
            parts.host = std::string(authority);
        }
        if (hasPort && !portText.empty()) {
            long long value = 0;
            const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
            // from_chars stops at the first non-digit, so "80a" is caught by the end test and an
            // overflowing number by the error code.
            if (error != std::errc() || end != portText.data() + portText.size() || value < 0)
                return std::nullopt;
            parts.port = value;
        }
    } else {
        parts.path = std::string(rest);
    }
    return parts;
}

bool URLParts::hasHost(std::string_view text)
{
    const auto parts = parse(text);
    return parts && parts->host && !parts->host->empty();
}

} // namespace ostrel
