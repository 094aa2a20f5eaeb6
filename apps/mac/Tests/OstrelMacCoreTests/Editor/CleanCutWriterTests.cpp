/*
 * Saves a clean cut beside a take and checks what ends up in its two JSON side files,
 * timeline.json and editor.json. Each file test plants old contents (or none), calls saveCleanCut
 * with the same cut timeline, then reads the files back as documents or as raw JSON. The raw form
 * matters where keys the typed documents may not know have to survive. The last test calls the
 * merge step on its own with small literals.
 */
#include "Editor/CleanCutWriter.hpp"
#include "Support/EditorError.hpp"
#include "Takes/TakePaths.hpp"
#include "Support/FileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using nlohmann::json;
using testing::readText;
using testing::TestHome;
using testing::ThrowsError;
using testing::writeText;

fs::path placedTake()
{
    return testing::fakeTake("take.mp4");
}

// Describes a 10000 ms take with the silence from 3000 to 4000 taken out. clip-1 ends where the
// cut starts and clip-2 begins where it ends, trimEndMs follows the first clip, the applied cut
// notes that it took 3000 to 4000 from clip-1, and clip-2 names clip-1 as its origin.
TimelineDocument cutTimeline(const fs::path& movie)
{
    auto timeline = TimelineDocument::quick(movie.string(), 10000, TranscriptStatus::unavailable());
    timeline.clips = {{"clip-1", 0, 3000}, {"clip-2", 4000, 10000}};
    timeline.trimEndMs = 3000;
    timeline.cleanCuts = {{"cut", CleanCutSpan::Kind::silence, 3000, 4000, "Silence 1.0 s", CleanCutSpan::State::applied,
        {{"clip-1", 3000, 4000}}}};
    timeline.cleanCutClipOrigins = {{"clip-2", "clip-1"}};
    return timeline;
}

json file(const fs::path& path)
{
    return json::parse(readText(path));
}

TEST(CleanCutWriter, ANewTimelineFileStartsFromTheQuickDocumentWithTheCleanCutKeysOnTop)
{
    const auto movie = placedTake();
    // An absent timeline.json and one holding an empty object have to give the same result. The
    // second round also meets the editor.json that the first round saved.
    for (const bool emptyObject : {false, true}) {
        SCOPED_TRACE(emptyObject);
        if (emptyObject)
            writeText(TakePaths::sibling(movie, "timeline.json"), "{}");
        const auto timeline = cutTimeline(movie);
        TakeEditor::saveCleanCut(movie, timeline, EditorDoc{}, FileManager::standard());
        auto expected = TimelineDocument::quick(movie.string(), 10000, TranscriptStatus::unavailable());
        expected.clips = timeline.clips;
        expected.trimEndMs = 3000;
        expected.cleanCuts = timeline.cleanCuts;
        expected.cleanCutClipOrigins = timeline.cleanCutClipOrigins;
        EXPECT_EQ(TimelineDocument::parse(file(TakePaths::sibling(movie, "timeline.json"))), expected);
        EXPECT_EQ(EditorDoc::parse(file(TakePaths::sibling(movie, "editor.json"))).timeline, timeline);
    }
}

TEST(CleanCutWriter, KeysItDoesNotOwnSurviveAndListElementsMatchById)
{
    const auto movie = placedTake();
    auto old = cutTimeline(movie).json();
    old["foreign"] = {{"a", 1}};
    old["events"] = json::array({{{"id", "e1"}, {"time_ms", 5}}});
    // clip-2 stands first here but second in the new timeline, and "gone" is in the old list only.
    // Matching by id therefore moves the red colour to index 1 and drops "gone", while matching by
    // position would have coloured clip-1.
    old["clips"] = json::array({{{"id", "clip-2"}, {"start_ms", 1}, {"end_ms", 2}, {"color", "red"}},
        {{"id", "gone"}, {"start_ms", 1}, {"end_ms", 2}}});
    // The origins are a map from clip to clip, so a key-by-key merge would keep "stale" alive.
    // This key is the exception that is replaced as a whole, in both files.
    old["cleanCutClipOrigins"] = {{"stale", "clip-0"}, {"clip-2", "clip-1"}};
    writeText(TakePaths::sibling(movie, "timeline.json"), old.dump());
    auto editor = EditorDoc{}.json();
    editor["timeline"] = {{"extra", true}, {"cleanCutClipOrigins", {{"stale", "x"}}}};
    editor["window"] = 3;
    writeText(TakePaths::sibling(movie, "editor.json"), editor.dump());

    TakeEditor::saveCleanCut(movie, cutTimeline(movie), EditorDoc{}, FileManager::standard());
    const auto timeline = file(TakePaths::sibling(movie, "timeline.json"));
    EXPECT_EQ(timeline["foreign"], old["foreign"]);
    EXPECT_EQ(timeline["events"], old["events"]) << "capture-time sections are not written";
    ASSERT_EQ(timeline["clips"].size(), 2u);
    EXPECT_EQ(timeline["clips"][1]["color"], "red") << "clip-2 keeps its old extra key";
    EXPECT_FALSE(timeline["clips"][0].contains("color"));
    EXPECT_EQ(timeline["cleanCutClipOrigins"], json({{"clip-2", "clip-1"}})) << "replaced whole";
    const auto written = file(TakePaths::sibling(movie, "editor.json"));
    EXPECT_EQ(written["window"], 3);
    EXPECT_EQ(written["timeline"]["extra"], true);
    EXPECT_EQ(written["timeline"]["cleanCutClipOrigins"], json({{"clip-2", "clip-1"}}));
}

TEST(CleanCutWriter, ADamagedSideFileStopsTheWriteBeforeEitherFileIsTouched)
{
    const auto movie = placedTake();
    writeText(TakePaths::sibling(movie, "timeline.json"), "{\"kept\": 1}");
    // The first text is valid JSON but no object, the second does not parse at all. timeline.json
    // is sound in both rounds, so its unchanged bytes show that editor.json is checked before the
    // first write.
    for (const char* damaged : {"[1, 2]", "{"}) {
        SCOPED_TRACE(damaged);
        writeText(TakePaths::sibling(movie, "editor.json"), damaged);
        EXPECT_THAT([&] { TakeEditor::saveCleanCut(movie, cutTimeline(movie), EditorDoc{}, FileManager::standard()); },
            ThrowsError<EditorError>("damaged"));
        EXPECT_EQ(readText(TakePaths::sibling(movie, "timeline.json")), "{\"kept\": 1}");
        EXPECT_EQ(readText(TakePaths::sibling(movie, "editor.json")), damaged);
    }
}

TEST(CleanCutWriter, MergeRules)
{
    // Objects merge key by key at every depth shown: c becomes 5, while d and a stay although the
    // new value does not mention them.
    EXPECT_EQ(TakeEditor::merged({{"a", 1}, {"b", {{"c", 1}, {"d", 2}}}}, {{"b", {{"c", 5}}}}),
        json({{"a", 1}, {"b", {{"c", 5}, {"d", 2}}}}));
    // Position 0 takes x from the new element and keeps y from the old one. Position 1 has no old
    // partner and is taken as it is.
    EXPECT_EQ(TakeEditor::merged({{"l", {{{"x", 1}, {"y", 1}}}}}, {{"l", {{{"x", 2}}, {{"x", 3}}}}}),
        json({{"l", {{{"x", 2}, {"y", 1}}, {{"x", 3}}}}})) << "elements without an id merge by position";
    // Old elements that are not objects have nothing to merge, and the new list sets the length:
    // two numbers give way to one object.
    EXPECT_EQ(TakeEditor::merged({{"l", {1, 2}}}, {{"l", {{{"id", "a"}}}}}), json({{"l", {{{"id", "a"}}}}}));
    EXPECT_EQ(TakeEditor::merged({{"v", {{"a", 1}}}}, {{"v", 3}}), json({{"v", 3}}));
}

} // namespace
} // namespace ostrel
