/*
 * Builds the values that describe a destination and turns its state and any text about it into
 * something fit to show. The constructor derives the display address from the one it is given,
 * while publishURL keeps the full form, and redact reads its secrets back out of publishURL.
 * DestinationHealth::label passes its reason through the publisher's own redaction.
 */
#include "Live/DestinationTarget.hpp"

#include "Library/StreamDestination.hpp"
#include "Live/LiveEndpointStore.hpp"
#include "Live/Publisher.hpp"
#include "Support/URLParts.hpp"

#include <regex>
#include <vector>

namespace ostrel {

DestinationTarget::DestinationTarget(std::string id, std::string name, StreamPlatform platform, std::string_view url,
    std::string publishURL, Kind kind)
    : id(std::move(id))
    , name(std::move(name))
    , platform(platform)
    , url(redactDestination(Publisher::whipEndpoint(url).url))
    , publishURL(std::move(publishURL))
    , kind(kind)
{
}

std::string DestinationTarget::description() const
{
    return name + " \u00B7 " + url;
}

std::string DestinationTarget::redact(std::string_view text) const
{
    std::optional<std::string> secret;
    try {
        const auto separated = LiveEndpointStore::separate(publishURL, "");
        if (!separated.key.empty())
            secret = separated.key;
    } catch (const LiveEndpointError&) {
        // An address that does not split has no key of its own to mask; the rules below still
        // cut every address in the text to its host and application.
    }
    // The destination's own key and token are masked wherever they stand in the text, before the
    // address pass, which only reaches what follows a scheme.
    std::string result = Publisher::redact(text, secret);
    if (const auto token = Publisher::whipEndpoint(publishURL).authorization)
        result = Publisher::redact(result, token);

    static const std::regex address(R"((rtmps?|https?)://[^\s"<>]+)", std::regex::icase);
    std::vector<std::pair<std::size_t, std::size_t>> matches;
    for (auto it = std::sregex_iterator(result.begin(), result.end(), address); it != std::sregex_iterator(); ++it)
        matches.emplace_back(static_cast<std::size_t>(it->position()), static_cast<std::size_t>(it->length()));
    // Replaced from last to first: a cut changes the length of the text, and going backwards keeps
    // the earlier recorded positions valid.
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        const auto parts = URLParts::parse(std::string_view(result).substr(match->first, match->second));
        if (!parts || !parts->host || parts->host->empty())
            continue;
        std::string cut = (parts->scheme.empty() ? "https" : parts->scheme) + "://" + *parts->host;
        if (parts->port)
            cut += ":" + std::to_string(*parts->port);
        cut += "/***";
        result.replace(match->first, match->second, cut);
    }
    return result;
}

std::string DestinationHealth::label() const
{
    switch (state) {
    case State::idle: return "Idle";
    case State::connecting: return "Connecting";
    case State::live: return "Live";
    case State::reconnecting: return "Reconnecting \u00B7 retry " + std::to_string(retry);
    case State::down: return "Down \u00B7 " + Publisher::redact(reason);
    }
    return "Idle";
}

} // namespace ostrel
