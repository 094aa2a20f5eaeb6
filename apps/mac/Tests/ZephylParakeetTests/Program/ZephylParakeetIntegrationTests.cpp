// The built helper run from outside, with the real recognizer: the transducer library installed by
// scripts/setup and a tiny model of the same shape as Parakeet TDT that make_tiny_transducer.py
// writes (its networks ignore the sound and spell a fixed chain of tokens).
#include "Support/ChildProcess.hpp"

#include "SpeechFixtures.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::builtProgram;
using testing::readText;
using testing::runTool;
using testing::spokenClip;
using testing::TestHome;
using testing::tinyTransducer;
using testing::transducerLibraryInstalled;
using testing::writeText;

// These are compared with the helper's whole error text, so the wording and the closing newline
// both count.
const std::string usage = "usage: zephyl-parakeet --model <dir> --input <media> --output <json>\n";
const std::string missing = "Parakeet TDT 0.6B v3 is not in the app bundle. Ostrel does not download it.\n";
const std::string remote = "Parakeet stays on this Mac. A remote model URL was refused.\n";

// The helper works in the test home, so relative paths among its arguments resolve there.
ProcessResult runHelper(std::vector<std::string> arguments)
{
    return runProcess({.program = builtProgram("zephyl-parakeet"), .arguments = std::move(arguments),
                          .workingDirectory = TestHome::path()},
        std::chrono::seconds(60));
}

TEST(ZephylParakeetProgram, CommandLineRefusalsGiveTheirStatusAndOneLine)
{
    const std::string output = (TestHome::path() / "out.json").string();
    const std::string absent = (TestHome::path() / "no-model").string();
    // Status 1 is for a command line that lacks a flag or its value, status 2 for a model that is
    // absent or remote. A trailing --output has no argument after it, so it counts as not given.
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        int status;
        std::string error;
    } cases[] = {
        {"no arguments", {}, 1, usage},
        {"no model", {"--input", "a.mp4", "--output", output}, 1, usage},
        {"no input", {"--model", absent, "--output", output}, 1, usage},
        {"no output", {"--model", absent, "--input", "a.mp4"}, 1, usage},
        {"output flag last", {"--model", absent, "--input", "a.mp4", "--output"}, 1, usage},
        {"missing model folder", {"--model", absent, "--input", "a.mp4", "--output", output}, 2, missing},
        {"remote model", {"--output", output, "--input", "a.mp4", "--model", "https://models.example/parakeet"}, 2, remote},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ProcessResult result = runHelper(c.arguments);
        EXPECT_EQ(result.exit, (ProcessExit {c.status, false}));
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.output, "");
        // All cases share this path, so a file written by one refused run would also fail the
        // cases after it.
        EXPECT_FALSE(fs::exists(output));
    }
}

TEST(ZephylParakeetProgram, TranscribesASpokenClipWithTheRealRecognizer)
{
    // The tiny model still needs the real library, so without it the test is skipped instead of
    // failed.
    if (!transducerLibraryInstalled())
        GTEST_SKIP() << "the transducer library is not installed (scripts/setup installs it from npm)";
    const fs::path clip = spokenClip();
    const fs::path output = TestHome::path() / "segments.json";

    // The output is relative here and absolute in the second run. Both name the same file, so the
    // second run also has to replace what this one wrote.
    const ProcessResult spoken = runHelper({"--model", tinyTransducer("words").string(), "--input", clip.string(), "--output", "segments.json"});
    EXPECT_EQ(spoken.exit, (ProcessExit {0, false})) << spoken.error;
    EXPECT_EQ(spoken.error, "");
    EXPECT_EQ(spoken.output, "");
    const nlohmann::json file = nlohmann::json::parse(readText(output));
    // A wrong count ends the test here, because indexing a const array past its end is undefined.
    ASSERT_EQ(file.at("segments").size(), 2U) << file;
    const nlohmann::json& hello = file["segments"][0];
    const nlohmann::json& world = file["segments"][1];
    EXPECT_EQ(hello.at("text"), "Hello");
    EXPECT_EQ(world.at("text"), "world");
    // The first word may have no length and the two may touch, but the last has to end after it
    // starts.
    EXPECT_LE(hello.at("start").get<double>(), hello.at("end").get<double>());
    EXPECT_LE(hello.at("end").get<double>(), world.at("start").get<double>());
    EXPECT_LT(world.at("start").get<double>(), world.at("end").get<double>());

    // The clip is the same and only the model differs: hearing nothing is a success that still
    // writes a file, with an empty list.
    const ProcessResult silent = runHelper({"--model", tinyTransducer("blank").string(), "--input", clip.string(), "--output", output.string()});
    EXPECT_EQ(silent.exit, (ProcessExit {0, false})) << silent.error;
    EXPECT_EQ(silent.error, "");
    EXPECT_EQ(readText(output), R"({"segments":[]})");
}

TEST(ZephylParakeetProgram, RecognizerFailuresAreOneLineWithStatusOne)
{
    const fs::path output = TestHome::path() / "out.json";
    // Stands for the result of an earlier run; each failure below has to leave it as it is.
    writeText(output, "previous");
    const fs::path bogus = TestHome::path() / "bogus";
    // With these four files present the folder is not refused as missing, which would be status 2;
    // the run fails later, with status 1.
    for (const char* name : {"encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"})
        writeText(bogus / name, "not a model\n");

    const ProcessResult damaged = runHelper({"--model", bogus.string(), "--input", "take.mp4", "--output", output.string()});
    EXPECT_EQ(damaged.exit, (ProcessExit {1, false}));
    // Only the start of the message is fixed, as this part runs with or without the transducer
    // library.
    EXPECT_TRUE(damaged.error.starts_with("Parakeet failed: ")) << damaged.error;
    // The first newline has to be the last character, which makes the message exactly one line.
    EXPECT_EQ(damaged.error.find('\n'), damaged.error.size() - 1) << damaged.error;
    EXPECT_EQ(damaged.output, "");
    EXPECT_EQ(readText(output), "previous");

    // Returns instead of skipping, since the damaged model has already been checked.
    if (!transducerLibraryInstalled())
        return;
    // The input is given as a relative name, and the message is expected to show it as a full path
    // in the working directory.
    const ProcessResult noInput = runHelper({"--model", tinyTransducer("words").string(), "--input", "absent.mp4", "--output", output.string()});
    EXPECT_EQ(noInput.exit, (ProcessExit {1, false}));
    EXPECT_EQ(noInput.error,
        "Parakeet failed: " + (TestHome::path() / "absent.mp4").string() + " cannot be opened: No such file or directory\n");
    EXPECT_EQ(readText(output), "previous");

    const fs::path unlabelled = tinyTransducer("words");
    // Empties the encoder's metadata and saves the file in place. The networks stay valid, so the
    // failure comes from the missing vocab_size entry.
    runTool("/usr/bin/python3", {"-c", "import onnx, sys; m = onnx.load(sys.argv[1]); del m.metadata_props[:]; onnx.save(m, sys.argv[1])",
                                    (unlabelled / "encoder.int8.onnx").string()});
    // The clip is a real one here, so the input cannot be the cause of the failure.
    const ProcessResult unlabelledRun = runHelper({"--model", unlabelled.string(), "--input", spokenClip().string(), "--output", output.string()});
    EXPECT_EQ(unlabelledRun.exit, (ProcessExit {1, false}));
    EXPECT_EQ(unlabelledRun.error, "Parakeet failed: the speech recognizer stopped: 'vocab_size' does not exist in the metadata\n");
    EXPECT_EQ(readText(output), "previous");
}

} // namespace
} // namespace ostrel
