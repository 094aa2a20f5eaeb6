/*
 * Makes speech test inputs by running command-line tools through runTool, and leaves the results
 * under the running test's home. A failing tool is recorded as a test failure there, not passed
 * back, so the returned path alone doesn't prove that the file was made.
 */
#include "SpeechFixtures.hpp"

#include "ParakeetPlan/SherpaRecognizer.hpp"
#include "Support/ChildProcess.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace ostrel::testing {

void runTool(const std::string& program, std::vector<std::string> arguments)
{
    const ProcessResult result = runProcess({.program = program, .arguments = std::move(arguments)}, std::chrono::seconds(60));
    // The assertion leaves only this function, which is why it returns void; the calling fixture
    // goes on to its next step.
    ASSERT_EQ(result.exit, (ProcessExit {0, false})) << program << ": " << result.error;
}

fs::path tinyTransducer(const std::string& mode)
{
    const fs::path folder = TestHome::path() / ("model-" + mode);
    fs::create_directories(folder);
    runTool("/usr/bin/python3",
        {std::string(OSTREL_SOURCE_DIR) + "/apps/mac/Tests/ZephylParakeetTests/Program/make_tiny_transducer.py", folder.string(), mode});
    return folder;
}

fs::path spokenClip()
{
    const fs::path wave = TestHome::path() / "speech.wav";
    const fs::path clip = TestHome::path() / "take.mp4";
    runTool("/usr/bin/espeak-ng", {"-w", wave.string(), "hello world, this is a take"});
    // The WAV is turned into two-channel AAC at 44100 Hz, and -y lets a second call in the same
    // test replace the clip.
    runTool("/usr/bin/ffmpeg", {"-loglevel", "error", "-y", "-i", wave.string(), "-c:a", "aac", "-ar", "44100", "-ac", "2", clip.string()});
    return clip;
}

bool transducerLibraryInstalled()
{
    for (const fs::path& candidate : SherpaRecognizer::standardLibraryCandidates()) {
        if (fs::exists(candidate))
            return true;
    }
    return false;
}

} // namespace ostrel::testing
