/*
 * Checks the click zoom from event to drawn picture: active picks the zoom in force, crop turns it
 * into a pixel rectangle, punch expresses that as scale and shift, and affine maps it onto a
 * plane. Strength rises to the event's time and falls after it, with half the duration on each
 * side.
 */
#include "Playback/PictureZoom.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

ClickEvent zoomedAt(std::uint64_t timeMs, int x, int y, double magnitude = 1, std::uint64_t durationMs = 800,
    std::string easing = "ease-in-out")
{
    return {"e", timeMs, x, y, 1, 0, "single", std::nullopt, ZoomEdit{magnitude, durationMs, std::move(easing)}};
}

TEST(PictureZoom, FollowsTheWorkedExample)
{
    const std::vector<ClickEvent> events = {zoomedAt(10000, 1000, 500)};
    const auto peak = PictureZoom::punch(events, 10000, 1920, 1080);
    EXPECT_DOUBLE_EQ(peak.scaleX, 2);
    EXPECT_DOUBLE_EQ(peak.scaleY, 2);
    // The peak crop is 960 by 540 centred on 1000, 500, so its corner is at 520, 230.
    EXPECT_DOUBLE_EQ(peak.shiftX, -520.0 / 1920);
    EXPECT_DOUBLE_EQ(peak.shiftY, -230.0 / 1080);
    // Halfway out, the crop is three quarters of the frame, 1440 by 810. Its corner would be 1000
    // - 720 = 280 and 500 - 405 = 95, and 95 becomes the even 94.
    EXPECT_EQ(PictureZoom::crop(events, 10200, 1920, 1080), (PictureZoom::Crop{280, 94, 1440, 810}));
    EXPECT_EQ(PictureZoom::punch(events, 10400, 1920, 1080), PicturePunch::identity());
    const auto [x, y] = PictureZoom::placed(0.5, 0.5, peak);
    // The shift is added before scaling: (0.5 - 520 / 1920) * 2 is 0.4583.
    EXPECT_NEAR(x, 0.4583333, 1e-6);
    EXPECT_NEAR(y, 0.5740740, 1e-6);
}

TEST(PictureZoom, ClampsMagnitudesAndHonoursTheWindowExactly)
{
    EXPECT_EQ(PictureZoom::punch({zoomedAt(0, 960, 540, 2)}, 0, 1920, 1080), PictureZoom::punch({zoomedAt(0, 960, 540, 1)}, 0, 1920, 1080));
    EXPECT_EQ(PictureZoom::punch({zoomedAt(0, 960, 540, -1)}, 0, 1920, 1080), PicturePunch::identity());
    EXPECT_NE(PictureZoom::punch({zoomedAt(5000, 960, 540, 1, 0)}, 5000, 1920, 1080), PicturePunch::identity());
    EXPECT_EQ(PictureZoom::punch({zoomedAt(5000, 960, 540, 1, 0)}, 5001, 1920, 1080), PicturePunch::identity());
    // One millisecond before the end, the eased strength is too small to count, while the linear
    // one, 1/400, still does.
    EXPECT_EQ(PictureZoom::active({zoomedAt(5000, 960, 540)}, 5399), std::nullopt);
    EXPECT_TRUE(PictureZoom::active({zoomedAt(5000, 960, 540, 1, 800, "linear")}, 5399));
    EXPECT_EQ(PictureZoom::punch({zoomedAt(0, 960, 540)}, 0, 1, 1080), PicturePunch::identity());
    const auto sameAsDefault = PictureZoom::active({zoomedAt(0, 1, 1, 1, 800, "Ease-In")}, 200);
    const auto smooth = PictureZoom::active({zoomedAt(0, 1, 1, 1, 800, "ease-in-out")}, 200);
    EXPECT_EQ(sameAsDefault, smooth);
}

TEST(PictureZoom, TheEarlierOfEqualZoomsWinsAndCropsStayInside)
{
    const auto first = zoomedAt(1000, 100, 100);
    const auto second = zoomedAt(1000, 1800, 1000);
    EXPECT_EQ(PictureZoom::active({first, second}, 1000)->x, 100);
    EXPECT_EQ(PictureZoom::crop({zoomedAt(0, 0, 0)}, 0, 1920, 1080), (PictureZoom::Crop{0, 0, 960, 540}));
    EXPECT_EQ(PictureZoom::crop({zoomedAt(0, 1919, 1079)}, 0, 1920, 1080), (PictureZoom::Crop{960, 540, 960, 540}));
    const auto odd = PictureZoom::punch({zoomedAt(0, 960, 540)}, 0, 1921, 1081);
    // The crop has even sides, 960 by 540, so the scale comes from the real crop size and is
    // slightly above 2.
    EXPECT_DOUBLE_EQ(odd.scaleX, 1921.0 / 960);
    EXPECT_DOUBLE_EQ(odd.scaleY, 1081.0 / 540);
}

TEST(PictureZoom, TheAffineFillsThePlaneWithTheCrop)
{
    const PicturePunch punch{2, 2, -0.25, -0.25};
    const PicturePlane plane{10, 20, 400, 200};
    const auto down = PictureZoom::affine(punch, plane, true);
    const auto [left, top] = down.applied(10 + 0.25 * 400, 20 + 0.25 * 200);
    EXPECT_DOUBLE_EQ(left, 10);
    EXPECT_DOUBLE_EQ(top, 20);
    const auto up = PictureZoom::affine(punch, plane, false);
    // With y pointing up, the plane's top edge is 20 + 200 = 220, and the crop's top is measured
    // down from there.
    const auto [upLeft, upTop] = up.applied(10 + 0.25 * 400, 220 - 0.25 * 200);
    EXPECT_DOUBLE_EQ(upLeft, 10);
    EXPECT_DOUBLE_EQ(upTop, 220);
    EXPECT_EQ(PictureZoom::affine(punch, {0, 0, 1, 100}, true), PictureAffine{});
    EXPECT_EQ(PictureZoom::affine(PicturePunch::identity(), plane, true), PictureAffine{});
    EXPECT_TRUE((PicturePunch{1.0000005, 1, 0, -0.0000005}.showsFullFrame()));
}

} // namespace
} // namespace ostrel
