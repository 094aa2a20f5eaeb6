/*
 * Reduces a destination address to a form without user information or fragment, using plain text
 * cuts instead of a full URL parser. The fragment goes first, then the query is split off, then
 * host and path, so that a "/" or "?" in a later part cannot be mistaken for an earlier boundary.
 * Web addresses keep their path and filtered query, while RTMP addresses keep only the first path
 * segment.
 */
#include "Project/LibraryReader.hpp"

#include "Support/Text.hpp"

#include <vector>

namespace ostrel {

// Cuts at the last "@", so user information that itself contains an "@" is removed whole:
// "a@b@host" gives "host".
static std::string_view afterLastAt(std::string_view authority)
{
    const auto at = authority.rfind('@');
    return at == std::string_view::npos ? authority : authority.substr(at + 1);
}

std::string LibraryReader::redactDestination(std::string_view address)
{
    std::string text = trimmed(address);
    if (const auto hash = text.find('#'); hash != std::string::npos)
        text.erase(hash);
    const auto marker = text.find("://");
    if (marker == std::string::npos)
        return {};
    const std::string scheme = text.substr(0, marker);
    // From here on the parts are views into text, so text must not be changed or moved while they
    // are in use.
    std::string_view rest = std::string_view(text).substr(marker + 3);
    std::string_view query;
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    const auto slash = rest.find('/');
    const std::string_view host = afterLastAt(rest.substr(0, slash));
    const std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (host.empty())
        return {};
    if (scheme == "http" || scheme == "https") {
        std::string result = scheme + "://" + std::string(host);
        if (slash != std::string_view::npos)
            result += "/" + std::string(path);
        std::vector<std::string_view> kept;
        std::size_t start = 0;
        // An empty item is skipped, so "a=1&&bearer=x&b=2" becomes "?a=1&b=2". When no item is
        // left, the "?" goes too.
        while (start <= query.size() && !query.empty()) {
            const auto end = std::min(query.find('&', start), query.size());
            const auto item = query.substr(start, end - start);
            const auto name = item.substr(0, item.find('='));
            if (!item.empty() && name != "authorization" && name != "bearer")
                kept.push_back(item);
            start = end + 1;
        }
        for (std::size_t i = 0; i < kept.size(); ++i)
            result += (i == 0 ? "?" : "&") + std::string(kept[i]);
        return result;
    }
    if (scheme == "rtmp" || scheme == "rtmps") {
        std::string result = scheme + "://" + std::string(host);
        std::size_t start = 0;
        while (start < path.size()) {
            const auto end = std::min(path.find('/', start), path.size());
            if (end > start)
                return result + "/" + std::string(path.substr(start, end - start));
            start = end + 1;
        }
        return result;
    }
    return {};
}

} // namespace ostrel
