/*
 * Tests the helper's logic inside the test process, with a FakeRecognizer that notes its calls and
 * returns a prepared result or failure. The path under test runs from the flag values through the
 * model check, loading and transcribing to the grouping of tokens into words and the JSON file.
 * Statuses separate the stages: 1 with the usage line, 2 for a refused model, 1 with "Parakeet
 * failed: " for what goes wrong later. Files live in the test home, and the small builders below
 * supply tokens, a model folder and a command line.
 */
#include "ParakeetPlan/ZephylParakeet.hpp"

#include "ParakeetPlan/FakeRecognizer.hpp"
#include "ParakeetPlan/ParakeetModelLocator.hpp"

#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using ::testing::ElementsAre;
using testing::readText;
using testing::TestHome;
using testing::writeText;

RecognizerToken token(std::string text, double start, double end)
{
    return {std::move(text), start, end};
}

// The defaults differ from the words and times in the cases, so a result that ignored its tokens
// would show up as one segment "x" from 0 to 9. The tokens are always present here, if only as an
// empty list; cases without timings build the result by hand with nullopt.
RecognizerResult timed(std::vector<RecognizerToken> tokens, std::string text = "x", double duration = 9)
{
    return {std::move(text), duration, std::move(tokens)};
}

// One byte in each required file is enough to pass the model check, since the fake recognizer
// never reads them.
fs::path modelFolder()
{
    const fs::path folder = TestHome::path() / "models";
    for (std::string_view relative : ParakeetModelLocator::requiredRelativePaths)
        writeText(folder / relative, "x");
    return folder;
}

// The first entry stands for the program name. The input is relative, so it resolves against the
// current directory.
std::vector<std::string> arguments(const fs::path& model, const fs::path& output)
{
    return {"zephyl-parakeet", "--model", model.string(), "--input", "take.mov", "--output", output.string()};
}

TEST(ZephylParakeet, FlagValuesAreTheArgumentAfterTheFirstOccurrence)
{
    // The first --model is followed by --input, which is taken as its value although it looks like
    // a flag; the later "b" is ignored. --output is last and so has no value, the same result as
    // for a flag that is absent.
    const std::vector<std::string> list {"prog", "--model", "--input", "--model", "b", "--output"};
    EXPECT_EQ(ZephylParakeet::value(list, "--model"), "--input");
    EXPECT_EQ(ZephylParakeet::value(list, "--input"), "--model");
    EXPECT_EQ(ZephylParakeet::value(list, "--output"), std::nullopt);
    EXPECT_EQ(ZephylParakeet::value(list, "--absent"), std::nullopt);
    EXPECT_EQ(ZephylParakeet::value({"--model"}, "--model"), std::nullopt);
}

TEST(ZephylParakeet, TokensAreGroupedIntoWords)
{
    const struct {
        const char* label;
        RecognizerResult result;
        std::vector<Segment> expected;
    } cases[] = {
        {"marks start words", timed({token("\u2581Hel", 0.1, 0.3), token("lo", 0.3, 0.5), token("\u2581world", 0.6, 0.9)}),
            {{0.1, 0.5, "Hello"}, {0.6, 0.9, "world"}}},
        {"a first token without a mark starts a word", timed({token("so", 0.2, 0.3), token("\u2581there", 0.4, 0.6)}),
            {{0.2, 0.3, "so"}, {0.4, 0.6, "there"}}},
        {"a leading space starts a word and inner spaces stay",
            timed({token(" New", 0.1, 0.2), token(" York", 0.3, 0.4), token("er s", 0.4, 0.5)}),
            {{0.1, 0.2, "New"}, {0.3, 0.5, "Yorker s"}}},
        {"a lone mark closes the word and the next token starts the new one",
            timed({token("\u2581a", 0.1, 0.2), token("\u2581", 0.25, 0.3), token("b", 0.4, 0.5)}),
            {{0.1, 0.2, "a"}, {0.4, 0.5, "b"}}},
        {"a word never ends before it starts", timed({token("\u2581late", 2.0, 1.5)}), {{2.0, 2.0, "late"}}},
        {"words of marks and blanks are dropped", timed({token("\u2581 ", 0.1, 0.2), token("\u2581ok", 0.3, 0.4)}),
            {{0.3, 0.4, "ok"}}},
        {"no timings: the trimmed text over the duration", {"  word \n", 0, std::nullopt}, {{0, 0.001, "word"}}},
        {"empty timings: the text over the duration", timed({}, " two words ", 2.5), {{0, 2.5, "two words"}}},
        {"no word from the timings falls back to the text", timed({token("\u2581", 0.1, 0.2)}, "hm", 0.0005), {{0, 0.001, "hm"}}},
        {"nothing heard", {" \n", 3, std::nullopt}, {}},
        {"only marks and nothing heard", timed({token("\u2581", 0.1, 0.2)}, ""), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ZephylParakeet::segments(c.result), c.expected);
    }
}

TEST(ZephylParakeet, UsageAndModelRefusalsNeverTouchTheRecognizer)
{
    const std::string usage = "usage: zephyl-parakeet --model <dir> --input <media> --output <json>\n";
    const std::string missing = "Parakeet TDT 0.6B v3 is not in the app bundle. Ostrel does not download it.\n";
    const std::string remote = "Parakeet stays on this Mac. A remote model URL was refused.\n";
    const fs::path output = TestHome::path() / "out.json";
    // The order of the checks shows in the overlapping cases. A remote model without --output gets
    // the usage line, so usage comes first. A remote first --model is refused even though a
    // complete local folder follows it. A model of blanks counts as missing, and the scheme is
    // recognized in capitals too.
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        ZephylParakeet::Outcome expected;
    } cases[] = {
        {"nothing", {"zephyl-parakeet"}, {1, usage}},
        {"no model", {"p", "--input", "a", "--output", "b"}, {1, usage}},
        {"no input", {"p", "--model", "a", "--output", "b"}, {1, usage}},
        {"output last", {"p", "--model", "a", "--input", "b", "--output"}, {1, usage}},
        {"a usage error before a remote model", {"p", "--model", "smb://x/m", "--input", "b"}, {1, usage}},
        {"missing model", arguments(TestHome::path() / "none", output), {2, missing}},
        {"empty model text", arguments("  ", output), {2, missing}},
        {"remote model", arguments("SMB://server/models", output), {2, remote}},
        {"the first model flag counts", {"p", "--model", "https://x", "--model", modelFolder().string(), "--input", "a",
                                            "--output", output.string()}, {2, remote}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new fake for each case, so its list of calls starts empty.
        FakeRecognizer recognizer;
        EXPECT_EQ(ZephylParakeet::run(c.arguments, recognizer), c.expected);
        EXPECT_TRUE(recognizer.calls.empty());
        EXPECT_FALSE(fs::exists(output));
    }
}

TEST(ZephylParakeet, WritesTheSegmentsCompactlyAfterLoadingTheModelThenTranscribing)
{
    const fs::path model = modelFolder();
    const fs::path output = TestHome::path() / "out.json";
    FakeRecognizer recognizer;
    recognizer.result = timed({token("\u2581Hé", 0.08, 0.24), token("\u2581là", 0.32, 0.5)});
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow. In between, "out.json" and "take.mov" resolve against the test home.
    const fs::path previous = fs::current_path();
    fs::current_path(TestHome::path());
    // EXPECT and not ASSERT: a failure here must not leave the test before the directory is
    // restored.
    EXPECT_EQ(ZephylParakeet::run(arguments(model, "out.json"), recognizer), (ZephylParakeet::Outcome {0, ""}));
    fs::current_path(previous);

    // Both the order and the paths count: the model is loaded first, and the relative input
    // reaches the recognizer as a full path.
    EXPECT_THAT(recognizer.calls, ElementsAre("load " + model.string(), "transcribe " + (TestHome::path() / "take.mov").string()));
    const std::string text = readText(output);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Compared as parsed JSON, so the order of keys and the spelling of numbers do not matter; the
    // check above covers the layout.
    EXPECT_EQ(nlohmann::json::parse(text),
        nlohmann::json::parse(R"({"segments":[{"start":0.08,"end":0.24,"text":"Hé"},{"start":0.32,"end":0.5,"text":"là"}]})"));
    // No temporary file may remain beside the output after a successful run.
    for (const auto& entry : fs::directory_iterator(TestHome::path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    // Runs over the file just written. Hearing nothing is still a success, and the old segments
    // have to give way to an empty list.
    FakeRecognizer silent;
    silent.result = {"", 4, std::nullopt};
    EXPECT_EQ(ZephylParakeet::run(arguments(model, output), silent).status, 0);
    EXPECT_EQ(readText(output), R"({"segments":[]})");
}

TEST(ZephylParakeet, EveryLaterFailureIsReportedAndLeavesTheOldOutputWhole)
{
    const fs::path model = modelFolder();
    const fs::path output = TestHome::path() / "out.json";
    // The first two cases fail inside the recognizer, the others after it has returned: one on a
    // time that is NaN, two on an output path that cannot be written. The recognizer's own text
    // appears unchanged between "Parakeet failed: " and the newline.
    const struct {
        const char* label;
        std::optional<std::string> loadFailure;
        std::optional<std::string> transcribeFailure;
        RecognizerResult result;
        fs::path output;
        std::string expected;
        // Only the number of calls is compared, so these are short names without paths: one call
        // when loading fails, two otherwise.
        std::vector<std::string> calls;
    } cases[] = {
        {"model load", "the speech model in /m could not be loaded", std::nullopt, {}, output,
            "Parakeet failed: the speech model in /m could not be loaded\n", {"load"}},
        {"transcription", std::nullopt, "take.mov cannot be opened: No such file or directory", {}, output,
            "Parakeet failed: take.mov cannot be opened: No such file or directory\n", {"load", "transcribe"}},
        {"a time that is not a number", std::nullopt, std::nullopt, timed({token("\u2581a", std::nan(""), 1)}), output,
            "Parakeet failed: the time of the word “a” is not a finite number\n", {"load", "transcribe"}},
        {"an output folder that does not exist", std::nullopt, std::nullopt, timed({token("\u2581a", 0, 1)}),
            TestHome::path() / "absent" / "out.json",
            "Parakeet failed: cannot write " + (TestHome::path() / "absent" / "out.json").string()
                + ": No such file or directory\n",
            {"load", "transcribe"}},
        {"an output path that is a folder", std::nullopt, std::nullopt, timed({token("\u2581a", 0, 1)}), TestHome::path(),
            "Parakeet failed: cannot write " + TestHome::path().string() + ": Is a directory\n", {"load", "transcribe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Written anew for each case, so a file damaged by one case cannot affect the next.
        writeText(output, "previous");
        FakeRecognizer recognizer;
        recognizer.loadFailure = c.loadFailure;
        recognizer.transcribeFailure = c.transcribeFailure;
        recognizer.result = c.result;
        EXPECT_EQ(ZephylParakeet::run(arguments(model, c.output), recognizer), (ZephylParakeet::Outcome {1, c.expected}));
        // A failed load has to end the run: a second call would mean that transcribing was tried
        // without a model.
        ASSERT_EQ(recognizer.calls.size(), c.calls.size());
        // Reads the usual output path and not c.output, so the two cases that write elsewhere also
        // have to leave this file alone.
        EXPECT_EQ(readText(output), "previous");
        // The run reports a missing output folder and does not create it.
        EXPECT_FALSE(fs::exists(TestHome::path() / "absent"));
    }
}

} // namespace
} // namespace ostrel
