/*
 * Pins how TakeEditor::plan turns an instruction, typed words or a JSON object, into a command,
 * and how TakeEditor::clockMs reads the times in it. Typed words either fill the command's fields
 * or throw an EditorError that says what is lacking. JSON is more lenient about single fields: a
 * value of the wrong type or range leaves its field unset and the rest of the command stands.
 */
#include "Editor/InstructionPlanner.hpp"
#include "Support/EditorError.hpp"

#include "ErrorMatchers.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::ThrowsError;

TEST(InstructionPlanner, ReadsTheFixedVerbs)
{
    auto trimmed = TakeEditor::plan("Trim clip-2 0:05 1:30");
    EXPECT_EQ(trimmed.action, "trim");
    EXPECT_EQ(trimmed.clipId, "clip-2");
    EXPECT_EQ(trimmed.startMs, 5000u);
    EXPECT_EQ(trimmed.endMs, 90000u);
    EXPECT_EQ(trimmed.cleanCutOptions, CleanCutOptions::card());
    EXPECT_EQ(TakeEditor::plan("trim 1000 5000").clipId, "");

    // Of several times in a split the last one wins: 2:00 is 120000 ms.
    EXPECT_EQ(TakeEditor::plan("split at 1:00 or 2:00").atMs, 120000u);
    // The run of spaces inside the name shrinks to one and its capitals stay, but a path after a
    // label runs to the end with its own space.
    EXPECT_EQ(TakeEditor::plan("hide Screen  Capture").track, "Screen Capture");
    EXPECT_EQ(TakeEditor::plan("add captions").action, "captions");
    EXPECT_EQ(TakeEditor::plan("add Captions").action, "captions");
    const auto added = TakeEditor::plan("add video Screen /tmp/a b.mov");
    EXPECT_EQ(added.kind, "video");
    EXPECT_EQ(added.label, "Screen");
    EXPECT_EQ(added.source, "/tmp/a b.mov");
    EXPECT_EQ(TakeEditor::plan("trash Clip-3").clipId, "Clip-3");
    const auto moved = TakeEditor::plan("move bubble to 0.25 and 0.75");
    EXPECT_EQ(moved.action, "bubble");
    EXPECT_EQ(moved.x, 0.25);
    EXPECT_EQ(moved.y, 0.75);
}

TEST(InstructionPlanner, RefusesWhatItCannotRead)
{
    // A leading brace selects the JSON reader, which also refuses a second value after a complete
    // object. Only "move bubble" is a fixed verb, so "move clip 2" falls through to the model
    // refusal.
    const struct {
        const char* instruction;
        const char* refusal;
    } cases[] = {
        {"  \n", "an edit needs an instruction"},
        {"trim 1000", "trim needs a start and an end in milliseconds"},
        {"split now", "split needs a time in milliseconds"},
        {"hide", "name the track"},
        {"add audio", "add needs a kind and a label"},
        {"trash", "name the clip"},
        {"move bubble left", "move bubble needs an x and a y from 0 to 1"},
        {"move clip 2", "needs a model"},
        {"make it shorter", "needs a model"},
        {"{not json", "the instruction was not JSON"},
        {"{} []", "the instruction was not JSON"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.instruction);
        EXPECT_THAT([&] { (void)TakeEditor::plan(item.instruction); }, ThrowsError<EditorError>(item.refusal));
    }
}

TEST(InstructionPlanner, AJSONCommandTakesTheFirstUsableValueOfEachField)
{
    // Fractions of a millisecond are cut off, not rounded: 1200.7 gives 1200.
    const auto split = TakeEditor::plan(R"({"action": "split", "at_ms": 1200.7})");
    EXPECT_EQ(split.action, "split");
    EXPECT_EQ(split.atMs, 1200u);
    // The negative value is skipped rather than ending the search, so the other spelling of the
    // field supplies 300.
    EXPECT_EQ(TakeEditor::plan(R"({"action": "split", "atMs": -5, "at_ms": 300})").atMs, 300u);
    EXPECT_EQ(TakeEditor::plan(R"({"action": "split", "atMs": true})").atMs, std::nullopt);
    EXPECT_EQ(TakeEditor::plan(R"({"atMs": 1e20})").atMs, std::nullopt) << "past 64 bits of milliseconds";
    const auto full = TakeEditor::plan(
        R"({"action": "trim", "id": "clip-2", "start_ms": 5, "endMs": 9, "path": "/a.mov", "x": 0.5, "y": true, "track": 3})");
    EXPECT_EQ(full.clipId, "clip-2");
    EXPECT_EQ(full.startMs, 5u);
    EXPECT_EQ(full.endMs, 9u);
    EXPECT_EQ(full.source, "/a.mov");
    EXPECT_EQ(full.x, 0.5);
    EXPECT_EQ(full.y, std::nullopt);
    EXPECT_EQ(full.track, "");
}

TEST(InstructionPlanner, ClockTimesAreMillisecondsMinutesOrHours)
{
    // Only the leading part of a clock time may pass 59, so 90:00 reads as 5400000 ms and 1:60 as
    // nothing. Fractions need a colon and round to the nearest millisecond: 0:59.9996 is 59999.6
    // ms, hence 60000. The last case is 6e12 hours, about 2.16e19 ms, more than 64 bits hold.
    const struct {
        const char* text;
        std::optional<std::uint64_t> ms;
    } cases[] = {{"1500", 1500}, {"1:30", 90000}, {"2:05.5", 125500}, {"90:00", 5400000}, {"1:02:03", 3723000},
        {"0:59.9996", 60000}, {"0:00.0015", 2}, {" 7 ", 7}, {"1:60", std::nullopt}, {"1:75:00", std::nullopt},
        {"1.5", std::nullopt}, {"-3", std::nullopt}, {"1::2", std::nullopt}, {"1:2:3:4", std::nullopt}, {"", std::nullopt},
        {"5s", std::nullopt}, {"99999999999999999999", std::nullopt}, {"6000000000000:00:00", std::nullopt}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(TakeEditor::clockMs(item.text), item.ms);
    }
}

} // namespace
} // namespace ostrel
