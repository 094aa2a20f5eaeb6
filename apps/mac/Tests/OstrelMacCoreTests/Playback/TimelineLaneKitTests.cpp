/*
 * Checks the calculations that turn an edit and a viewport into what the timeline lanes draw and
 * offer: menu states, bar titles and numbers, waveform heights, cut shading, and positions in
 * points. Helpers build sequences whose takes stay fixed while the placed clips vary, so a changed
 * menu comes from the placement. Input goes through laneEvent, which returns either a new viewport
 * or nothing, the latter meaning that the scroll belongs to someone else. Fractions are of the
 * whole program, points are of the lane.
 */
#include "Playback/TimelineLaneKit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

using TimelineLaneKit::LaneInput;

CompositorClip video(const std::string& id, std::int64_t layer, std::uint64_t start, std::uint64_t length)
{
    return CompositorClip(id, "video", layer, start, length, "/takes/" + id + ".mp4", 1.0);
}

// The first argument is the owner, the same file as the first take. The clips passed in need not
// agree with the three takes, which is how the tests get gaps and layers.
EditSequence threeTakes(std::vector<CompositorClip> clips)
{
    return EditSequence("/takes/a.mp4",
        {{"/takes/a.mp4", 0, 1000, 0, false, 1000}, {"/takes/b.mp4", 1000, 1000, 0, false, 1000},
            {"/takes/c.mp4", 2000, 1000, 0, false, 1000}},
        TimelineCompositor{std::move(clips)});
}

// Flags come back in menu order, so a vector of five can be compared in one go.
std::vector<bool> enabled(const std::vector<TimelineLaneKit::MenuItem>& items)
{
    std::vector<bool> flags;
    for (const auto& item : items)
        flags.push_back(item.enabled);
    return flags;
}

TEST(TimelineLaneKit, EnablesTheTakeMenuByPlaceLineAndOwner)
{
    // Here each clip starts where the one before ends. The next two boards break that, one with
    // 500 ms of nothing after a, the other with b on a higher layer from 500 on.
    const auto line = threeTakes({video("a", 0, 0, 1000), video("b", 0, 1000, 1000), video("c", 0, 2000, 1000)});
    const auto gap = threeTakes({video("a", 0, 0, 1000), video("b", 0, 1500, 1000)});
    const auto layered = threeTakes({video("a", 0, 0, 1000), video("b", 1, 500, 1000)});
    const auto cardsOnly = threeTakes({CompositorClip("t", "card", 1, 0, 1000, "Title", 1.0)});
    const auto noClips = threeTakes({});
    // Items: edit, earlier, later, overlap, remove.
    const struct {
        // Moving earlier or later needs takes that form a line, and also a neighbour on that side.
        // A board holding only a card counts as no line, but one without clips leaves both moves
        // open. Removal is refused for the owner and when there is no sequence.
        const char* label;
        std::optional<EditSequence> sequence;
        int index;
        std::vector<bool> flags;
    } cases[] = {
        {"first of a line", line, 0, {true, false, true, true, false}}, // the owner stays
        {"middle of a line", line, 1, {true, true, true, true, true}},
        {"last of a line", line, 2, {true, true, false, true, true}},
        {"a gap", gap, 1, {true, false, false, true, true}},
        {"layered", layered, 1, {true, false, false, true, true}},
        {"only cards", cardsOnly, 1, {true, false, false, true, true}},
        {"no clips", noClips, 1, {true, true, true, true, true}},
        {"no sequence", std::nullopt, 1, {true, true, true, true, false}},
        {"outside the takes", line, 7, {true, true, true, true, true}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EditorStage::TakeMark mark;
        mark.index = item.index;
        EXPECT_EQ(enabled(TimelineLaneKit::takeMenu(mark, 3, item.sequence)), item.flags);
    }
    EditorStage::TakeMark only;
    // A lone take has nowhere to go, even though the sequence passed in is a proper line.
    const auto single = TimelineLaneKit::takeMenu(only, 1, line);
    EXPECT_FALSE(single[1].enabled);
    EXPECT_FALSE(single[2].enabled);
    EXPECT_EQ(single[4].title, "Remove from edit");
}

TEST(TimelineLaneKit, NumbersAndTitlesBars)
{
    // 9 is the caller's fallback. It comes back unless the id, after an optional prefix ending in
    // a slash, is "clip-" followed by digits up to its end.
    const auto number = [](const std::string& id) {
        EditorStage::Span span;
        span.id = id;
        return TimelineLaneKit::clipNumber(span, 9);
    };
    EXPECT_EQ(number("1/clip-7"), 7);
    EXPECT_EQ(number("clip-3"), 3);
    EXPECT_EQ(number("1/clip-"), 9);
    EXPECT_EQ(number("1/clip-x2"), 9);
    EXPECT_EQ(number("1/clip-2x"), 9);
    EXPECT_EQ(number("1/cut-2"), 9);

    // Only a card that is found gets its own name; another kind, an unknown id or a missing
    // sequence gives the general title.
    const auto sequence = threeTakes({video("a", 0, 0, 1000), CompositorClip("t1", "card", 1, 0, 500, "Hi", 1.0),
        CompositorClip("t2", "sticker", 1, 0, 500, "", 1.0)});
    EXPECT_EQ(TimelineLaneKit::placedTitle("t1", sequence), "Card");
    EXPECT_EQ(TimelineLaneKit::placedTitle("t2", sequence), "Placement");
    EXPECT_EQ(TimelineLaneKit::placedTitle("gone", sequence), "Placement");
    EXPECT_EQ(TimelineLaneKit::placedTitle("t1", std::nullopt), "Placement");

    // A full peak is 24 points high and the bar never drops below 2: 0.05 would be 1.2 and becomes
    // 2, while 3 is held to 24.
    const struct {
        double peak;
        double height;
    } peaks[] = {{-0.5, 2}, {0.05, 2}, {0.5, 12}, {3, 24}, {std::nan(""), 2}};
    for (const auto& item : peaks)
        EXPECT_DOUBLE_EQ(TimelineLaneKit::peakHeight(item.peak), item.height) << item.peak;

    // The symbol for a sound lane follows its kind, so "Camera mic" shows a microphone in spite of
    // its title. Hiding a lane changes the title but not the symbol.
    const struct {
        EditorStage::Lane lane;
        std::string title;
        std::string symbol;
    } lanes[] = {
        {{"s", "Screen", "video", true, {}}, "Screen hidden", "display"},
        {{"c", "Camera 2", "video", false, {}}, "Camera 2", "video"},
        {{"m", "Camera mic", "audio", false, {}}, "Camera mic", "mic"},
    };
    for (const auto& item : lanes) {
        EXPECT_EQ(TimelineLaneKit::trackTitle(item.lane), item.title);
        EXPECT_EQ(TimelineLaneKit::trackSymbol(item.lane), item.symbol);
    }
}

TEST(TimelineLaneKit, ShadesOnlyTheProposalsInsideAClip)
{
    const auto span = [](std::string id, std::uint64_t start, std::uint64_t end, CleanCutSpan::State state) {
        CleanCutSpan cut;
        cut.id = std::move(id);
        cut.startMs = start;
        cut.endMs = end;
        cut.label = "pause";
        cut.state = state;
        return cut;
    };
    // The clip runs from 2000 to 6000. Proposals that merely touch either end are dropped, and
    // applied or restored cuts are dropped even when they lie inside.
    const std::vector<CleanCutSpan> spans = {
        span("over-start", 1000, 3000, CleanCutSpan::State::proposed),
        span("touches-start", 1000, 2000, CleanCutSpan::State::proposed),
        span("touches-end", 6000, 7000, CleanCutSpan::State::proposed),
        span("applied", 3000, 4000, CleanCutSpan::State::applied),
        span("restored", 3000, 4000, CleanCutSpan::State::restored),
        span("inside", 5000, 5500, CleanCutSpan::State::proposed),
    };
    const auto blocks = TimelineLaneKit::cutBlocks(spans, 2000, 6000, 200);
    ASSERT_EQ(blocks.size(), 2u);
    // 200 points for 4000 ms is 0.05 points per ms. The part before 2000 is cut off, so 1000 ms
    // remain, which is 50 points from the left edge.
    EXPECT_EQ(blocks[0], (TimelineLaneKit::CutBlock{"over-start", "pause", 0, 50}));
    EXPECT_EQ(blocks[1], (TimelineLaneKit::CutBlock{"inside", "pause", 150, 25}));
    // A bar drawn at its 8-point minimum spreads the proposals over those 8 points.
    EXPECT_DOUBLE_EQ(TimelineLaneKit::cutBlocks(spans, 2000, 6000, 8)[0].width, 2);
    // A clip without length gives no blocks, as there is no duration to divide by.
    EXPECT_TRUE(TimelineLaneKit::cutBlocks(spans, 6000, 6000, 200).empty());
}

TEST(TimelineLaneKit, BuildsItemsThatReachIntoViewAtTheirLeastWidth)
{
    // 600 points over 60 s: 10 points a second, a 0.3 s clip is 3 points.
    const TimelineLaneKit::Geometry kit{TimelineViewport{1, 0}, 600};
    // The clip is 3 points long but drawn 8 wide, so visibility uses the 8. Starting at -8 it just
    // touches the left edge and is kept; at -8.5 it ends at -0.5 and is left out.
    const double clip = 0.005;
    EXPECT_TRUE(kit.onScreen(-8.0 / 600, clip, 8));
    EXPECT_FALSE(kit.onScreen(-8.5 / 600, clip, 8));
    EXPECT_TRUE(kit.onScreen(1.0, clip, 8));
    EXPECT_FALSE(kit.onScreen(1.001, clip, 8));
    EXPECT_DOUBLE_EQ(kit.span(clip, 8), 8);
    EXPECT_DOUBLE_EQ(kit.span(std::nan(""), 8), 8);
    const TimelineLaneKit::Geometry zoomed{TimelineViewport{4, 300}, 600};
    // Half of a 2400-point program is 1200, less the scroll of 300.
    EXPECT_DOUBLE_EQ(zoomed.x(0.5), 900);
    EXPECT_DOUBLE_EQ(TimelineLaneKit::laneWidth(736), 600);
    EXPECT_DOUBLE_EQ(TimelineLaneKit::laneWidth(100), 1);

    // An end before the start gives a width of zero rather than a negative one.
    CaptionLine backwards{5000, 4000, "oops", 0, 0};
    EXPECT_EQ(TimelineLaneKit::captionFraction(backwards, 10000), (std::pair<double, double>(0.5, 0)));
    CaptionLine early{2, 10, "x", 0, 0};
    // A program of zero length is treated as 1 ms, which avoids dividing by zero: 2 and 8 ms
    // become 2 and 8.
    EXPECT_EQ(TimelineLaneKit::captionFraction(early, 0), (std::pair<double, double>(2, 8)));
}

TEST(TimelineLaneKit, ZoomsAndPansByWheelTrackpadAndPinch)
{
    const std::uint64_t length = 600000; // ten minutes on a 600-point lane: at most zoom 400
    const double width = 600;
    const TimelineViewport fit;
    const TimelineViewport zoomed{4, 900};
    const auto zoomOf = [&](const LaneInput& input, const TimelineViewport& from) {
        const auto next = TimelineLaneKit::laneEvent(input, 0, from, length, width);
        // NaN equals nothing, so an event that was passed on fails the zoom checks below.
        return next ? next->zoom : std::numeric_limits<double>::quiet_NaN();
    };
    // A wheel line counts as 8 points and a point as 0.01 in the exponent, hence 0.08.
    EXPECT_DOUBLE_EQ(zoomOf({false, 0, 0, 1, false, true}, fit), std::exp(0.08)); // one wheel line
    EXPECT_DOUBLE_EQ(zoomOf({false, 0, 0, 60, true, true}, fit), std::exp(0.4));  // held to 40
    EXPECT_DOUBLE_EQ(zoomOf({false, 0, 30, 2, true, true}, fit), std::exp(0.3));  // the larger delta
    EXPECT_DOUBLE_EQ(zoomOf({true, -0.9, 0, 0, true, false}, TimelineViewport{10, 0}), 2); // by 0.2, not 0.1

    // Plain scrolls: passed on at fit and for vertical trackpad scrolling; else they pan.
    EXPECT_FALSE(TimelineLaneKit::laneEvent({false, 0, 30, 0, true, false}, 0, fit, length, width));
    EXPECT_FALSE(TimelineLaneKit::laneEvent({false, 0, 0, 30, true, false}, 0, zoomed, length, width));
    EXPECT_EQ(TimelineLaneKit::laneEvent({false, 0, 30, 0, true, false}, 0, zoomed, length, width)->offset, 870);
    // Two wheel lines are 16 points, and a negative delta moves the view on: 900 + 16.
    EXPECT_EQ(TimelineLaneKit::laneEvent({false, 0, 0, -2, false, false}, 0, zoomed, length, width)->offset, 916);
    EXPECT_EQ(TimelineLaneKit::laneEvent({false, 0, 5000, 0, true, false}, 0, zoomed, length, width)->offset, 0);
    // An infinite delta still counts as handled, but the viewport stays as it was.
    const auto notANumber = TimelineLaneKit::laneEvent(
        {false, 0, std::numeric_limits<double>::infinity(), 0, true, false}, 0, zoomed, length, width);
    ASSERT_TRUE(notANumber);
    EXPECT_EQ(*notANumber, zoomed);

    // The zoom keeps the playhead where it is while it is in view, else the lane's middle.
    EXPECT_DOUBLE_EQ(TimelineLaneKit::zoomAnchor(fit, 300000, length, width), 300);
    // At zoom 4 and scroll 900 the playhead at 0 lies 900 points left of the lane, so the middle
    // is used.
    EXPECT_DOUBLE_EQ(TimelineLaneKit::zoomAnchor(zoomed, 0, length, width), 300);
}

} // namespace
} // namespace ostrel
