/*
 * Checks how placed motions become what is shown at one moment: look folds them into a shift, a
 * rate, a fade and captions, and frame joins that look with the click zoom into a single crop. The
 * helpers use linear easing and the anchor "x", so expected values can be worked out by hand. An
 * instance without a duration acts in full at exactly its own time, which lets a check sample 1000
 * alone.
 */
#include "Playback/PictureMotion.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The anchor "x" matches the id of the events in the caption checks; without such an event, a
// caption falls back to the middle of the picture.
MotionInstance placed(std::string preset, std::uint64_t atMs, std::uint64_t durationMs = 0, std::uint64_t holdMs = 0)
{
    MotionInstance instance{preset + "-x", preset, "camera", atMs, "x", {}};
    instance.params.durationMs = durationMs;
    instance.params.holdMs = holdMs;
    instance.params.easing = "linear";
    return instance;
}

MotionInstance pan(double dx, std::uint64_t atMs = 1000)
{
    auto instance = placed("pan", atMs);
    instance.params.dx = dx;
    return instance;
}

MotionInstance ramp(double rate)
{
    auto instance = placed("speed-ramp", 1000);
    instance.params.rate = rate;
    return instance;
}

TEST(PictureMotion, NoMotionIsThePlainLookOverTheZoom)
{
    const std::vector<ClickEvent> events = {{"e", 1000, 960, 540, 1, 0, "single", std::nullopt, ZoomEdit::standard()}};
    const auto frame = PictureMotion::frame(events, {}, 1000, 1920, 1080);
    EXPECT_EQ(frame.look, (PictureMotionLook{0, 0, 1, 0, {}, 1920, 1080}));
    EXPECT_EQ(frame.punch, PictureZoom::punch(events, 1000, 1920, 1080));
    auto disabled = pan(0.5);
    disabled.params.enabled = false;
    EXPECT_EQ(PictureMotion::look({disabled}, 1000, 1920, 1080, {}).shiftX, 0);
}

TEST(PictureMotion, PansRoundEachShiftAndRampsEaseInAndOut)
{
    // 0.08 of 1920 is 153.6, rounded to 154. Two pans give 154 + 154 = 308, whereas rounding the
    // sum 307.2 would give 307.
    EXPECT_EQ(PictureMotion::look({pan(0.08)}, 1000, 1920, 1080, {}).shiftX, 154);
    EXPECT_EQ(PictureMotion::look({pan(0.08), pan(0.08)}, 1000, 1920, 1080, {}).shiftX, 308);
    auto ramped = pan(0.08, 10000);
    ramped.params.durationMs = 1200;
    ramped.params.easing = "ease-in-out";
    // A duration of 1200 is centred on the motion's time, so it runs from 9400 to 10600 and is
    // back at zero on both ends.
    for (const std::uint64_t time : {9400u, 10600u, 9000u})
        EXPECT_EQ(PictureMotion::look({ramped}, time, 1920, 1080, {}).shiftX, 0) << time;
    EXPECT_EQ(PictureMotion::look({ramped}, 10000, 1920, 1080, {}).shiftX, 154);
}

TEST(PictureMotion, TheStrongestRampDecidesTheRateAndTheLargerFadeWins)
{
    // The ramp furthest from 1 wins: 1.6 is 0.6 away and beats 0.5, which is 0.5 away. At 0.5 and
    // 1.5 the distances are equal and the first one holds. A rate of 0 is raised to 0.5.
    const std::vector<std::pair<std::vector<double>, double>> cases = {
        {{0}, 0.5}, {{0.5}, 0.5}, {{2}, 2}, {{0.5, 1.6}, 1.6}, {{0.5, 1.5}, 0.5}};
    for (const auto& [rates, expected] : cases) {
        std::vector<MotionInstance> motion;
        for (const auto rate : rates)
            motion.push_back(ramp(rate));
        EXPECT_DOUBLE_EQ(PictureMotion::look(motion, 1000, 100, 100, {}).rate, expected);
    }
    auto soft = placed("transition", 1000, 1000);
    auto strong = placed("transition", 1250, 1000);
    EXPECT_DOUBLE_EQ(PictureMotion::look({soft, strong}, 1250, 100, 100, {}).fade, 1.0);
    // At 1100 the first fade is 100 past its centre with 500 on each side, giving 0.8; the second
    // is 150 short of its centre, giving 0.7. The larger is taken, not the sum.
    EXPECT_DOUBLE_EQ(PictureMotion::look({soft, strong}, 1100, 100, 100, {}).fade, 0.8);
    EXPECT_DOUBLE_EQ(PictureMotion::playingRate(0, 0.1), 0.25);
    EXPECT_DOUBLE_EQ(PictureMotion::playingRate(3, 2), 4);
    EXPECT_DOUBLE_EQ(PictureMotion::playingRate(1.5, 1), 1.5);
}

TEST(PictureMotion, CaptionsSitOnTheirMarkersInsideThePicture)
{
    const std::vector<ClickEvent> corner = {{"x", 0, 1900, 1070, 1, 0, "single", std::nullopt, std::nullopt}};
    const auto centred = PictureMotion::captions({placed("callout", 1000)}, 1000, 1920, 1080, {});
    ASSERT_EQ(centred.size(), 1u);
    EXPECT_EQ(centred[0], (PictureCaption{"callout", "Callout", 1, 960, 540, 220, 72}));
    // The marker at 1900, 1070 would push the 220 by 72 box out of the picture, so it stops at
    // 1920 - 220 = 1700 and 1080 - 72 = 1008.
    EXPECT_EQ(PictureMotion::captions({placed("callout", 1000)}, 1000, 1920, 1080, corner)[0].x, 1700);
    EXPECT_EQ(PictureMotion::captions({placed("callout", 1000)}, 1000, 1920, 1080, corner)[0].y, 1008);

    auto headline = placed("headline", 1000);
    EXPECT_EQ(PictureMotion::captions({headline}, 1000, 1920, 1080, {})[0].text, "Headline");
    auto lower = placed("lower-third", 1000);
    lower.params.text = "ignored";
    EXPECT_EQ(PictureMotion::captions({lower}, 1000, 1920, 1080, {})[0].text, "Lower third");

    auto bubble = placed("bubble-move", 2000, 1000);
    const std::vector<ClickEvent> anchor = {{"x", 0, 1000, 600, 1, 0, "single", std::nullopt, std::nullopt}};
    const auto half = PictureMotion::captions({bubble}, 1750, 1920, 1080, anchor);
    ASSERT_EQ(half.size(), 1u);
    // 1750 is halfway from the start at 1500 to the peak at 2000, and 512, 312 is the midpoint
    // between 24, 24 and the anchor 1000, 600.
    EXPECT_EQ(half[0], (PictureCaption{"bubble-move", "round", 0.5, 512, 312, 64, 64}));
    EXPECT_TRUE(PictureMotion::look({bubble}, 1750, 1920, 1080, anchor).showsOverlay());
}

TEST(PictureMotion, APanMovesACropInsideThePicture)
{
    const auto frame = PictureMotion::frame({}, {pan(100.0 / 1920)}, 1000, 1920, 1080);
    EXPECT_EQ(frame.look.shiftX, 100);
    // Shifting by 100 leaves a width of 1820; keeping the 16:9 shape gives a height of 1024,
    // centred with (1080 - 1024) / 2 = 28 above it.
    EXPECT_EQ(frame.punch, PictureZoom::punch(PictureZoom::Crop{100, 28, 1820, 1024}, 1920, 1080));
    const auto tiny = PictureMotion::frame({}, {pan(0.5)}, 1000, 1, 1);
    EXPECT_EQ(tiny.punch, PicturePunch::identity());
    EXPECT_EQ(tiny.look.shiftX, 1);
}

TEST(PictureMotion, InkScalesCalloutsAndTheClickActionSkipsKeys)
{
    EXPECT_EQ(PictureMotion::captionInk("headline", 1920, 1080, 960, 540), (PictureMotion::CaptionInk{16, 12, 8}));
    EXPECT_EQ(PictureMotion::captionInk("callout", 1920, 1080, 960, 540), (PictureMotion::CaptionInk{8, 6, 4}));
    EXPECT_FALSE(ZoomOnClick::offered("key"));
    EXPECT_TRUE(ZoomOnClick::offered("drag_end"));
    EXPECT_FALSE(ZoomOnClick::writes({"k", 0, 0, 0, 1, 0, "key", "a", std::nullopt}));
    // A click that already carries a zoom is left alone, so the action does not overwrite an edit.
    EXPECT_FALSE(ZoomOnClick::writes({"z", 0, 0, 0, 1, 0, "single", std::nullopt, ZoomEdit::standard()}));
    EXPECT_TRUE(ZoomOnClick::writes({"c", 0, 0, 0, 1, 0, "single", std::nullopt, std::nullopt}));
}

} // namespace
} // namespace ostrel
