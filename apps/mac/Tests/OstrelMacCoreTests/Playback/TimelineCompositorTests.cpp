/*
 * Checks how a board of timed, layered clips is judged and cut up for playback. Takes become clips
 * through from(), place() returns a board with one more clip, and the questions about lines,
 * overlaps and spans are answered from that clip list. Times are whole milliseconds, and a clip's
 * end is exclusive. The order of the list matters as well, because it settles which of two clips
 * on one layer lies on top.
 */
#include "Takes/TimelineCompositor.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ostrel {
namespace {

CompositorClip clip(std::string id, std::string kind, std::int64_t layer, std::uint64_t start, std::uint64_t length,
    double gain = 1.0)
{
    return {std::move(id), std::move(kind), layer, start, length, "/takes/" + id + ".mp4", gain};
}

TimelineCompositor twoTakes()
{
    return TimelineCompositor::from({{"/takes/a.mp4", 0, 4000, 0, false, std::nullopt},
        {"/takes/b.mp4", 4000, 3000, 0, true, std::nullopt}});
}

// Keeps the order of the clips, so comparing the result also checks stacking order.
std::vector<std::string> ids(const std::vector<CompositorClip>& clips)
{
    std::vector<std::string> result;
    for (const auto& each : clips)
        result.push_back(each.id);
    return result;
}

TEST(TimelineCompositor, AnEmptyBoardIsALineWithNothingToShowOrHear)
{
    // With no clips there is nothing to break a line, so both line checks hold for a board of zero
    // length.
    const TimelineCompositor empty;
    EXPECT_EQ(empty.durationMs(), 0u);
    EXPECT_TRUE(empty.isEndToEnd());
    EXPECT_TRUE(empty.isContiguousLine());
    EXPECT_FALSE(empty.overlaps());
    EXPECT_TRUE(empty.stackSpans().empty());
}

TEST(TimelineCompositor, TheDefaultBoardOfTwoTakesPlaysEndToEnd)
{
    const auto board = twoTakes();
    EXPECT_EQ(ids(board.clips), (std::vector<std::string>{"take-0", "take-1"}));
    EXPECT_EQ(board.clips[1].source, "/takes/b.mp4");
    EXPECT_EQ(board.durationMs(), 7000u);
    EXPECT_TRUE(board.isEndToEnd());
    const auto spans = board.stackSpans();
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ((std::pair{spans[0].startMs, spans[0].endMs}), (std::pair<std::uint64_t, std::uint64_t>{0, 4000}));
    EXPECT_EQ(ids(spans[1].clips), std::vector<std::string>{"take-1"});

    // A changed gain leaves the picture line whole but rules out plain end-to-end playback, which
    // is the difference between the two checks.
    auto quieter = board;
    quieter.clips[1].gain = 0.5;
    EXPECT_FALSE(quieter.isEndToEnd());
    EXPECT_TRUE(quieter.isContiguousLine());

    auto late = board;
    // The first take now runs from 500 to 4500, which leaves a gap at the start and also runs into
    // the second take at 4000.
    late.clips[0].startMs = 500;
    EXPECT_FALSE(late.isEndToEnd());
    EXPECT_FALSE(late.isContiguousLine());
}

TEST(TimelineCompositor, SoundAndLayersCutThePictureIntoStackedSpans)
{
    // Cuts fall at the start and end of every clip, sound included: 1000 comes from the music
    // alone. The music still stays out of the spans' clip lists, which hold only what is seen.
    auto board = twoTakes().place(clip("music", "audio", 0, 1000, 1000)).place(clip("over", "video", 1, 2000, 1000));
    EXPECT_FALSE(board.isEndToEnd());
    const auto spans = board.stackSpans();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> bounds;
    for (const auto& span : spans)
        bounds.emplace_back(span.startMs, span.endMs);
    EXPECT_EQ(bounds, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 1000}, {1000, 2000}, {2000, 3000},
                          {3000, 4000}, {4000, 7000}}));
    EXPECT_EQ(ids(spans[1].clips), std::vector<std::string>{"take-0"});
    EXPECT_EQ(ids(spans[2].clips), (std::vector<std::string>{"take-0", "over"}));

    EXPECT_TRUE(TimelineCompositor{{clip("still", "image", 0, 0, 3000)}}.stackSpans().size() == 1);
    // Sound without any picture yields no span at all, whereas a lone still yields one.
    EXPECT_TRUE(TimelineCompositor{{clip("song", "audio", 0, 0, 3000)}}.stackSpans().empty());
}

TEST(TimelineCompositor, SameLayerTiesFollowTheFirstPlaceOfEachId)
{
    TimelineCompositor board{{clip("b", "image", 2, 0, 100), clip("a", "text", 2, 0, 100), clip("low", "card", -1, 0, 100)}};
    EXPECT_EQ(ids(board.stacked(50)), (std::vector<std::string>{"low", "b", "a"}));
    // Placing an id that is already on the board takes the old clip out and appends the new one,
    // so b moves above a though its layer is unchanged.
    board = board.place(clip("b", "image", 2, 0, 100));
    EXPECT_EQ(ids(board.clips), (std::vector<std::string>{"a", "low", "b"}));
    EXPECT_EQ(ids(board.stacked(50)), (std::vector<std::string>{"low", "a", "b"}));
}

TEST(TimelineCompositor, ClipsTouchWithoutOverlappingAndNeverLastZero)
{
    // The first clip ends at 1000 where the second starts, and that shared instant belongs to the
    // second only.
    EXPECT_FALSE(TimelineCompositor::overlaps(clip("a", "video", 0, 0, 1000), clip("b", "video", 0, 1000, 1000)));
    EXPECT_TRUE(TimelineCompositor::overlaps(clip("a", "video", 0, 0, 1001), clip("b", "video", 0, 1000, 1000)));
    // A length of zero is raised to 1 ms, so the clip covers 500 and nothing else.
    const auto instant = clip("i", "image", 0, 500, 0);
    EXPECT_EQ(instant.durationMs, 1u);
    EXPECT_TRUE(instant.contains(500));
    EXPECT_FALSE(instant.contains(501));
    // The end is held at the largest value; a plain sum would wrap round to 94 and put the end
    // before the start.
    const auto huge = clip("h", "image", 0, std::numeric_limits<std::uint64_t>::max() - 5, 100);
    EXPECT_EQ(huge.endMs(), std::numeric_limits<std::uint64_t>::max());
}

TEST(TimelineCompositor, SilentGainsAreNotHeard)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A clip is heard if its gain is above zero and its kind carries sound. The image fails at
    // full gain, and NaN fails like zero.
    const std::vector<CompositorClip> clips{clip("a", "audio", 0, 0, 100, 0), clip("b", "audio", 0, 0, 100, -1),
        clip("c", "audio", 0, 0, 100, nan), clip("d", "video", 0, 0, 100, 0.25), clip("e", "image", 0, 0, 100, 1),
        clip("f", "audio", 0, 0, 100, 2)};
    std::vector<std::string> heard;
    for (const auto& each : clips) {
        if (each.heard())
            heard.push_back(each.id);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"d", "f"}));
}

} // namespace
} // namespace ostrel
