/*
 * Checks the arithmetic that places takes in a sequence: how a slot divides in time, how a picture
 * is scaled into a canvas, which take's effects apply at a playhead, and which take a pick refers
 * to. The calls are given literal values and touch no files, so the tests can run in any order.
 */
#include "Editor/EditorPicks.hpp"
#include "Editor/SequenceFit.hpp"
#include "Editor/TakeSpans.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

MediaTime seconds(double value)
{
    return MediaTime::fromSeconds(value, 600);
}

TEST(SequenceTrack, SplitsASlotIntoLeadMediaAndTail)
{
    using Layout = SequenceTrack::Layout;
    EXPECT_EQ(SequenceTrack::layout({seconds(0), seconds(5)}, seconds(5)), (Layout{seconds(0), {seconds(0), seconds(5)}, seconds(0)}));
    // The source is cut at the same point the slot's lead ends: 0.2 s of lead, 3.8 s of media
    // starting at 0.2 s, and the remaining 5 - 0.2 - 3.8 = 1 s as tail.
    EXPECT_EQ(SequenceTrack::layout({seconds(0.2), seconds(3.8)}, seconds(5)),
        (Layout{seconds(0.2), {seconds(0.2), seconds(3.8)}, seconds(1)}));
    EXPECT_EQ(SequenceTrack::layout({seconds(0), seconds(9)}, seconds(5)), (Layout{seconds(0), {seconds(0), seconds(5)}, seconds(0)}));
    // An invalid start means no usable media, so the whole 5 s slot becomes lead.
    EXPECT_EQ(SequenceTrack::layout({MediaTime::invalid(), seconds(1)}, seconds(5)),
        (Layout{seconds(5), {MediaTime::zero(), MediaTime::zero()}, MediaTime::zero()}));
    EXPECT_EQ(SequenceTrack::layout({seconds(0), seconds(1)}, seconds(0)).media.duration, MediaTime::zero());
}

TEST(SequenceFit, FitsTurnedPicturesWholeAndCentred)
{
    const auto landscape = SequenceFit::transform({1920, 1080}, MediaTransform::identity(), {1280, 720});
    EXPECT_DOUBLE_EQ(landscape.a, 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(landscape.tx, 0);
    // Height limits the scale: 1080 / 1920 = 0.5625. The width becomes 607.5, leaving (1920 -
    // 607.5) / 2 = 656.25 on each side.
    const auto portrait = SequenceFit::transform({1080, 1920}, MediaTransform::identity(), {1920, 1080});
    EXPECT_DOUBLE_EQ(portrait.d, 0.5625);
    EXPECT_DOUBLE_EQ(portrait.tx, 656.25);

    const MediaTransform quarter{0, 1, -1, 0, 0, 0};
    const auto turned = SequenceFit::transform({1920, 1080}, quarter, {1080, 1920});
    // The turn alone sends (1920, 0) to (0, 1920) and leaves the picture at negative x, so the fit
    // must also shift it right by 1080.
    const auto [x, y] = turned.applied(1920, 0);
    EXPECT_NEAR(x, 1080, 1e-9);
    EXPECT_NEAR(y, 1920, 1e-9);
    EXPECT_EQ(SequenceFit::shownSize({1920, 1080}, quarter), (MediaSize{1080, 1920}));
    // A zero side would make the scale a division by zero; the given transform comes back
    // unchanged.
    EXPECT_EQ(SequenceFit::transform({0, 1080}, quarter, {10, 10}), quarter);
}

TEST(TakeSpans, KeepsTheEffectsOfTheTakeUnderThePlayhead)
{
    const std::vector<ClickEvent> events = {{"a", 500, 0, 0, 1, 0, "single", std::nullopt, std::nullopt},
        {"b", 1000, 0, 0, 1, 0, "single", std::nullopt, std::nullopt}, {"c", 2500, 0, 0, 1, 0, "single", std::nullopt, std::nullopt}};
    const std::vector<MotionInstance> motion = {{"m", "pan", "camera", 999, "a", {}}};
    EXPECT_EQ(TakeSpans::effects(events, motion, {{0, 1000}}, 0).events.size(), 3u);
    const std::vector<TakeSpans::Span> spans = {{0, 1000}, {1000, 3000}};
    // Spans include their start and exclude their end, so the click at exactly 1000 belongs to the
    // second take.
    const auto second = TakeSpans::effects(events, motion, spans, 1000);
    EXPECT_EQ(second.events.size(), 2u);
    EXPECT_TRUE(second.motion.empty());
    // A playhead past the last span uses the last take.
    EXPECT_EQ(TakeSpans::effects(events, motion, spans, 5000), second);
    EXPECT_EQ(TakeSpans::effects(events, motion, spans, 10).motion.size(), 1u);
}

TEST(EditorPicks, PicksBelongToTheirTakeWrittenAnyWay)
{
    const ClipPick pick{std::filesystem::path("/takes/x/../a.mp4"), "clip-2"};
    EXPECT_EQ(pick.focused(std::filesystem::path("/takes/a.mp4")), pick);
    EXPECT_EQ(pick.idFor(std::filesystem::path("/takes/b.mp4")), "");
    EXPECT_EQ((ClipPick{std::filesystem::path("/takes/a.mp4"), ""}.focused(std::filesystem::path("/takes/a.mp4"))), ClipPick::none());
    EXPECT_EQ(ClipPick::none().idFor(std::nullopt), "");

    const LinePick line{"/takes/c.mp4", 4};
    const EditSequence one("/takes/c.mp4", {{"/takes/c.mp4", 0, 1, 0, false, std::nullopt}});
    EXPECT_EQ(line.takeIndex(one, std::filesystem::path("/takes/c.mp4")), 0u);
    // With a single take the shown movie must match the line's path; with several, the path is
    // looked up among the takes instead.
    EXPECT_EQ(line.takeIndex(one, std::filesystem::path("/takes/d.mp4")), std::nullopt);
    const EditSequence three("/takes/a.mp4", {{"/takes/a.mp4", 0, 1, 0, false, std::nullopt},
        {"/takes/b.mp4", 1, 1, 0, false, std::nullopt}, {"/takes/c.mp4", 2, 1, 0, false, std::nullopt}});
    EXPECT_EQ(line.takeIndex(three, std::filesystem::path("/takes/a.mp4")), 2u);
}

} // namespace
} // namespace ostrel
