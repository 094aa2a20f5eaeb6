/*
 * Covers reading, checking and writing the timeline document. Most tests start from minimal(), add
 * or replace one key and parse the result, so a failure points at that key. Damaged input must
 * raise EditorError, with one exception: an unreadable list of manual boundaries is ignored and
 * worked out again from the clips. Boundaries are tied to joints between clips or between the
 * ranges of an applied clean cut, and parsing drops those that no longer sit on one. The last test
 * relies on this when it compares a full document with its own round trip.
 */
#include "Takes/TimelineDocument.hpp"
#include "Support/EditorError.hpp"

#include "ErrorMatchers.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::ThrowsError;
using Boundaries = TimelineDocument::Boundaries;

// Holds just the keys a document needs to parse; other keys fall back to defaults.
nlohmann::json minimal()
{
    return nlohmann::json::parse(R"({"tracks": [], "graphics": [], "duration_ms": 1000})");
}

nlohmann::json withClips(const char* clips)
{
    auto object = minimal();
    object["clips"] = nlohmann::json::parse(clips);
    return object;
}

// Passing null leaves the "ranges" key out altogether, which is not the same input as an empty
// list.
nlohmann::json appliedSpan(const char* ranges)
{
    auto span = nlohmann::json::parse(R"({"id": "s1", "kind": "silence", "start_ms": 500, "end_ms": 800,
        "label": "pause", "state": "applied"})");
    if (ranges)
        span["ranges"] = nlohmann::json::parse(ranges);
    return span;
}

TEST(TimelineDocument, ReadsAMinimalDocumentWithItsDefaults)
{
    const auto document = TimelineDocument::parse(minimal());
    EXPECT_EQ(document.durationMs, 1000u);
    EXPECT_EQ(document.trimStartMs, 0u);
    EXPECT_EQ(document.trimEndMs, 0u) << "an absent trim end is 0, not the duration";
    EXPECT_TRUE(document.clips.empty());
    EXPECT_EQ(document.layout, "pip");
    EXPECT_EQ(document.transcript, TranscriptStatus::unavailable());
    EXPECT_TRUE(document.manualBoundaries.empty());
    EXPECT_TRUE(document.cleanCutManualBoundaries.empty());
}

TEST(TimelineDocument, RefusesDamagedDocuments)
{
    struct Case {
        const char* label;
        const char* key;
        nlohmann::json value;
    };
    // The merge patch overwrites only the fields it names, so each event row differs from a valid
    // event in one respect.
    const auto event = [](const char* patch) {
        auto object = nlohmann::json::parse(R"({"id": "e", "time_ms": 1, "x": 0, "y": 0, "display_id": 1,
            "button": 0, "kind": "click"})");
        object.merge_patch(nlohmann::json::parse(patch));
        return nlohmann::json::array({object});
    };
    // Null is not treated as absent here: a missing layout gets its default, but a null one is
    // damage. Numbers must be JSON integers, so 1000.0 fails although its value is whole. The
    // range rows sit one past the limit: 2147483648 for signed 32 bits, 256 for 8 bits and
    // 4294967296 for unsigned 32 bits. A clean cut has to end after it starts, so 5 to 5 is
    // refused.
    const Case cases[] = {
        {"fractional duration", "duration_ms", 1000.0},
        {"null duration", "duration_ms", nullptr},
        {"null transcript", "transcript", nullptr},
        {"transcript without cues", "transcript", nlohmann::json::parse(R"({"state": "ready", "reason": ""})")},
        {"null trim", "trim_start_ms", nullptr},
        {"null clips", "clips", nullptr},
        {"null layout", "layout", nullptr},
        {"track without path", "tracks", nlohmann::json::parse(R"([{"id": "a", "label": "A", "kind": "video"}])")},
        {"numeric binding", "graphics", nlohmann::json::parse(R"([{"id": "g", "kind": "caption", "start_ms": 0,
            "duration_ms": 5, "bindings": {"text": 4}}])")},
        {"x beyond 32 bits", "events", event(R"({"x": 2147483648})")},
        {"button beyond 8 bits", "events", event(R"({"button": 256})")},
        {"display beyond 32 bits", "events", event(R"({"display_id": 4294967296})")},
        {"zoom without easing", "events", event(R"({"zoom": {"magnitude": 2, "duration_ms": 5}})")},
        {"empty clean cut", "cleanCuts", nlohmann::json::parse(R"([{"id": "c", "kind": "silence", "start_ms": 5,
            "end_ms": 5, "label": "", "state": "proposed"}])")},
        {"unknown clean-cut kind", "cleanCuts", nlohmann::json::parse(R"([{"id": "c", "kind": "cough", "start_ms": 5,
            "end_ms": 9, "label": "", "state": "proposed"}])")},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        auto object = minimal();
        object[item.key] = item.value;
        EXPECT_THAT([&] { (void)TimelineDocument::parse(object); }, ThrowsError<EditorError>("damaged"));
    }
    EXPECT_THAT([] { (void)TimelineDocument::parse(nlohmann::json::object()); }, ThrowsError<EditorError>("damaged"));
    EXPECT_THAT([] { (void)TimelineDocument::parse(nlohmann::json::array()); }, ThrowsError<EditorError>("damaged"));
}

TEST(TimelineDocument, ReadsOptionalEventFields)
{
    auto object = minimal();
    object["events"] = nlohmann::json::parse(R"([{"id": "e", "time_ms": 1, "x": -2147483648, "y": 4,
        "display_id": 4294967295, "button": 255, "kind": "key", "key": null, "zoom": null}])");
    // The event is copied out, because the parsed document is a temporary that ends with this
    // statement.
    const auto event = TimelineDocument::parse(object).events.at(0);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the direct literal
    // would have a wider type.
    EXPECT_EQ(event.x, -2147483647 - 1);
    EXPECT_EQ(event.displayId, 4294967295u);
    // For these two event fields null does mean absent, and writing leaves the keys out instead of
    // storing null.
    EXPECT_EQ(event.key, std::nullopt);
    EXPECT_EQ(event.zoom, std::nullopt);
    EXPECT_FALSE(event.json().contains("key"));
    EXPECT_FALSE(event.json().contains("zoom"));
}

TEST(TimelineDocument, DerivesAndPrunesManualBoundaries)
{
    struct Case {
        const char* label;
        nlohmann::json document;
        Boundaries manual;
        std::map<std::string, Boundaries> perSpan;
    };
    auto splitClips = withClips(R"([{"id": "a", "start_ms": 0, "end_ms": 500}, {"id": "b", "start_ms": 500, "end_ms": 1000}])");
    auto refusedKey = splitClips;
    // One entry of the wrong type discards the whole list, so 500 in the expected result comes
    // from the clips and not from this key.
    refusedKey["manualBoundaries"] = nlohmann::json::parse("[500, true]");
    // The clips do not touch, so neither 500 nor 800 is a joint between them.
    auto gapped = withClips(R"([{"id": "a", "start_ms": 0, "end_ms": 500}, {"id": "b", "start_ms": 800, "end_ms": 1000}])");
    auto spanWithRanges = gapped;
    // The two ranges meet at 650 inside the applied span, which makes that a boundary of the
    // document and of span s1.
    spanWithRanges["cleanCuts"] = nlohmann::json::array({appliedSpan(
        R"([{"id": "r1", "start_ms": 500, "end_ms": 650}, {"id": "r2", "start_ms": 650, "end_ms": 800}])")});
    // Without ranges there is no joint inside the span, but s1 still gets an entry with an empty
    // set.
    auto spanWithout = gapped;
    spanWithout["cleanCuts"] = nlohmann::json::array({appliedSpan(nullptr)});
    auto stale = withClips(R"([{"id": "a", "start_ms": 0, "end_ms": 1000}])");
    // A single clip from 0 to 1000 has no joint at 300, so the stored boundary is pruned.
    stale["manualBoundaries"] = nlohmann::json::parse("[300]");
    const Case cases[] = {
        {"split clips", splitClips, {500}, {}},
        {"refused key is absent", refusedKey, {500}, {}},
        {"applied span with ranges", spanWithRanges, {650}, {{"s1", {650}}}},
        {"applied span without ranges", spanWithout, {}, {{"s1", {}}}},
        {"joint no longer there", stale, {}, {}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        const auto document = TimelineDocument::parse(item.document);
        EXPECT_EQ(document.manualBoundaries, item.manual);
        EXPECT_EQ(document.cleanCutManualBoundaries, item.perSpan);
    }
}

TEST(TimelineDocument, CoverageMergesTouchingClipsAndSkipsEmptyOnes)
{
    // Clips a and b touch at 500 and merge into 0 to 700. Clip c has no length and adds nothing,
    // and the gap before d keeps 800 to 1000 separate.
    const std::vector<TimelineClip> clips{{"a", 0, 500}, {"b", 500, 700}, {"c", 900, 900}, {"d", 800, 1000}};
    EXPECT_EQ(CleanCut::coverage(clips), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 700}, {800, 1000}}));
}

TEST(TimelineDocument, QuickDocumentRoundTripsWithEveryKey)
{
    const auto quick = TimelineDocument::quick("/r/take.mp4", 12000, TranscriptStatus::unavailable());
    EXPECT_EQ(quick.clips, std::vector<TimelineClip>{TimelineClip::full(12000)});
    EXPECT_EQ(quick.trimEndMs, 12000u);
    const auto json = quick.json();
    // Counts the keys of the written document, so adding or dropping one must be matched here.
    EXPECT_EQ(json.size(), 15u);
    EXPECT_EQ(json["tracks"], nlohmann::json::parse(R"([{"id": "quick", "label": "Quick", "kind": "video",
        "path": "/r/take.mp4"}])"));

    auto full = quick;
    full.graphics = {{"g1", "caption", 0, 900, {{"text", "Hello"}}}};
    full.transcript = {"ready", "", {{0, 900, "Hello"}}};
    full.layoutChanges = {{4000, "side"}};
    full.events = {{"e1", 1200, -5, 40, 2, 1, "click", std::nullopt, ZoomEdit::standard()},
        {"e2", 1300, 0, 0, 2, 0, "key", "a", std::nullopt}};
    full.bubbles = {{"b1", 0, 12000, 0.8, 0.8, 0.2, "circle", true, false, false, ShapeLook::historical()}};
    full.clips = {{"clip-1", 0, 3000}, {"clip-2", 3000, 5000}, {"clip-3", 7000, 12000}};
    full.cleanCuts = {{"s1", CleanCutSpan::Kind::retake, 5000, 7000, "again", CleanCutSpan::State::applied,
        {{"r", 5000, 6000}, {"r2", 6000, 7000}}}};
    full.cleanCutClipOrigins = {{"clip-3", "clip-1"}};
    // 3000 is the joint of clip-1 and clip-2, and 6000 is where the two ranges of s1 meet. 9000
    // lies in the middle of clip-3 and is there to be pruned.
    full.manualBoundaries = {3000, 6000, 9000};
    full.cleanCutManualBoundaries = {{"s1", {6000}}};
    // Prune before comparing: parsing drops stale boundaries too, so with 9000 still in the list
    // the document would not equal its round trip.
    full.pruneManualBoundaries();
    EXPECT_EQ(full.manualBoundaries, (Boundaries{3000, 6000}));
    EXPECT_EQ(TimelineDocument::parse(full.json()), full);
    // Goes through text as well, which catches values that survive as JSON objects but not as
    // written characters.
    EXPECT_EQ(TimelineDocument::parse(nlohmann::json::parse(full.json().dump())), full);
}

} // namespace
} // namespace ostrel
