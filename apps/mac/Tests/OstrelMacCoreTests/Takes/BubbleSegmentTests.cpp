/*
 * Parses transcript and bubble data from JSON and checks where an absent value gets a default and
 * where a wrong one is refused as "damaged". Most refusals start from a valid object and change
 * one key, so that the failure can come only from that key. Round trips through json() and parse()
 * show that nothing is lost in writing.
 */
#include "Takes/BubbleSegment.hpp"
#include "Takes/TranscriptStatus.hpp"
#include "Support/EditorError.hpp"

#include "ErrorMatchers.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::ThrowsError;

// Holds only the seven required keys. "y" is a whole number on purpose: coordinates accept an
// integer, although times refuse a fraction.
nlohmann::json segmentObject()
{
    return nlohmann::json::parse(R"({"id": "b1", "start_ms": 100, "end_ms": 900, "x": 0.5, "y": 1, "size": 0.25,
        "shape": "circle"})");
}

TEST(BubbleSegment, ReadsDefaultsForAbsentFlagsAndLook)
{
    const auto segment = BubbleSegment::parse(segmentObject());
    EXPECT_EQ(segment.id, "b1");
    EXPECT_EQ(segment.startMs, 100u);
    EXPECT_EQ(segment.endMs, 900u);
    EXPECT_DOUBLE_EQ(segment.y, 1.0);
    EXPECT_FALSE(segment.border);
    EXPECT_FALSE(segment.mirror);
    EXPECT_FALSE(segment.hidden);
    EXPECT_EQ(segment.look, ShapeLook::historical());
    // A null look counts as absent, unlike a null border, which is refused further down.
    auto withNullLook = segmentObject();
    withNullLook["look"] = nullptr;
    EXPECT_EQ(BubbleSegment::parse(withNullLook).look, ShapeLook::historical());
}

TEST(BubbleSegment, RoundTripsEveryField)
{
    // Position and pan lie outside 0 to 1 here and must come back unclamped.
    BubbleSegment segment{"b2", 5, 10, -0.5, 2.25, 0.3, "rounded", true, true, false, ShapeLook::historical()};
    segment.look.panX = -0.1;
    segment.look.shadow = true;
    const auto json = segment.json();
    // Seven required keys, three flags and the look make 11, so "hidden" is written even though it
    // is false.
    EXPECT_EQ(json.size(), 11u);
    EXPECT_EQ(json.at("look").size(), 12u);
    EXPECT_EQ(BubbleSegment::parse(json), segment);
}

TEST(BubbleSegment, RefusesStrictlyMistypedValues)
{
    struct Case {
        const char* label;
        const char* key;
        nlohmann::json value;
    };
    // Types count, not just values: 100.0 and 1e3 are whole numbers, but the JSON library holds
    // both as floating point, so they are refused as times.
    const Case cases[] = {
        {"fractional start", "start_ms", 100.0},
        {"exponent end", "end_ms", nlohmann::json::parse("1e3")},
        {"negative start", "start_ms", -1},
        {"boolean x", "x", true},
        {"string size", "size", "0.2"},
        {"null border", "border", nullptr},
        {"number border", "border", 1},
        {"number shape", "shape", 3},
        {"look missing a key", "look", nlohmann::json::parse(R"({"size": 0.2})")},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        auto object = segmentObject();
        // Replaces a key the object has, or adds one it lacks, such as "border".
        object[item.key] = item.value;
        EXPECT_THAT([&] { (void)BubbleSegment::parse(object); }, ThrowsError<EditorError>("damaged"));
    }
    auto noID = segmentObject();
    noID.erase("id");
    EXPECT_THAT([&] { (void)BubbleSegment::parse(noID); }, ThrowsError<EditorError>("damaged"));
    EXPECT_THAT([] { (void)BubbleSegment::parse(nlohmann::json::array()); }, ThrowsError<EditorError>("damaged"));
}

TEST(ShapeLook, RefusesBooleanNumbersAndNumberFlags)
{
    // The look has no defaults for single keys, so each case starts from a complete one and spoils
    // one value.
    auto look = ShapeLook::historical().json();
    look["edge"] = false;
    EXPECT_THAT([&] { (void)ShapeLook::parse(look); }, ThrowsError<EditorError>("damaged"));
    look = ShapeLook::historical().json();
    look["shadow"] = 0;
    EXPECT_THAT([&] { (void)ShapeLook::parse(look); }, ThrowsError<EditorError>("damaged"));
}

TEST(TranscriptStatus, AbsentIsUnavailableButNullOrMissingCuesAreDamaged)
{
    // A null pointer means the key is absent, while a pointer to a JSON null means it is there
    // without a usable value.
    EXPECT_EQ(TranscriptStatus::parse(nullptr), TranscriptStatus::unavailable());
    const nlohmann::json null = nullptr;
    EXPECT_THAT([&] { (void)TranscriptStatus::parse(&null); }, ThrowsError<EditorError>("damaged"));
    const auto noCues = nlohmann::json::parse(R"({"state": "ready", "reason": ""})");
    EXPECT_THAT([&] { (void)TranscriptStatus::parse(&noCues); }, ThrowsError<EditorError>("damaged"));
    const TranscriptStatus ready{"ready", "", {{0, 400, "hello"}, {400, 900, "there"}}};
    const auto json = ready.json();
    EXPECT_EQ(TranscriptStatus::parse(&json), ready);
}

} // namespace
} // namespace ostrel
