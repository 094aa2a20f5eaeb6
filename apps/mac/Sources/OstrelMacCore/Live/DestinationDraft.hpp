// The editable value behind the destination editor: the platform choice (custom split into RTMP
// and WHIP while editing), name, address, stream key or bearer token, chat target and YouTube API
// key of one destination, with the id of the stored destination it edits. The key and the API key
// are secrets: a draft holds them only while its editor is open. Pure; any thread.
#pragma once

#include "Live/StreamPlatform.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct StreamPresetRecord;

enum class DestinationChoice { youtube, twitch, x, rtmp, whip };

namespace DestinationChoices {

// The editor's picker order.
inline constexpr std::array<DestinationChoice, 5> all {DestinationChoice::youtube, DestinationChoice::twitch,
    DestinationChoice::x, DestinationChoice::rtmp, DestinationChoice::whip};
// "YouTube", "Twitch", "X", "Custom RTMP", "Custom WHIP": the picker's labels and new names.
[[nodiscard]] std::string_view rawValue(DestinationChoice choice);
// The choice whose label is exactly `text` (case and spaces included); none otherwise.
[[nodiscard]] std::optional<DestinationChoice> fromRawValue(std::string_view text);
// Custom RTMP and Custom WHIP are both the custom platform.
[[nodiscard]] StreamPlatform platform(DestinationChoice choice);

} // namespace DestinationChoices

struct DestinationDraft {
    // A new UUID for every draft; never the destination's id.
    std::string id;
    // The stored destination being edited; none for a new one.
    std::optional<std::string> presetID;
    DestinationChoice choice = DestinationChoice::youtube;
    std::string name;
    std::string url;
    std::string key;
    std::string chatTarget;
    std::string youtubeAPIKey;

    // From a stored destination, or without one a YouTube destination named "YouTube" at the
    // default ingest with no key (the given key is not used) and no chat target.
    DestinationDraft(const StreamPresetRecord* preset, std::string key, std::string youtubeAPIKey);

    bool operator==(const DestinationDraft&) const = default;
};

} // namespace ostrel
