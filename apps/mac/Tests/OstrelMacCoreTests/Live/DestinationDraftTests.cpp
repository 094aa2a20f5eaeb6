/*
 * Checks how a destination's editing draft is filled, either from a saved preset record or from
 * nothing. The cases build a record, hand it to the draft with the two keys that are passed
 * separately, and compare the fields that come out. They also pin the choice's text labels, which
 * must read back to the same choice.
 */
#include "Live/DestinationDraft.hpp"

#include "Live/StreamPresetEdit.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Fills the fields the cases share, so that platform and address are what varies between them.
StreamPresetRecord record(StreamPlatform platform, std::string url)
{
    StreamPresetRecord made;
    made.id = "p1";
    made.name = "Main";
    made.url = std::move(url);
    made.platform = platform;
    made.chatTarget = "channel";
    return made;
}

TEST(DestinationDraft, ChoosesThePlatformFromTheRecordAndOnlyTheAddressTellsWHIP)
{
    const struct {
        const char* label;
        StreamPlatform platform;
        const char* url;
        DestinationChoice choice;
    } cases[] = {
        {"youtube", StreamPlatform::youtube, "rtmps://a.rtmp.youtube.com/live2", DestinationChoice::youtube},
        {"twitch", StreamPlatform::twitch, "rtmp://live.twitch.tv/app", DestinationChoice::twitch},
        {"x", StreamPlatform::x, "rtmps://x.example/app", DestinationChoice::x},
        {"custom rtmps", StreamPlatform::custom, "rtmps://h/app", DestinationChoice::rtmp},
        {"custom https", StreamPlatform::custom, "https://h/whip", DestinationChoice::whip},
        {"custom HTTPS", StreamPlatform::custom, "HTTPS://h/whip", DestinationChoice::rtmp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto preset = record(c.platform, c.url);
        const DestinationDraft draft(&preset, "key1", "api1");
        EXPECT_EQ(draft.choice, c.choice);
        // The way back loses the transport: both custom choices return the one custom platform.
        EXPECT_EQ(DestinationChoices::platform(draft.choice), c.platform);
        EXPECT_EQ(draft.presetID, "p1");
        EXPECT_EQ(draft.key, "key1");
        EXPECT_EQ(draft.chatTarget, "channel");
        EXPECT_EQ(draft.youtubeAPIKey, "api1");
    }
    const auto preset = record(StreamPlatform::custom, "rtmp://h/app");
    // Each draft has an identity of its own, even when two are made from the same preset; presetID
    // is what ties them to the record.
    EXPECT_NE(DestinationDraft(&preset, "", "").id, DestinationDraft(&preset, "", "").id);
}

TEST(DestinationDraft, ANewDraftIsYouTubeAtItsIngestWithoutKeyOrChat)
{
    // Without a record the stream key passed in is dropped, while the YouTube API key is still
    // taken over.
    const DestinationDraft draft(nullptr, "ignored", "api1");
    EXPECT_EQ(draft.presetID, std::nullopt);
    EXPECT_EQ(draft.choice, DestinationChoice::youtube);
    EXPECT_EQ(draft.name, "YouTube");
    EXPECT_EQ(draft.url, StreamPlatforms::defaultIngest(StreamPlatform::youtube));
    EXPECT_EQ(draft.key, "");
    EXPECT_EQ(draft.chatTarget, "");
    EXPECT_EQ(draft.youtubeAPIKey, "api1");
}

TEST(DestinationChoice, ReadsOnlyItsExactLabels)
{
    EXPECT_EQ(DestinationChoices::fromRawValue("Custom RTMP"), DestinationChoice::rtmp);
    EXPECT_EQ(DestinationChoices::fromRawValue("Custom WHIP"), DestinationChoice::whip);
    for (const char* text : {"custom rtmp", "Custom", ""})
        EXPECT_EQ(DestinationChoices::fromRawValue(text), std::nullopt) << text;
    // The round trip also proves the labels distinct: if two choices shared one, the second would
    // read back as the first.
    for (const auto choice : DestinationChoices::all)
        EXPECT_EQ(DestinationChoices::fromRawValue(DestinationChoices::rawValue(choice)), choice);
}

} // namespace
} // namespace ostrel
