/*
 * Checks the rules of the camera's two streams: who may start them, how users are counted, and
 * which property changes they accept. The source is open to readers, while the sink takes a single
 * client, which is admitted by authorization even before the stream starts and released by a stop.
 * Tests that need separate states build a new rig.
 */
#include "OstrelCamera/CameraStream.hpp"

#include "OstrelCameraKit/CameraFrameError.hpp"

#include "CameraTestRig.hpp"
#include "ErrorMatchers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::CameraRig;
using testing::studioClient;
using testing::ThrowsError;

TEST(CameraStream, SinkAdmitsOnlyTheStudioAndOneClientAtATime)
{
    CameraRig rig;
    const CameraClient unsigned_{5, std::nullopt};
    // The capital letter tests that the sink compares identifiers exactly.
    const CameraClient otherCase{6, "com.ostrel.Desktop"};
    EXPECT_TRUE(rig.source().authorizedToStartStream(unsigned_));
    EXPECT_FALSE(rig.sink().authorizedToStartStream(unsigned_));
    EXPECT_FALSE(rig.sink().authorizedToStartStream(otherCase));
    // A refused request must not leave its client behind, or it would block the studio.
    EXPECT_FALSE(rig.sink().client());

    EXPECT_TRUE(rig.sink().authorizedToStartStream(studioClient(1)));
    // The same client may ask again; another is refused until the sink is stopped.
    EXPECT_TRUE(rig.sink().authorizedToStartStream(studioClient(1)));
    EXPECT_FALSE(rig.sink().authorizedToStartStream(studioClient(2)));
    EXPECT_EQ(rig.sink().client(), studioClient(1));

    rig.sink().startStream();
    rig.sink().stopStream();
    EXPECT_TRUE(rig.sink().authorizedToStartStream(studioClient(2)));
}

TEST(CameraStream, ExtraStopsKeepUsersAtZeroAndClearTheSinkAgain)
{
    CameraRig rig;
    // A stop without a start must not take the count below zero, or a later start would not
    // register as a user.
    rig.sink().stopStream();
    EXPECT_EQ(rig.sink().users(), 0);
    ASSERT_TRUE(rig.sink().authorizedToStartStream(studioClient(1)));
    // Admission alone adds no user, so the stop has to release the client even when the count is
    // already zero.
    rig.sink().stopStream();
    EXPECT_FALSE(rig.sink().client());
    EXPECT_EQ(rig.sink().users(), 0);
}

TEST(CameraStream, PropertyChangesAreCheckedAgainstTheFormatsAndRate)
{
    struct Case {
        const char* label;
        StreamPropertyRequest request;
        // Null when the request must be accepted.
        const char* refusal;
        std::int64_t indexAfter;
    };
    // In the last case the index is stored before the rate is checked, so it stays at 1 although
    // the call throws. Rates are compared by value: 2/60 s equals 1/30 s.
    const Case cases[] = {
        {"index 2", {2, std::nullopt}, "Choose a supported camera format.", 0},
        {"index -1", {-1, std::nullopt}, "Choose a supported camera format.", 0},
        {"BGRA", {1, std::nullopt}, nullptr, 1},
        {"60 fps", {std::nullopt, MediaTime{1, 60}}, "Ostrel Camera runs at 30 frames per second.", 0},
        {"2/60 s is 30 fps", {std::nullopt, MediaTime{2, 60}}, nullptr, 0},
        {"BGRA at 60 fps keeps the index", {1, MediaTime{1, 60}}, "Ostrel Camera runs at 30 frames per second.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CameraRig rig;
        if (c.refusal)
            EXPECT_THAT([&] { rig.source().setStreamProperties(c.request); }, ThrowsError<CameraFrameError>(c.refusal));
        else
            rig.source().setStreamProperties(c.request);
        EXPECT_EQ(rig.source().activeFormatIndex(), c.indexAfter);
    }
}

TEST(CameraStream, PublishesBothFormatsAndTheSinkQueueValues)
{
    CameraRig rig;
    for (CameraStream* stream : {&rig.source(), &rig.sink()}) {
        // An assertion, because the lines below index into the list.
        ASSERT_EQ(stream->formats().size(), 2U);
        EXPECT_EQ(stream->formats()[0].description, (VideoFormatDescription{pixelFormat420v, 1920, 1080}));
        EXPECT_EQ(stream->formats()[1].description, (VideoFormatDescription{pixelFormatBGRA, 1920, 1080}));
        EXPECT_EQ(stream->formats()[1].minFrameDuration, (MediaTime{1, 30}));
    }
    // The source starts on video-range YUV at index 0, the sink on BGRA at index 1.
    EXPECT_EQ(rig.source().streamProperties(), (StreamProperties{0, MediaTime{1, 30}}));
    EXPECT_EQ(rig.sink().streamProperties(), (StreamProperties{1, MediaTime{1, 30}, 3, 1, 0, false}));
    EXPECT_EQ(rig.sink().localizedName(), "Ostrel Program Input");
    EXPECT_EQ(rig.source().localizedName(), "Ostrel Camera");
    EXPECT_EQ(rig.sink().streamID(), "E331B07C-A49B-4A5E-BA95-210BFDB95324");
}

} // namespace
} // namespace ostrel
