/*
 * Checks the summary that TakeFinder::peek() builds from a movie and the two JSON files beside it,
 * the timeline and the editor document. Each test writes those files under TestHome::path() and
 * then compares the resulting text lines and stage values. Damage in either JSON file must end in
 * a message and a usable fallback, with the rest of the take still shown. The movie's content is
 * plain text, so durations come from the timeline or from the second argument, not from the media.
 */
#include "Takes/TakeFinder.hpp"
#include "Takes/EditorDoc.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;
using testing::writeText;

TEST(TakePeek, SumsUpATakeForTheEditor)
{
    const auto movie = TestHome::path() / "t/take.mp4";
    writeText(movie, "not really a movie");
    auto timeline = TimelineDocument::quick(movie.string(), 5000, TranscriptStatus::unavailable());
    timeline.tracks.push_back({"mic", "Microphone", "audio", "/t/mic.m4a"});
    timeline.bubbles = {{"b1", 0, 2500, 0.5, 2, 0.2, "circle", false, false, false, ShapeLook::historical()}};
    timeline.events = {{"click-1", 1200, 1, 2, 1, 0, "single", std::nullopt, ZoomEdit{2, 800, "ease-in-out"}},
        {"click-2", 1300, 1, 2, 1, 0, "key", "a", std::nullopt}};
    timeline.graphics = {{"g1", "caption", 0, 400, {{"text", "Hello"}}}, {"g2", "title", 0, 400, {}}};
    writeText(TestHome::path() / "t/take.timeline.json", timeline.json().dump());
    EditorDoc doc;
    doc.project = "Demo";
    // "mic" matches a track and hides it, while "nothing" matches none and must leave no trace in
    // the summary.
    doc.hidden = {"mic", "nothing"};
    doc.playheadMs = 40;
    writeText(TestHome::path() / "t/take.editor.json", doc.json().dump());

    // A duration of 0 leaves the length to the timeline document, here 5000 ms.
    const auto peek = TakeFinder::peek(movie, 0, FileManager::standard());
    EXPECT_EQ(peek.name, "take.mp4");
    EXPECT_EQ(peek.project, "Demo");
    EXPECT_EQ(peek.durationMs, 5000u);
    EXPECT_EQ(peek.playheadMs, 40u);
    EXPECT_EQ(peek.clips, std::vector<std::string>{"clip-1 0-5000"});
    // The timeline stores two tracks; the "Inputs" lane is added by the peek, so the stage has
    // three lanes as well.
    EXPECT_EQ(peek.tracks, (std::vector<std::string>{"Quick", "Microphone \u00b7 hidden", "Inputs"}));
    EXPECT_EQ(peek.bubbles, std::vector<std::string>{"b1 0-2500 \u00b7 0.5, 2.0 \u00b7 circle"});
    EXPECT_EQ(peek.clicks, (std::vector<std::string>{"click-1 1200 ms \u00b7 zoom 2.0 \u00b7 800 ms \u00b7 ease-in-out",
        "click-2 1300 ms"}));
    // Only graphics of kind "caption" count, so the title g2 is left out.
    EXPECT_EQ(peek.captions, 1);
    EXPECT_EQ(peek.captionLines.size(), 1u);
    EXPECT_EQ(peek.captionNote, "Captions stay empty until this take has a transcript.");
    EXPECT_EQ(peek.exportNote, "");
    EXPECT_EQ(peek.message, "");
    EXPECT_EQ(peek.stage.lanes.size(), 3u);
    EXPECT_TRUE(peek.stage.lanes[1].hidden);
    ASSERT_EQ(peek.stage.zooms.size(), 1u);
    // The zoom span runs from the click for the zoom's own duration: 1200 + 800 = 2000.
    EXPECT_EQ((std::pair{peek.stage.zooms[0].startMs, peek.stage.zooms[0].endMs}), (std::pair<std::uint64_t, std::uint64_t>{1200, 2000}));
    EXPECT_EQ(peek.stage.markers.at(1).kind, EditorStage::MarkerKind::key);

    // A non-zero duration overrides the 5000 ms in the timeline file.
    EXPECT_EQ(TakeFinder::peek(movie, 7000, FileManager::standard()).durationMs, 7000u);

    // The first editor document held no timeline and gave an empty export note. This copy carries
    // an edited one, which brings the note.
    auto edited = doc;
    edited.timeline = timeline;
    edited.timeline->bubbles.clear();
    writeText(TestHome::path() / "t/take.editor.json", edited.json().dump());
    EXPECT_EQ(TakeFinder::peek(movie, 0, FileManager::standard()).exportNote,
        "Export writes the clip cuts only. Camera-bubble placement and captions stay on the Editor tracks and are not "
        "burned into the file.");

    writeText(TestHome::path() / "t/take.editor.json", "{ damaged");
    const auto damaged = TakeFinder::peek(movie, 0, FileManager::standard());
    // Losing the editor document costs its project name, but the clips still come from the intact
    // timeline file.
    EXPECT_EQ(damaged.message, "take.editor.json is damaged and was not replaced");
    EXPECT_EQ(damaged.project, "");
    EXPECT_EQ(damaged.clips, std::vector<std::string>{"clip-1 0-5000"});
}

TEST(TakePeek, NamesADamagedTimelineFileAndLeavesItAlone)
{
    const auto movie = TestHome::path() / "t/take.mp4";
    writeText(movie, "not really a movie");
    const auto timelineFile = TestHome::path() / "t/take.timeline.json";
    // Broken text, JSON of the wrong shape, and a document the parser refuses.
    for (const std::string text : {"{ \"events\": [", "[1, 2]", R"({"tracks": [], "graphics": [], "duration_ms": -4})"}) {
        SCOPED_TRACE(text);
        writeText(timelineFile, text);
        const auto peek = TakeFinder::peek(movie, 4000, FileManager::standard());
        EXPECT_EQ(peek.message, "take.timeline.json is damaged and was not replaced");
        EXPECT_EQ(peek.timelineNotice, peek.message);
        EXPECT_EQ(peek.clips, std::vector<std::string>{"clip-1 0-4000"}) << "the take opens as its quick document";
        // The damaged text must survive byte for byte, since reading a take may not overwrite it.
        EXPECT_EQ(testing::readText(timelineFile), text);
    }
    // The timeline file still holds the last broken text from the loop, so both files are damaged
    // at this point.
    writeText(TestHome::path() / "t/take.editor.json", "{ damaged");
    EXPECT_EQ(TakeFinder::peek(movie, 4000, FileManager::standard()).message,
        "take.editor.json is damaged and was not replaced") << "the editor document's damage is said first";
}

TEST(TakePeek, AMissingTakeSaysSo)
{
    const auto peek = TakeFinder::peek(TestHome::path() / "gone.mp4", 0, FileManager::standard());
    // Fields not set here keep their defaults, so the comparison also proves that nothing else is
    // filled in.
    EditorPeek expected;
    expected.name = "gone.mp4";
    expected.message = "that take is not on disk";
    EXPECT_EQ(peek, expected);
}

} // namespace
} // namespace ostrel
