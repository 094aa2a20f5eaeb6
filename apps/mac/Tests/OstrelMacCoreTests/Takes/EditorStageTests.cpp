/*
 * Checks the plain numbers from which the editor's timeline is drawn. EditorStage::picture turns a
 * document, the hidden lanes and a waveform into lanes, bars, bubbles, markers and zooms, with
 * positions as fractions of the duration. The smaller functions for bars, titles, scrubbing and
 * the playhead are then tried alone at their limits. Durations and widths of zero are included, as
 * they would otherwise be divided by.
 */
#include "Takes/EditorStage.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ostrel {
namespace {

// Builds a take full of awkward values: a clip of 1 ms, one that ends before it starts, one past
// the end, two bubbles with the same id and a zoom that ends at the largest number.
TimelineDocument stagedTake(std::uint64_t durationMs)
{
    auto document = TimelineDocument::quick("/t/take.mp4", durationMs, TranscriptStatus::unavailable());
    document.tracks = {{"v", "Video", "video", "/t/take.mp4"}, {"a", "Audio", "audio", "/t/take.mp4"},
        {"c", "Cam", "camera", "/t/cam.mp4"}};
    document.clips = {{"clip-1", 0, 1}, {"clip-2", 500, 400}, {"clip-3", 5000, 6000}};
    document.bubbles = {{"b", 0, 100, 0.5, 0.5, 0.2, "round", false, false, false, ShapeLook::historical()},
        {"b", 200, 300, 0.5, 0.5, 0.2, "square", false, false, false, ShapeLook::historical()}};
    document.events = {{"e1", 250, 0, 0, 1, 0, "drag_start", std::nullopt, std::nullopt},
        {"e2", 900, 0, 0, 1, 0, "double", std::nullopt, ZoomEdit{1, std::numeric_limits<std::uint64_t>::max(), "linear"}},
        {"e3", 950, 0, 0, 1, 0, "key", "a", std::nullopt}};
    return document;
}

TEST(EditorStagePicture, LaysOutLanesBubblesPinsAndZooms)
{
    // Hidden lanes are matched by exact id, so "A" does not hide lane "a". Lane "c" is hidden and
    // stays in the list, but without clips.
    const auto stage = EditorStage::picture(stagedTake(1000), {"c", "A"}, {0.5, 1});
    ASSERT_EQ(stage.lanes.size(), 3u);
    EXPECT_EQ(stage.lanes[0].title, "Screen");
    EXPECT_EQ(stage.lanes[1].title, "Mixed audio");
    EXPECT_FALSE(stage.lanes[1].hidden);
    EXPECT_TRUE(stage.lanes[2].hidden);
    EXPECT_TRUE(stage.lanes[2].clips.empty());
    ASSERT_EQ(stage.lanes[1].clips.size(), 3u);
    // The bar of 1 ms in 1000 would be 0.001 wide and is raised to 0.02. The clip that ends before
    // it starts is put at 0, and the one from 5000 is held at the right edge, 1.
    EXPECT_DOUBLE_EQ(stage.lanes[1].clips[0].width, 0.02);
    EXPECT_DOUBLE_EQ(stage.lanes[1].clips[1].left, 0);
    EXPECT_DOUBLE_EQ(stage.lanes[1].clips[2].left, 1);
    EXPECT_EQ(stage.bubbles.size(), 2u);
    // Both bubbles are drawn, but shapes are kept by id, so the later one decides.
    EXPECT_EQ(stage.bubbleShapes.at("b"), "square");
    ASSERT_EQ(stage.markers.size(), 3u);
    EXPECT_EQ(stage.markers[0].kind, EditorStage::MarkerKind::drag);
    EXPECT_EQ(stage.markers[1].kind, EditorStage::MarkerKind::click);
    EXPECT_TRUE(stage.markers[1].zoomed);
    ASSERT_EQ(stage.zooms.size(), 1u);
    EXPECT_EQ(stage.zooms[0].endMs, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(stage.waveform, (std::vector<double>{0.5, 1}));

    // With a duration of 0 there is nothing to divide by, so bars get fixed small widths and
    // markers stand at 0.
    const auto unmeasured = EditorStage::picture(stagedTake(0), {}, {});
    EXPECT_DOUBLE_EQ(unmeasured.lanes[0].clips[2].width, 0.02);
    EXPECT_DOUBLE_EQ(unmeasured.bubbles[0].width, 0.04);
    EXPECT_DOUBLE_EQ(unmeasured.markers[2].left, 0);
}

TEST(EditorStagePicture, BarsTitlesAndPositionsFollowTheirRules)
{
    const auto tiny = EditorStage::span("c", 0, 1, 3'600'000, 0.02);
    EXPECT_DOUBLE_EQ(tiny.width, 0.02);
    // A minimum that is not a number is ignored, and the bar keeps its true width, (300 - 100) /
    // 1000.
    EXPECT_DOUBLE_EQ(EditorStage::span("c", 100, 300, 1000, std::numeric_limits<double>::quiet_NaN()).width, 0.2);

    // Labels are trimmed first. Stock labels such as "Video" and "Quick" give way to a title for
    // their kind, an empty label takes the title of its kind, and other names stay.
    const std::vector<std::tuple<std::string, std::string, std::string>> titles = {{"  Video ", "screen", "Screen"},
        {"", "lane", "Inputs"}, {"Audio", "lane", "Audio"}, {"Narration", "audio", "Narration"}, {"Quick", "audio", "Mixed audio"},
        {"", "camera", "Camera 1"}};
    for (const auto& [label, kind, title] : titles) {
        SCOPED_TRACE(label + "/" + kind);
        EXPECT_EQ(EditorStage::laneTitle(label, kind), title);
    }
    // Text up to the first slash is cut off and later slashes are kept; an id without a slash is
    // returned whole.
    EXPECT_EQ((EditorStage::Span{"2/clip-3"}.localId()), "clip-3");
    EXPECT_EQ((EditorStage::Span{"clip-3"}.localId()), "clip-3");
    EXPECT_EQ((EditorStage::Span{"1/a/b"}.localId()), "a/b");
    // 50 of 100 px is 500.5 ms, which rounds up to 501. Positions outside the width are held at 0
    // or the full duration, and a width of 0 gives 0.
    EXPECT_EQ(EditorStage::scrub(50, 100, 1001), 501u);
    EXPECT_EQ(EditorStage::scrub(-1, 100, 1001), 0u);
    EXPECT_EQ(EditorStage::scrub(1000, 100, 1001), 1001u);
    EXPECT_EQ(EditorStage::scrub(10, 0, 1001), 0u);
    EXPECT_DOUBLE_EQ(EditorStage::playheadFraction(1500, 1000), 1);
    EXPECT_DOUBLE_EQ(EditorStage::playheadFraction(5, 0), 0);
}

} // namespace
} // namespace ostrel
