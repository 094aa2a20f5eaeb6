/*
 * Checks how the pictures of separate takes merge into one picture of the whole sequence. Each
 * take's picture is built from a small timeline document, then sequencePicture shifts its clips
 * and markers by the take's start and divides by the total length, so positions come out as
 * fractions from 0 to 1. Pictures are matched to takes by index, and their counts must agree.
 */
#include "Editor/SequenceStage.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

SequenceTake take(std::string name, std::uint64_t start, std::uint64_t length, std::optional<std::uint64_t> source = std::nullopt)
{
    return {"/takes/" + name + ".mp4", start, length, 0, false, source};
}

// The tracks are replaced to give exactly two lanes, video at index 0 and audio at index 1, which
// the tests below index directly. The waveform ends up as peaks on the audio clips.
EditorStage::Picture pictureOf(std::uint64_t durationMs, std::vector<TimelineClip> clips, std::vector<ClickEvent> events = {},
    std::vector<double> waveform = {})
{
    auto document = TimelineDocument::quick("/t.mp4", durationMs, TranscriptStatus::unavailable());
    document.tracks = {{"v", "Video", "video", "/t.mp4"}, {"a", "Audio", "audio", "/t.mp4"}};
    document.clips = std::move(clips);
    document.events = std::move(events);
    return EditorStage::picture(document, {}, waveform);
}

TEST(SequenceStage, OneTakeShownAsItselfKeepsItsOwnPicture)
{
    const auto picture = pictureOf(4000, {{"clip-1", 0, 4000}}, {}, {0.1, 0.2});
    EditSequence single("/takes/a.mp4", {take("a", 0, 4000)});
    EXPECT_TRUE(EditorStage::keepsOwnMarkerIDs(single));
    EXPECT_EQ(EditorStage::sequencePicture(single, {picture}), picture);

    // place returns the changed compositor, so its result has to be assigned back. The placed
    // image then adds a third lane after the two track lanes.
    single.compositor = single.compositor.place({"logo", "image", 1, 0, 0, "/logo.png", 1});
    const auto withLogo = EditorStage::sequencePicture(single, {picture});
    ASSERT_EQ(withLogo.lanes.size(), 3u);
    EXPECT_EQ(withLogo.lanes[2].title, "Placed");
    EXPECT_EQ(withLogo.lanes[2].kind, "overlay");
    EXPECT_DOUBLE_EQ(withLogo.lanes[2].clips[0].width, 0.02);
    EXPECT_EQ(EditorStage::withPlacedClips(picture, EditSequence("/takes/a.mp4", {take("a", 0, 4000)})), picture);
}

TEST(SequenceStage, TakesEndToEndJoinInProgramTime)
{
    const EditSequence sequence("/takes/a.mp4", {take("take-2025-03-04-0915", 0, 10000), take("b", 10000, 10000)});
    const auto first = pictureOf(10000, {{"clip-1", 0, 10000}});
    const ClickEvent click{"c", 5000, 0, 0, 1, 0, "single", std::nullopt, std::nullopt};
    const auto second = pictureOf(10000, {{"clip-1", 0, 10000}}, {click}, std::vector<double>(480, 0.5));
    // The program is 20000 ms long. The second take starts at 10000, so its click at 5000 lands at
    // 15000 / 20000 = 0.75.
    const auto joined = EditorStage::sequencePicture(sequence, {first, second});
    ASSERT_EQ(joined.takes.size(), 2u);
    EXPECT_DOUBLE_EQ(joined.takes[1].left, 0.5);
    EXPECT_DOUBLE_EQ(joined.takes[1].width, 0.5);
    EXPECT_EQ(joined.takes[1].title, "b");
    EXPECT_EQ(joined.takes[0].title, "take-2025-03-04-0915");
    ASSERT_EQ(joined.lanes.size(), 2u);
    ASSERT_EQ(joined.lanes[1].clips.size(), 2u);
    // Both takes have a clip named clip-1; the take index in front keeps the ids distinct.
    EXPECT_EQ(joined.lanes[1].clips[1].id, "1/clip-1");
    EXPECT_DOUBLE_EQ(joined.lanes[1].clips[1].left, 0.5);
    EXPECT_DOUBLE_EQ(joined.lanes[1].clips[1].width, 0.5);
    EXPECT_EQ(joined.lanes[1].clips[1].peaks.size(), 480u);
    EXPECT_TRUE(joined.lanes[1].clips[0].peaks.empty());
    EXPECT_EQ(joined.markers.at(0).id, "1/c");
    EXPECT_DOUBLE_EQ(joined.markers.at(0).left, 0.75);
    // Samples stay with the clips of the take they came from, so the joined picture has no
    // waveform of its own.
    EXPECT_TRUE(joined.waveform.empty());
}

TEST(SequenceStage, ATrimmedTakeKeepsOnlyWhatItsPlacedLengthShows)
{
    const EditSequence sequence("/takes/a.mp4", {take("a", 0, 5000), take("b", 5000, 6000, 8000)});
    const ClickEvent late{"late", 7500, 0, 0, 1, 0, "single", std::nullopt, std::nullopt};
    // The take shows 6000 of its 8000 ms. clip-1 starts at 7000 and the click sits at 7500, so
    // both fall outside. clip-2 keeps only 5000 to 6000, which is 10000 to 11000 in the program.
    const auto trimmed = pictureOf(8000, {{"clip-1", 7000, 8000}, {"clip-2", 5000, 8000}}, {late});
    const auto joined = EditorStage::sequencePicture(sequence, {pictureOf(5000, {{"clip-1", 0, 5000}}), trimmed});
    const auto& video = joined.lanes[0].clips;
    ASSERT_EQ(video.size(), 2u);
    EXPECT_EQ(video[1].id, "1/clip-2");
    EXPECT_DOUBLE_EQ(video[1].left, 10000.0 / 11000.0);
    EXPECT_DOUBLE_EQ(video[1].width, 1000.0 / 11000.0);
    EXPECT_TRUE(joined.markers.empty());
}

TEST(SequenceStage, MismatchedPictureCountsFallBackToTheFirst)
{
    const EditSequence sequence("/takes/a.mp4", {take("a", 0, 1000), take("b", 1000, 1000)});
    const auto picture = pictureOf(1000, {{"clip-1", 0, 1000}});
    // One picture for two takes cannot be paired up, so the first is returned as it is; with no
    // pictures the result is the empty one.
    EXPECT_EQ(EditorStage::sequencePicture(sequence, {picture}), picture);
    EXPECT_EQ(EditorStage::sequencePicture(sequence, {}), EditorStage::Picture::empty());
}

} // namespace
} // namespace ostrel
