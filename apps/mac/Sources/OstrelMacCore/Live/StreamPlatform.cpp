/*
 * Maps the platform of a live destination to its fixed texts and back, and works out a platform
 * from a server address. The lookups are plain switches or comparisons and share no state. infer
 * is the one with a rule: it takes the host out of the address, lowercases it and tests it against
 * each platform's domains through under, with custom as the answer when nothing fits.
 */
#include "Live/StreamPlatform.hpp"

#include "Support/URLParts.hpp"
#include "Support/Text.hpp"

#include <initializer_list>

namespace ostrel {

std::string_view StreamPlatforms::rawValue(StreamPlatform platform)
{
    switch (platform) {
    case StreamPlatform::youtube: return "youtube";
    case StreamPlatform::twitch: return "twitch";
    case StreamPlatform::x: return "x";
    case StreamPlatform::custom: return "custom";
    }
    // Reached only by a value outside the four enumerators, since each case above returns.
    return "custom";
}

std::optional<StreamPlatform> StreamPlatforms::fromRawValue(std::string_view raw)
{
    // Searches through rawValue, so the two directions cannot drift apart. The match is
    // case-sensitive: "YouTube" gives none.
    for (const auto platform : allCases)
        if (rawValue(platform) == raw)
            return platform;
    return std::nullopt;
}

std::string_view StreamPlatforms::displayName(StreamPlatform platform)
{
    switch (platform) {
    case StreamPlatform::youtube: return "YouTube";
    case StreamPlatform::twitch: return "Twitch";
    case StreamPlatform::x: return "X";
    case StreamPlatform::custom: return "Custom";
    }
    return "Custom";
}

bool StreamPlatforms::supportsChat(StreamPlatform platform)
{
    return platform == StreamPlatform::youtube || platform == StreamPlatform::twitch;
}

std::string_view StreamPlatforms::defaultIngest(StreamPlatform platform)
{
    switch (platform) {
    case StreamPlatform::youtube: return "rtmps://a.rtmps.youtube.com:443/live2";
    case StreamPlatform::twitch: return "rtmps://ingest.global-contribute.live-video.net:443/app";
    case StreamPlatform::x: return "";
    case StreamPlatform::custom: return "";
    }
    return "";
}

std::string_view StreamPlatforms::keyHelp(StreamPlatform platform)
{
    switch (platform) {
    case StreamPlatform::youtube: return "Paste the stream key from YouTube Studio.";
    case StreamPlatform::twitch: return "Paste the stream key from Twitch Creator Dashboard.";
    case StreamPlatform::x: return "Paste the server URL and stream key from X Media Studio.";
    case StreamPlatform::custom: return "Paste the server address and stream key or WHIP bearer token.";
    }
    return "";
}

std::string_view StreamPlatforms::glyph(StreamPlatform platform)
{
    switch (platform) {
    case StreamPlatform::youtube: return "play.rectangle.fill";
    case StreamPlatform::twitch: return "bubble.left.and.bubble.right.fill";
    case StreamPlatform::x: return "xmark";
    case StreamPlatform::custom: return "antenna.radiowaves.left.and.right";
    }
    return "";
}

static bool under(std::string_view host, std::initializer_list<std::string_view> domains)
{
    for (const auto domain : domains) {
        if (host == domain)
            return true;
        // The character before the suffix must be a dot, so only whole labels count. With "x.com",
        // "studio.x.com" matches, while "ax.com" ends the same way but has an "a" there and does
        // not. The size test keeps that index from going below zero.
        if (host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.')
            return true;
    }
    return false;
}

StreamPlatform StreamPlatforms::infer(std::string_view url)
{
    const auto parts = URLParts::parse(url);
    const std::string host = parts && parts->host ? asciiLowercased(*parts->host) : std::string();
    // An address that does not parse and one without a host both arrive here as an empty host.
    if (host.empty())
        return StreamPlatform::custom;
    if (under(host, {"youtube.com"}))
        return StreamPlatform::youtube;
    // Both live-video.net entries are needed: in a global-contribute host a hyphen, not a dot,
    // stands before "contribute", so the shorter domain does not match it.
    if (under(host, {"twitch.tv", "contribute.live-video.net", "global-contribute.live-video.net"}))
        return StreamPlatform::twitch;
    if (under(host, {"x.com", "pscp.tv", "periscope.tv"}))
        return StreamPlatform::x;
    return StreamPlatform::custom;
}

} // namespace ostrel
