// The frame step of real movies: the interval read from the first picture track's rate, and the
// fallback for a file without pictures or one that cannot be read.
#include "Playback/TakeFrame.hpp"

#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;

TEST(TakeFrameIntegration, StepsByTheMoviesOwnFrameRate)
{
    const auto fast = TestHome::path() / "fast.mp4";
    testing::makeMovie(fast, {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=60:duration=1", "-c:v", "libx264", "-preset",
        "ultrafast", "-pix_fmt", "yuv420p"});
    EXPECT_NEAR(TakeFrame::interval(fast), 1.0 / 60, 1e-9);

    const auto sound = TestHome::path() / "sound.m4a";
    testing::makeMovie(sound, {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac"});
    EXPECT_DOUBLE_EQ(TakeFrame::interval(sound), TakeFrame::fallback);
    testing::writeText(TestHome::path() / "broken.mp4", "not a movie");
    EXPECT_DOUBLE_EQ(TakeFrame::interval(TestHome::path() / "broken.mp4"), TakeFrame::fallback);
    EXPECT_DOUBLE_EQ(TakeFrame::interval(TestHome::path() / "missing.mp4"), TakeFrame::fallback);
}

} // namespace
} // namespace ostrel
