/*
 * Checks the viewport that maps program time to lane points and back. Its two values are a zoom,
 * where 1 fits the whole program into the lane, and a scroll offset in points. Methods return a
 * new viewport, and program length and lane width are passed in with nearly every call because the
 * viewport stores neither.
 */
#include "Playback/TimelineViewport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

TEST(TimelineViewport, ClampsZoomAndScrollToTheProgram)
{
    EXPECT_EQ(TimelineViewport::fit().clamped(60000, 800), TimelineViewport::fit());
    EXPECT_TRUE((TimelineViewport{1.0000005, 0}.isFit()));
    EXPECT_FALSE((TimelineViewport{1.00001, 0}.isFit()));
    // The limit is 400 points per second: 10 s need 4000 points, four times a 1000-point lane.
    EXPECT_DOUBLE_EQ(TimelineViewport::maxZoom(10000, 1000), 4);
    EXPECT_DOUBLE_EQ(TimelineViewport::maxZoom(60000, 800), 30);
    // Zoom is limited before scroll. At zoom 4 the furthest offset is 4000 - 1000 = 3000; at zoom
    // 10 the 5000 would have been allowed.
    EXPECT_EQ((TimelineViewport{10, 5000}.clamped(10000, 1000)), (TimelineViewport{4, 3000}));
    // A width that cannot be used counts as no lane, so a time maps to 0 less the scroll, and no
    // division by it takes place.
    for (const double width : {0.0, -5.0, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(width);
        const TimelineViewport view{2, 30};
        EXPECT_DOUBLE_EQ(TimelineViewport::maxZoom(10000, width), 1);
        EXPECT_DOUBLE_EQ(view.x(std::uint64_t{500}, 10000, width), -30);
        EXPECT_EQ(view.ms(100, 10000, width), 0u);
        EXPECT_EQ(view.marks(10000, width, 72), std::vector<std::uint64_t>{0});
        EXPECT_EQ(view.thumb(width), TimelineViewport::Thumb{});
    }
}

TEST(TimelineViewport, MapsPointsAndTimesBothWays)
{
    const TimelineViewport view{2, 500};
    EXPECT_EQ(view.ms(-900, 10000, 1000), 0u);
    EXPECT_EQ(view.ms(5000, 10000, 1000), 10000u);
    EXPECT_EQ(TimelineViewport::fit().ms(123.45, 10000, 1000), 1235u);
    // The time under point 400 is (400 + 500) / 2000 of 10 s, or 4500 ms, and it must stay there
    // after zooming.
    const auto zoomed = view.zoomed(3, 400, 10000, 1000);
    EXPECT_EQ(zoomed.ms(400, 10000, 1000), view.ms(400, 10000, 1000));
    EXPECT_EQ(view.zoomedBy(-1, 400, 10000, 1000), view);
    EXPECT_DOUBLE_EQ(TimelineViewport::factor(100), TimelineViewport::factor(40));
    EXPECT_DOUBLE_EQ(TimelineViewport::factor(-40), 0.6703200460356393);
    EXPECT_DOUBLE_EQ(TimelineViewport::factorMagnification(-0.9), 0.2);
    EXPECT_EQ(view.scrolled(NAN, 10000, 1000), view);
}

TEST(TimelineViewport, FollowsThePlayheadOnlyWhenZoomedIn)
{
    EXPECT_EQ(TimelineViewport::fit().following(9900, 10000, 1000), TimelineViewport::fit());
    const TimelineViewport view{4, 0};
    // 2375 ms lies at point 950, still visible but near the right edge, so following scrolls until
    // it is 80 points from the left. Revealing leaves it alone.
    const auto followed = view.following(2375, 10000, 1000);
    EXPECT_DOUBLE_EQ(followed.offset, 870);
    EXPECT_DOUBLE_EQ(followed.x(std::uint64_t{2375}, 10000, 1000), 80);
    EXPECT_DOUBLE_EQ(view.following(9900, 10000, 1000).offset, 3000);
    EXPECT_EQ(view.revealing(2375, 10000, 1000), view);
    EXPECT_TRUE(view.shows(2400, 2600, 10000, 1000));
    EXPECT_FALSE(view.shows(2600, 3000, 10000, 1000));
    EXPECT_EQ(view.thumb(1000), (TimelineViewport::Thumb{0, 0.25}));
}

TEST(TimelineViewport, TheSliderIsLogarithmicAndTheRulerSkipsTheEnd)
{
    const std::uint64_t sixteenFold = 40000;
    EXPECT_DOUBLE_EQ(TimelineViewport::sliderValue(4, sixteenFold, 1000), 0.5);
    EXPECT_DOUBLE_EQ(TimelineViewport::zoomForSlider(0.5, sixteenFold, 1000), 4);
    EXPECT_DOUBLE_EQ(TimelineViewport::sliderValue(1, sixteenFold, 1000), 0);
    std::vector<std::uint64_t> minutes;
    for (std::uint64_t at = 0; at <= 540000; at += 60000)
        minutes.push_back(at);
    // Marks a minute apart are 120 points from each other; half a minute would be 60, below the
    // minimum of 72.
    EXPECT_EQ(TimelineViewport::fit().marks(600000, 1200, 72), minutes);
    EXPECT_EQ(TimelineViewport::label(65300, 500), "1:05.3");
    EXPECT_EQ(TimelineViewport::label(65300, 1000), "1:05");
    // Minutes run on past 60 instead of turning into hours.
    EXPECT_EQ(TimelineViewport::label(3725000, 60000), "62:05");
}

} // namespace
} // namespace ostrel
