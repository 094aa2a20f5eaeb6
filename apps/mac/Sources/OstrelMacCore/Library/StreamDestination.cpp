/*
 * Reduces a destination address to the parts that may be kept. redactDestination trims the text,
 * cuts the fragment and picks a branch by scheme: web addresses keep their path and lose
 * credential-like query items, stream addresses keep just the first path segment. Both branches
 * take the host through hostOf, and an empty host gives the empty text.
 */
#include "Library/StreamDestination.hpp"

#include "Support/Text.hpp"

#include <set>
#include <string>
#include <vector>

namespace ostrel {

// Query items that carry a credential. The destinations file used to keep only "authorization"
// and "bearer" out; signed and token URLs put their secrets under many more names.
static bool isCredentialName(std::string_view name)
{
    static const std::set<std::string, std::less<>> names = {
        "authorization", "bearer", "key", "token", "access_token", "refresh_token", "id_token", "auth",
        "auth_token", "api_key", "apikey", "stream_key", "streamkey", "secret", "client_secret", "password",
        "passwd", "pwd", "pass", "sig", "signature", "x-amz-signature", "x-amz-credential", "x-amz-security-token",
    };
    // Decoded before it is compared, so "%74oken" is caught just as "token" is.
    const auto lower = asciiLowercased(percentDecoded(name));
    if (names.contains(lower))
        return true;
    // Catches compound names the table does not list: "session_token" matches, while "monkey"
    // stays because no separator stands before "key".
    for (const std::string_view suffix : {"_token", "-token", "_key", "-key", "_secret", "-secret", "_password"}) {
        if (lower.ends_with(suffix))
            return true;
    }
    return false;
}

static std::string hostOf(std::string_view authority)
{
    // The last "@" ends the user information, so "me:p@ss@host:443" gives "host:443"; the port
    // stays.
    const auto at = authority.rfind('@');
    return std::string(at == std::string_view::npos ? authority : authority.substr(at + 1));
}

static std::string redactWeb(const std::string& scheme, std::string_view rest)
{
    const auto question = rest.find('?');
    const auto beforeQuery = rest.substr(0, question);
    const auto slash = beforeQuery.find('/');
    const auto host = hostOf(beforeQuery.substr(0, slash));
    if (host.empty())
        return {};
    auto result = scheme + "://" + host;
    if (slash != std::string_view::npos)
        result += "/" + std::string(beforeQuery.substr(slash + 1));
    if (question == std::string_view::npos)
        return result;
    // Items are kept as written, not decoded, and empty ones fall out: "a=1&token=x&&b=2" becomes
    // "?a=1&b=2". When none is left, no "?" is added.
    std::vector<std::string_view> kept;
    auto query = rest.substr(question + 1);
    while (true) {
        const auto amp = query.find('&');
        const auto item = query.substr(0, amp);
        if (!item.empty() && !isCredentialName(item.substr(0, item.find('='))))
            kept.push_back(item);
        if (amp == std::string_view::npos)
            break;
        query = query.substr(amp + 1);
    }
    for (std::size_t index = 0; index < kept.size(); ++index)
        result += (index == 0 ? "?" : "&") + std::string(kept[index]);
    return result;
}

static std::string redactStream(const std::string& scheme, std::string_view rest)
{
    // A "?" at the very start would leave the head empty, so leading ones are skipped before the
    // text is cut at the next.
    const auto start = rest.find_first_not_of("?#");
    rest = start == std::string_view::npos ? std::string_view() : rest.substr(start);
    const auto head = rest.substr(0, rest.find_first_of("?#"));
    const auto slash = head.find('/');
    if (slash == std::string_view::npos) {
        const auto host = hostOf(head);
        return host.empty() ? std::string() : scheme + "://" + host;
    }
    const auto host = hostOf(head.substr(0, slash));
    if (host.empty())
        return {};
    auto path = head.substr(slash + 1);
    // Empty segments are passed over, so "host//live/abc" still gives "host/live". Whatever
    // follows the first real segment is dropped, since the stream key stands there.
    while (!path.empty()) {
        const auto next = path.find('/');
        const auto part = path.substr(0, next);
        if (!part.empty())
            return scheme + "://" + host + "/" + std::string(part);
        if (next == std::string_view::npos)
            break;
        path = path.substr(next + 1);
    }
    return scheme + "://" + host;
}

std::string redactDestination(std::string_view url)
{
    const auto text = trimmed(url);
    const std::string_view whole = std::string_view(text).substr(0, text.find('#'));
    const auto separator = whole.find("://");
    if (separator == std::string_view::npos)
        return {};
    const std::string scheme(whole.substr(0, separator));
    const auto rest = whole.substr(separator + 3);
    if (scheme == "http" || scheme == "https")
        return redactWeb(scheme, rest);
    if (scheme == "rtmp" || scheme == "rtmps")
        return redactStream(scheme, rest);
    return {};
}

bool isSavedDestination(std::string_view text)
{
    for (const std::string_view prefix : {"rtmp://", "rtmps://", "https://", "http://"}) {
        if (text.starts_with(prefix))
            return true;
    }
    return false;
}

} // namespace ostrel
