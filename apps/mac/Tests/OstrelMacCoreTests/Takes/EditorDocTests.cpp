/*
 * Checks how the editor's saved state goes to JSON and back, and which input is refused as
 * damaged. EditorDoc leaves out sequence keys that mean nothing for a single take, so a round trip
 * may drop values. CompositorClip forgives bad optional values, while UndoSnap joins a timeline
 * and an editor document and needs both.
 */
#include "Takes/EditorDoc.hpp"
#include "Support/EditorError.hpp"

#include "ErrorMatchers.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::ThrowsError;

TEST(EditorDoc, AnEmptyObjectIsTheEmptyDocument)
{
    EXPECT_EQ(EditorDoc::parse(nlohmann::json::object()), EditorDoc{});
    EXPECT_EQ(EditorDoc::parse(nlohmann::json::parse(R"({"project": null})")).project, "");
}

TEST(EditorDoc, WritesSequenceKeysOnlyForARealSequence)
{
    // One take is no sequence, so neither the list nor its playhead is written, and reading the
    // JSON back gives the empty document.
    EditorDoc single;
    single.takes = {"/r/a.mp4"};
    single.sequencePlayheadMs = 40;
    const auto singleJSON = single.json();
    EXPECT_FALSE(singleJSON.contains("takes"));
    EXPECT_FALSE(singleJSON.contains("sequence_playhead_ms"));
    EXPECT_TRUE(singleJSON.at("timeline").is_null());
    EXPECT_EQ(EditorDoc::parse(singleJSON), EditorDoc{});

    EditorDoc sequence;
    sequence.project = "Demo";
    sequence.hidden = {"quick"};
    sequence.removed = {{"clip-2", 100, 200}};
    sequence.playheadMs = 7;
    sequence.takes = {"/r/a.mp4", "/r/b.mp4"};
    sequence.sequencePlayheadMs = 40;
    sequence.compositor = {{"c1", "video", -1, 0, 500, "/r/b.mp4", 0.5}};
    sequence.timeline = TimelineDocument::quick("/r/a.mp4", 1000, TranscriptStatus::unavailable());
    EXPECT_EQ(EditorDoc::parse(sequence.json()), sequence);

    // Compositor clips are enough to keep the sequence playhead, even without a list of takes.
    EditorDoc layered;
    layered.compositor = sequence.compositor;
    layered.sequencePlayheadMs = 9;
    const auto layeredJSON = layered.json();
    EXPECT_FALSE(layeredJSON.contains("takes"));
    EXPECT_EQ(layeredJSON.at("sequence_playhead_ms"), 9);
}

TEST(EditorDoc, RefusesDamagedDocuments)
{
    // A null project reads as empty text, but a null list is refused. Takes must be objects with
    // more than a name, a playhead must be a whole number, and a compositor clip needs its
    // start_ms.
    const char* cases[] = {
        R"({"hidden": null})",
        R"({"hidden": [1]})",
        R"({"takes": ["/r/a.mp4"]})",
        R"({"takes": [{"name": "a"}]})",
        R"({"playhead_ms": 1.5})",
        R"({"timeline": {"tracks": []}})",
        R"({"compositor": [{"id": "c", "kind": "video", "duration_ms": 5}]})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THAT([&] { (void)EditorDoc::parse(nlohmann::json::parse(text)); }, ThrowsError<EditorError>("damaged"));
    }
}

TEST(CompositorClip, FallsBackForLayerGainAndZeroDuration)
{
    struct Case {
        const char* patch;
        std::int64_t layer;
        std::uint64_t duration;
        double gain;
    };
    // The patch is merged over a clip whose duration is 0, which is raised to 1. A layer with a
    // fraction falls back to 0 while 3.0 counts as 3, and a gain that is no number becomes 1.
    // Negative layers and gains above 1 are kept.
    const Case cases[] = {
        {R"({})", 0, 1, 1.0},
        {R"({"layer": 2.5, "gain": "loud"})", 0, 1, 1.0},
        {R"({"layer": 3.0, "duration_ms": 40, "gain": 0.25})", 3, 40, 0.25},
        {R"({"layer": -2, "gain": 2})", -2, 1, 2.0},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.patch);
        auto object = nlohmann::json::parse(R"({"id": "c", "kind": "video", "start_ms": 10, "duration_ms": 0})");
        object.merge_patch(nlohmann::json::parse(item.patch));
        const auto clip = CompositorClip::parse(object);
        EXPECT_EQ(clip.layer, item.layer);
        EXPECT_EQ(clip.durationMs, item.duration);
        EXPECT_DOUBLE_EQ(clip.gain, item.gain);
    }
}

TEST(UndoSnap, NeedsBothParts)
{
    const auto timeline = TimelineDocument::quick("/r/a.mp4", 1000, TranscriptStatus::unavailable());
    const nlohmann::json whole = {{"timeline", timeline.json()}, {"editor", EditorDoc{}.json()}};
    EXPECT_EQ(UndoSnap::parse(whole), (UndoSnap{timeline, EditorDoc{}}));
    // A timeline alone is refused rather than paired with an empty editor document, so an undo
    // cannot silently reset the editor.
    const nlohmann::json noEditor = {{"timeline", timeline.json()}};
    EXPECT_THAT([&] { (void)UndoSnap::parse(noEditor); }, ThrowsError<EditorError>("damaged"));
}

} // namespace
} // namespace ostrel
