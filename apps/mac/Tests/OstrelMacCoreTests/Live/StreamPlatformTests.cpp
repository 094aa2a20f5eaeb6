/*
 * Checks how a stream address is mapped to a platform, how stored platform names are read back,
 * and that the connector for an unconfigured build refuses sign-in with a message that points to
 * the stream key. The cases are plain calls with fixed inputs and share no state.
 */
#include "Live/PlatformAccountConnector.hpp"
#include "Live/StreamPlatform.hpp"

#include "ErrorMatchers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(StreamPlatform, InfersThePlatformFromTheWholeHostOrASubdomain)
{
    struct Case {
        const char* url;
        StreamPlatform expected;
    };
    // Matching ignores case and respects label borders: notyoutube.com ends in the same letters as
    // youtube.com but has no dot before them, so it stays custom. An address without a scheme or
    // without a host is custom too.
    const std::vector<Case> cases = {
        {"rtmps://a.rtmps.youtube.com:443/live2", StreamPlatform::youtube},
        {"rtmps://A.RTMPS.YouTube.COM/live2", StreamPlatform::youtube},
        {"rtmp://notyoutube.com/live", StreamPlatform::custom},
        {"rtmps://ingest.global-contribute.live-video.net/app", StreamPlatform::twitch},
        {"rtmp://live.twitch.tv/app", StreamPlatform::twitch},
        {"rtmp://ca.pscp.tv:80/x", StreamPlatform::x},
        {"", StreamPlatform::custom},
        {"youtube.com/live", StreamPlatform::custom},
        {"rtmp:///live", StreamPlatform::custom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(StreamPlatforms::infer(c.url), c.expected);
    }
    // Unlike hosts, raw names are matched with their exact case.
    EXPECT_EQ(StreamPlatforms::fromRawValue("YouTube"), std::nullopt);
    EXPECT_EQ(StreamPlatforms::fromRawValue("youtube"), StreamPlatform::youtube);
    // Round trip: the address offered for Twitch must itself be recognised as Twitch.
    EXPECT_EQ(StreamPlatforms::infer(StreamPlatforms::defaultIngest(StreamPlatform::twitch)), StreamPlatform::twitch);
    EXPECT_EQ(StreamPlatforms::defaultIngest(StreamPlatform::x), "");
    EXPECT_FALSE(StreamPlatforms::supportsChat(StreamPlatform::custom));
}

TEST(UnconfiguredPlatformConnector, RefusesSignIn)
{
    UnconfiguredPlatformConnector connector;
    EXPECT_THAT([&] { (void)connector.connect(StreamPlatform::twitch); },
        ostrel::testing::ThrowsError<PlatformAuthError>(
            "Twitch sign-in is not set up in this build yet. Paste the stream key from Twitch instead."));
}

} // namespace
} // namespace ostrel
