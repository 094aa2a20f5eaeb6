/*
 * Sorts what the user typed into a video, a channel, a handle or a refusal, without any network
 * access. parse() checks the host first and then tries the known link shapes in a fixed order,
 * using the path and query helpers. A video result is only a candidate, which the caller must
 * still put through isValidVideoID().
 */
#include "Live/Chat/YouTubeChatTarget.hpp"

#include "Live/Publisher.hpp"
#include "Support/URLParts.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace ostrel {

static constexpr std::string_view shortLinkHost = "youtu.be";
static constexpr std::array<std::string_view, 4> acceptedHosts = {"youtube.com", "www.youtube.com", "m.youtube.com", shortLinkHost};
static constexpr std::string_view notAVideo = "Enter a YouTube live video link or ID.";
static constexpr std::string_view unknownLink = "Enter a YouTube live video link, channel live link, or video ID.";

// Splits before decoding, so an encoded slash stays inside its component. Doubled, leading and
// trailing slashes leave nothing behind: "/channel//UC1/live/" gives "channel", "UC1" and "live".
static std::vector<std::string> pathComponents(std::string_view path)
{
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            components.push_back(Publisher::percentDecode(path.substr(start, slash - start)));
        start = slash + 1;
    }
    std::erase(components, std::string());
    return components;
}

// The value of the first query item named "v"; none when there is no such item or it has no value.
static std::optional<std::string> videoQueryItem(std::string_view query)
{
    // The first "v" decides: "list=x&v=abc" gives "abc", but "v=&v=abc" gives none.
    std::size_t start = 0;
    while (start <= query.size()) {
        const auto amp = std::min(query.find('&', start), query.size());
        const std::string_view item = query.substr(start, amp - start);
        const auto equals = item.find('=');
        if (Publisher::percentDecode(item.substr(0, equals)) == "v") {
            if (equals == std::string_view::npos)
                return std::nullopt;
            std::string value = Publisher::percentDecode(item.substr(equals + 1));
            return value.empty() ? std::nullopt : std::optional(std::move(value));
        }
        start = amp + 1;
    }
    return std::nullopt;
}

static YouTubeChatTarget video(std::string candidate)
{
    return {YouTubeChatTarget::Kind::video, std::move(candidate)};
}

static YouTubeChatTarget refused(std::string_view sentence)
{
    return {YouTubeChatTarget::Kind::refused, std::string(sentence)};
}

YouTubeChatTarget YouTubeChatTarget::parse(std::string_view target)
{
    const auto url = URLParts::parse(target);
    // Text without a host is taken for a bare video ID and passed on as it is.
    if (!url || !url->host || url->host->empty())
        return video(std::string(target));
    const std::string host = lowercased(*url->host);
    if (std::find(acceptedHosts.begin(), acceptedHosts.end(), host) == acceptedHosts.end())
        return refused(notAVideo);

    const auto components = pathComponents(url->path);
    // A short link carries the ID as its first path component, and this wins over a "v" in the
    // query.
    if (host == shortLinkHost && !components.empty())
        return video(components.front());
    if (auto v = videoQueryItem(url->query.value_or("")))
        return video(std::move(*v));
    if (components.size() == 2 && components[0] == "live")
        return video(components[1]);
    // "/@name/live" gives the handle with its '@', and "/channel/UC1/live" gives "UC1". Without
    // the final "live", both are refused.
    if (!components.empty() && components.back() == "live") {
        if (components.front().starts_with('@'))
            return {Kind::handle, components.front()};
        if (components.size() == 3 && components[0] == "channel")
            return {Kind::channel, components[1]};
    }
    return refused(unknownLink);
}

// Accepts 1 to 128 ASCII letters, digits, '-' and '_', so spaces, slashes and query characters are
// ruled out.
bool YouTubeChatTarget::isValidVideoID(std::string_view candidate)
{
    if (candidate.empty() || candidate.size() > 128)
        return false;
    return std::all_of(candidate.begin(), candidate.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

} // namespace ostrel
