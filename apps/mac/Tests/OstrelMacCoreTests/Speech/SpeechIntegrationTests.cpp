// The whole road of a transcription with real parts: the tiny transducer model that
// make_tiny_transducer.py writes (shaped as Parakeet TDT, its networks spelling a fixed chain of
// tokens) downloaded from a model hub on loopback, then the built zephyl-parakeet with the
// installed transducer library run on an espeak-ng clip in MP4 with AAC, as a take's sound is.
#include "Speech/ParakeetDownload.hpp"
#include "Speech/ParakeetHub.hpp"
#include "Speech/ParakeetModel.hpp"
#include "Speech/ParakeetTransfer.hpp"
#include "Speech/SpeechRunner.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "Takes/MovieDuration.hpp"

#include "LoopbackModelHub.hpp"
#include "SpeechFixtures.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::builtProgram;
using testing::LoopbackModelHub;
using testing::readText;
using testing::spokenClip;
using testing::TestHome;
using testing::tinyTransducer;
using testing::transducerLibraryInstalled;

// The four files of the tiny model that spells "Hello world" ("words") or never speaks ("blank").
std::map<std::string, std::string> tinyModel(const std::string& mode)
{
    const fs::path folder = tinyTransducer(mode);
    std::map<std::string, std::string> files;
    for (std::string_view name : ParakeetModel::requiredFiles)
        files[std::string(name)] = readText(folder / name);
    return files;
}

// Downloads `files` from a loopback hub into the data home under `home`.
fs::path downloaded(const std::map<std::string, std::string>& files, const fs::path& home)
{
    LoopbackModelHub server(files);
    ParakeetTransfer transfer;
    return ParakeetModel::download(home, transfer, FileManager::standard(), [](std::int64_t, std::int64_t) {},
        ParakeetHub {server.base(), LoopbackModelHub::repo});
}

SpeechDesk::Environment helperEnvironment(const fs::path& model)
{
    return {{"OSTREL_PARAKEET_BIN", builtProgram("zephyl-parakeet").string()}, {"OSTREL_PARAKEET_MODEL", model.string()},
        {"PATH", "/usr/bin:/bin"}};
}

TEST(Speech, ADownloadedModelTranscribesASpokenTakeWithTheRealHelper)
{
    if (!transducerLibraryInstalled())
        GTEST_SKIP() << "the transducer library (sherpa-onnx) is not installed; scripts/setup installs it from npm";
    const fs::path home = TestHome::path() / "user";
    const auto files = tinyModel("words");
    const fs::path model = downloaded(files, home);
    ASSERT_EQ(model, ParakeetModel::modelsFolder(home));
    EXPECT_EQ(readText(home / ".ostrel/parakeet-model.json"), R"({"path":")" + model.string() + R"("})");
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(readText(model / name), bytes) << name;

    const fs::path clip = spokenClip();
    const std::uint64_t clipMs = MovieDuration::milliseconds(clip);
    ASSERT_GT(clipMs, 500u);
    const TranscriptStatus status = SpeechDesk::transcribe(clip, helperEnvironment(model), std::nullopt, FileManager::standard());
    ASSERT_EQ(status.state, "ready") << status.reason;
    EXPECT_EQ(status.reason, "");
    ASSERT_EQ(status.cues.size(), 2u);
    EXPECT_EQ(status.cues[0].text, "Hello");
    EXPECT_EQ(status.cues[1].text, "world");
    EXPECT_LE(status.cues[0].startMs, status.cues[0].endMs);
    EXPECT_LE(status.cues[0].endMs, status.cues[1].startMs);
    EXPECT_LE(status.cues[1].endMs, clipMs);

    // Without OSTREL_PARAKEET_MODEL the runner finds the downloaded model through the data home.
    const SpeechDesk::Environment located {{"OSTREL_PARAKEET_BIN", builtProgram("zephyl-parakeet").string()},
        {"OSTREL_HOME", home.string()}, {"PATH", "/usr/bin:/bin"}};
    EXPECT_EQ(SpeechDesk::transcribe(clip, located, std::nullopt, FileManager::standard()), status);
}

TEST(Speech, AModelThatNeverSpeaksGivesNoAlignedWords)
{
    if (!transducerLibraryInstalled())
        GTEST_SKIP() << "the transducer library (sherpa-onnx) is not installed; scripts/setup installs it from npm";
    const fs::path model = downloaded(tinyModel("blank"), TestHome::path() / "user");
    EXPECT_EQ(SpeechDesk::transcribe(spokenClip(), helperEnvironment(model), std::nullopt, FileManager::standard()),
        (TranscriptStatus {"unavailable", "the transcriber did not return aligned words", {}}));
}

TEST(Speech, TheRealHelperIsNotStartedWithoutAModel)
{
    const TranscriptStatus status = SpeechDesk::transcribe(spokenClip(), helperEnvironment(TestHome::path() / "no-model"),
        std::nullopt, FileManager::standard());
    EXPECT_EQ(status, (TranscriptStatus {"unavailable", "Transcription model not detected", {}}));
}

} // namespace
} // namespace ostrel
