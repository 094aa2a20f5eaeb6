#include "Platform/Media/FrameGrid.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ostrel {
namespace {

// Where each of `times` goes on a grid of `step`, in order; none for one left out.
std::vector<std::optional<MediaTime>> placed(MediaTime step, const std::vector<MediaTime>& times,
    FrameGrid::Crowded crowded = FrameGrid::Crowded::leftOut)
{
    FrameGrid grid(step, crowded);
    std::vector<std::optional<MediaTime>> out;
    for (const MediaTime& time : times) {
        const auto at = grid.place(time);
        if (at)
            grid.take(time, *at);
        out.push_back(at);
    }
    return out;
}

MediaTime ms(std::int64_t milliseconds)
{
    return {milliseconds, 1000};
}

TEST(FrameGrid, PutsEachPictureInASlotOfItsOwnWithinASlotOfItsTime)
{
    const MediaTime slot {1, 30};
    const auto on = [&](std::int64_t index) { return std::optional<MediaTime>(slot * index); };
    struct Case {
        const char* label;
        MediaTime step;
        std::vector<MediaTime> times;
        std::vector<std::optional<MediaTime>> expected;
    };
    const Case cases[] = {
        {"pictures on the slots keep their times", slot, {slot * 0, slot * 1, slot * 3}, {on(0), on(1), on(3)}},
        {"a picture takes the slot it falls in, or the next free one", slot, {ms(0), ms(40), ms(59), ms(110)},
            {on(0), on(1), on(2), on(3)}},
        {"a picture just before its slot counts as on it", slot, {ms(0), ms(97)}, {on(0), on(3)}},
        // Both round to 1/30 s, and to one tick of 90 kHz: the second takes the next slot.
        {"two pictures a nanosecond apart", slot, {ms(0), slot, slot + MediaTime::fromNanoseconds(1)}, {on(0), on(1), on(2)}},
        // The picture of slot 2 comes nearer slot 3 than its own; the next, on time, keeps slot 3.
        {"a late picture then one on time", slot, {ms(0), ms(33), ms(84), ms(100), ms(167)},
            {on(0), on(1), on(2), on(3), on(5)}},
        // At 60 a second on a grid of 30 every other picture is left out and the rest stay within
        // a slot of their times.
        {"pictures closer together than the rate", slot, {ms(0), ms(17), ms(33), ms(50), ms(67), ms(83), ms(100)},
            {on(0), on(1), on(2), std::nullopt, on(3), std::nullopt, on(4)}},
        {"a picture at or before the last is left out", slot, {ms(0), ms(33), ms(33), ms(20)},
            {on(0), on(1), std::nullopt, std::nullopt}},
        {"the grid starts at the first picture", slot, {ms(10), ms(43), ms(77)},
            {ms(10), ms(10) + slot, ms(10) + slot * 2}},
        {"without a step the times stay", MediaTime::invalid(), {ms(0), ms(5), ms(5), ms(6)},
            {ms(0), ms(5), std::nullopt, ms(6)}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(placed(item.step, item.times), item.expected);
    }
}

// A compressed picture the ones after it may refer to is never left out for a crowded slot; one at
// or before the last cannot go into the track at all.
TEST(FrameGrid, PlacesACompressedPictureInTheNextFreeSlotHoweverCrowded)
{
    const MediaTime slot {1, 30};
    const std::vector<std::optional<MediaTime>> expected {slot * 0, slot * 1, slot * 2, slot * 3, std::nullopt, slot * 4};
    EXPECT_EQ(placed(slot, {ms(0), ms(17), ms(33), ms(50), ms(50), ms(67)}, FrameGrid::Crowded::placedLater), expected);
}

TEST(FrameGrid, AskingTwiceWithoutTakingPlacesThePictureAlike)
{
    FrameGrid grid({1, 30}, FrameGrid::Crowded::leftOut);
    grid.take(ms(0), ms(0));
    const auto first = grid.place(ms(40));
    EXPECT_EQ(grid.place(ms(40)), first) << "a retried picture is not pushed past itself";
    EXPECT_EQ(first, std::optional<MediaTime>(MediaTime {1, 30}));
}

} // namespace
} // namespace ostrel
