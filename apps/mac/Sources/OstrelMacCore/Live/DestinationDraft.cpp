/*
 * Translates between the editor's five choices, their labels and the stored platform, and fills a
 * draft from a stored destination or from YouTube defaults. Custom RTMP and Custom WHIP share one
 * stored platform, so going back from a record needs its address as well.
 */
#include "Live/DestinationDraft.hpp"

#include "Live/StreamPresetEdit.hpp"
#include "Support/UUID.hpp"

namespace ostrel {

std::string_view DestinationChoices::rawValue(DestinationChoice choice)
{
    switch (choice) {
    case DestinationChoice::youtube:
        return "YouTube";
    case DestinationChoice::twitch:
        return "Twitch";
    case DestinationChoice::x:
        return "X";
    case DestinationChoice::rtmp:
        return "Custom RTMP";
    case DestinationChoice::whip:
        return "Custom WHIP";
    }
    return "YouTube";
}

// Searches through rawValue(), so the labels live in one place; a new choice is found only once it
// is also listed in "all".
std::optional<DestinationChoice> DestinationChoices::fromRawValue(std::string_view text)
{
    for (const DestinationChoice choice : all)
        if (rawValue(choice) == text)
            return choice;
    return std::nullopt;
}

StreamPlatform DestinationChoices::platform(DestinationChoice choice)
{
    switch (choice) {
    case DestinationChoice::youtube:
        return StreamPlatform::youtube;
    case DestinationChoice::twitch:
        return StreamPlatform::twitch;
    case DestinationChoice::x:
        return StreamPlatform::x;
    case DestinationChoice::rtmp:
    case DestinationChoice::whip:
        return StreamPlatform::custom;
    }
    return StreamPlatform::custom;
}

namespace {

DestinationChoice choiceOf(const StreamPresetRecord& record)
{
    switch (record.platform) {
    case StreamPlatform::youtube:
        return DestinationChoice::youtube;
    case StreamPlatform::twitch:
        return DestinationChoice::twitch;
    case StreamPlatform::x:
        return DestinationChoice::x;
    case StreamPlatform::custom:
        // Only the address tells WHIP from RTMP, compared as written.
        return record.url.starts_with("http") ? DestinationChoice::whip : DestinationChoice::rtmp;
    }
    return DestinationChoice::rtmp;
}

} // namespace

// The record is only read here and its fields are copied, so the draft keeps no pointer to it. The
// API key is set for both kinds of draft, before the test for a record.
DestinationDraft::DestinationDraft(const StreamPresetRecord* preset, std::string givenKey, std::string apiKey)
    : id(makeUUID())
    , youtubeAPIKey(std::move(apiKey))
{
    if (!preset) {
        choice = DestinationChoice::youtube;
        name = "YouTube";
        url = StreamPlatforms::defaultIngest(StreamPlatform::youtube);
        return;
    }
    presetID = preset->id;
    choice = choiceOf(*preset);
    name = preset->name;
    url = preset->url;
    key = std::move(givenKey);
    chatTarget = preset->chatTarget;
}

} // namespace ostrel
