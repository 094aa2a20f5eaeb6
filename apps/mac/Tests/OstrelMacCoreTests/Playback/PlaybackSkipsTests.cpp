/*
 * Checks which stretches of the program playback jumps over: parts cut from a take, takes whose
 * movie is missing, and gaps that nothing fills. The constructor builds the ranges in time order
 * from the sequence and the clips kept per take; skipTarget and next then search them.
 */
#include "Playback/PlaybackSkips.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Range = PlaybackSkips::Range;

EditSequence sequenceOf(std::vector<SequenceTake> takes, std::vector<CompositorClip> extra = {})
{
    EditSequence sequence("/takes/a.mp4", std::move(takes));
    // place returns a changed compositor, so the result has to be stored back for the next clip to
    // build on it.
    for (auto& clip : extra)
        sequence.compositor = sequence.compositor.place(clip);
    return sequence;
}

SequenceTake take(std::uint64_t start, std::uint64_t length, bool missing = false)
{
    return {"/takes/t" + std::to_string(start) + ".mp4", start, length, 0, missing, std::nullopt};
}

TEST(PlaybackSkips, SkipsWhatEachTakeRemoved)
{
    EXPECT_TRUE(PlaybackSkips(EditSequence{}, {}).ranges.empty());
    EXPECT_TRUE(PlaybackSkips(sequenceOf({take(0, 10000)}), {}).ranges.empty());
    EXPECT_EQ(PlaybackSkips(sequenceOf({take(0, 10000)}), {std::vector<TimelineClip>{{"a", 0, 2000}, {"b", 5000, 8000}}}).ranges,
        (std::vector<Range>{{2000, 5000}, {8000, 10000}}));
    // An empty clip list means that everything was removed, so the whole take is skipped; no list
    // at all, as above, leaves the take uncut.
    EXPECT_EQ(PlaybackSkips(sequenceOf({take(0, 10000)}), {std::vector<TimelineClip>{}}).ranges, (std::vector<Range>{{0, 10000}}));
    EXPECT_EQ(PlaybackSkips(sequenceOf({take(0, 10000)}), {std::vector<TimelineClip>{{"a", 9000, 12000}}}).ranges,
        (std::vector<Range>{{0, 9000}}));
    EXPECT_EQ(PlaybackSkips(sequenceOf({take(0, 10000)}), {std::vector<TimelineClip>{{"a", 10000, 12000}}}).ranges,
        (std::vector<Range>{{0, 10000}}));
}

TEST(PlaybackSkips, GapsBetweenTakesAreSkippedUnlessSomethingFillsThem)
{
    const auto gap = sequenceOf({take(0, 4000), take(6000, 3000)});
    EXPECT_EQ(PlaybackSkips(gap, {}).ranges, (std::vector<Range>{{4000, 6000}}));
    // The image runs from 3000 to 7000 and so covers the gap from 4000 to 6000. Sound does the
    // same only with a source and a gain above 0.
    EXPECT_TRUE(PlaybackSkips(sequenceOf({take(0, 4000), take(6000, 3000)}, {{"i", "image", 1, 3000, 4000, "/i.png", 1}}), {}).ranges.empty());
    EXPECT_EQ(PlaybackSkips(sequenceOf({take(0, 4000), take(6000, 3000)}, {{"s", "audio", 1, 3000, 4000, "/s.m4a", 0}}), {}).ranges,
        (std::vector<Range>{{4000, 6000}}));
    EXPECT_EQ(PlaybackSkips(sequenceOf({take(0, 4000), take(6000, 3000)}, {{"s", "audio", 1, 3000, 4000, "", 1}}), {}).ranges,
        (std::vector<Range>{{4000, 6000}}));
    EXPECT_TRUE(PlaybackSkips(sequenceOf({take(0, 4000), take(6000, 3000)}, {{"s", "audio", 1, 3000, 4000, "/s.m4a", 0.5}}), {}).ranges.empty());
    EXPECT_EQ(PlaybackSkips(sequenceOf({take(0, 1000), take(1000, 1000, true)}), {}).ranges, (std::vector<Range>{{1000, 2000}}));
}

TEST(PlaybackSkips, FindsTheJumpFromAnyTime)
{
    const auto skips = PlaybackSkips(sequenceOf({take(0, 10000)}), {std::vector<TimelineClip>{{"a", 0, 2000}, {"b", 5000, 8000}}});
    EXPECT_EQ(skips.skipTarget(1999), std::nullopt);
    EXPECT_EQ(skips.skipTarget(2000), 5000u);
    // A range includes its start and excludes its end: 4999 still jumps to 5000, and 5000 plays
    // on.
    EXPECT_EQ(skips.skipTarget(4999), 5000u);
    EXPECT_EQ(skips.skipTarget(5000), std::nullopt);
    EXPECT_EQ(skips.next(1000), (Range{2000, 5000}));
    EXPECT_EQ(skips.next(5000), (Range{8000, 10000}));
    EXPECT_EQ(skips.next(10000), std::nullopt);
}

} // namespace
} // namespace ostrel
