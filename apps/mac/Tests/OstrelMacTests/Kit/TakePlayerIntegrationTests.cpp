// The player kit on real movies made by ffmpeg: frame steps at the movie's own rate, thumbnails
// upright and fitted.
#include "Kit/TakeThumbs.hpp"
#include "Kit/TakeTransport.hpp"
#include "Platform/Media/FakePlayer.hpp"

#include "QtTestApplication.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <QTest>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;

TEST(TakePlayer, StepsByTheFrameIntervalOfTheMovie)
{
    const auto movie = TestHome::path() / "take-25.mp4";
    // At 25 frames a second one frame lasts 1 / 25 = 0.04 s, so a step forward from 0.4 s has to
    // land on 0.44 s.
    testing::makeMovie(movie, {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25", "-t", "1", "-pix_fmt", "yuv420p"});
    FakePlayer player;
    TakeTransport transport;
    (void)player.replace(movie);
    // The fake player gets its duration and time by hand; only the frame rate has to come from the
    // file.
    player.setDuration(1);
    player.setTime(0.4);
    std::optional<double> stepped;
    transport.step(true, player, [&](std::optional<double> seconds) { stepped = seconds; });
    // The step answers through a callback, possibly after the rate has been read, so the result is
    // waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stepped.has_value(); }, 5000));
    EXPECT_NEAR(*stepped, 0.44, 1e-9);
    EXPECT_DOUBLE_EQ(transport.frameInterval(), 0.04);
}

TEST(TakePlayer, ThumbnailsAreUprightAndFitIn480By270)
{
    const auto plain = TestHome::path() / "plain.mp4";
    const auto turned = TestHome::path() / "turned.mp4";
    testing::makeTake(plain, 2);
    // The stream is copied, so the stored pixels stay landscape and only the rotate tag says that
    // the movie is turned. A reader that ignores the tag would give a landscape picture here.
    testing::makeMovie(turned, {"-i", plain.string(), "-c", "copy", "-metadata:s:v:0", "rotate=90"});
    TakeThumbs thumbs;
    thumbs.load(plain.string());
    thumbs.load(turned.string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbs.storedCount() == 2; }, 10000));
    const auto* landscape = thumbs.info(plain.string());
    const auto* portrait = thumbs.info(turned.string());
    ASSERT_TRUE(landscape && portrait);
    EXPECT_EQ(landscape->image.size(), QSize(480, 270));
    // The height is the limit for a turned movie: 270 high, and narrower than that.
    EXPECT_EQ(portrait->image.height(), 270);
    EXPECT_LT(portrait->image.width(), portrait->image.height());
    EXPECT_EQ(landscape->durationMs, 2000u);
    EXPECT_EQ(thumbs.lengthMs(plain.string()), std::optional<std::uint64_t>(2000));
    EXPECT_TRUE(landscape->date.has_value());
}

} // namespace
} // namespace ostrel
