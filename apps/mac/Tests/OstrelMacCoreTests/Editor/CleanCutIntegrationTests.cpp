/*
 * Takes clean cuts through the real tools: espeak-ng speaks the phrases, sox adds measured pauses,
 * and ffmpeg makes the movie and later the export. The test stores the transcript, finds and
 * applies the cuts, exports the take, and then measures the result instead of trusting the
 * timeline. A last undo must bring the whole take back. The places expected of the cuts come from
 * the cue times, as the length of synthesized speech is not known beforehand.
 */
#include "Editor/CleanCutActions.hpp"
#include "Editor/EditDispatcher.hpp"
#include "Editor/ExportRun.hpp"
#include "Editor/ReviewExport.hpp"
#include "Editor/TakeTranscript.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "Takes/AudioLevels.hpp"
#include "Takes/TakePaths.hpp"

#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <charconv>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::TestHome;

// One picture at 30 frames per second, the tolerance when video lengths are compared.
constexpr double frame = 1.0 / 30;
const std::string ffmpegPath = "/usr/bin/ffmpeg";

// ASSERT_EQ needs a function that returns void, and a failure leaves only this helper; the caller
// goes on with its next line.
void run(const std::string& program, const std::vector<std::string>& arguments)
{
    const auto result = runProcess({.program = program, .arguments = arguments}, 60s);
    ASSERT_EQ(result.exit.status, 0) << program << ": " << result.error;
}

// Samples at 48 kHz of a sound file, as sox counts them.
std::uint64_t samples(const fs::path& file)
{
    const auto result = runProcess({.program = "/usr/bin/sox", .arguments = {"--i", "-s", file.string()}}, 60s);
    // Parsing stops at the line end that follows the number; output without a number leaves the
    // count at 0.
    std::uint64_t count = 0;
    std::from_chars(result.output.data(), result.output.data() + result.output.size(), count);
    return count;
}

struct SpokenTake {
    fs::path movie;
    std::vector<TranscriptCue> cues;
};

// Spoken pieces with pauses between them, 48 kHz stereo, muxed with a test picture; the raw mix
// lies beside the movie and the transcript holds one cue per piece at its measured place.
SpokenTake spokenTake(const std::vector<std::pair<std::string, double>>& pieces)
{
    const auto folder = TestHome::path() / "voice";
    fs::create_directories(folder);
    std::vector<std::string> parts;
    SpokenTake take{TestHome::path() / "take.mp4", {}};
    std::uint64_t at = 0;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        const auto spoken = folder / ("piece-" + std::to_string(index) + ".wav");
        const auto resampled = folder / ("piece-" + std::to_string(index) + "-48k.wav");
        run("/usr/bin/espeak-ng", {"-w", spoken.string(), pieces[index].first});
        // Brings the speech to 48 kHz stereo with 16 bits, the format of the pauses, so that the
        // parts can be joined and counted in the same samples.
        run("/usr/bin/sox", {spoken.string(), "-r", "48000", "-c", "2", "-b", "16", resampled.string()});
        const auto length = samples(resampled);
        // Times come from the running sample count and are rounded down only here, so rounding
        // errors do not add up from piece to piece. A piece from sample 0 to 72000 gives a cue of
        // 0-1500 ms.
        take.cues.push_back({at * 1000 / 48000, (at + length) * 1000 / 48000, pieces[index].first});
        at += length;
        parts.push_back(resampled.string());
        if (pieces[index].second > 0) {
            const auto pause = folder / ("pause-" + std::to_string(index) + ".wav");
            run("/usr/bin/sox", {"-n", "-r", "48000", "-c", "2", "-b", "16", pause.string(), "trim", "0",
                std::to_string(pieces[index].second)});
            // The pause is measured as well, so the next cue starts where sox really put it.
            at += samples(pause);
            parts.push_back(pause.string());
        }
    }
    const auto joined = folder / "joined.wav";
    auto arguments = parts;
    arguments.push_back(joined.string());
    run("/usr/bin/sox", arguments);
    // Headerless little-endian samples under the name mix.pcm are what the level reader looks for
    // beside the movie.
    run("/usr/bin/sox", {joined.string(), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L",
        TakePaths::sibling(take.movie, "mix.pcm").string()});
    const auto seconds = std::to_string(static_cast<double>(at) / 48000);
    testing::makeMovie(take.movie, {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=30:duration=" + seconds, "-i",
        joined.string(), "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    return take;
}

// The longest run of 20 ms windows below the quiet level in a movie's sound, in ms.
std::uint64_t longestQuietMs(const fs::path& movie)
{
    const auto decoded = runProcess({.program = ffmpegPath,
        .arguments = {"-v", "error", "-nostdin", "-i", movie.string(), "-f", "s16le", "-ac", "2", "-ar", "48000", "-"}}, 60s);
    // The level reader takes a movie path and opens the raw sound beside it, so the decoded sound
    // is stored next to a movie name that need not exist. The separate folder keeps it away from
    // the take's own mix.
    const auto beside = TestHome::path() / "decoded/export.mp4";
    testing::writeText(TakePaths::sibling(beside, "mix.pcm"), decoded.output);
    const auto levels = AudioLevels::read(beside, FileManager::standard());
    std::uint64_t longest = 0;
    std::uint64_t run = 0;
    for (const auto level : levels ? levels->rms : std::vector<double>{}) {
        // A loud window sets the run back to 0. If no levels could be read, the loop has nothing
        // to visit and the result is 0.
        run = level < 0.01 ? run + AudioLevels::windowMs : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(CleanCutIntegration, APauseAfterAFillerAndALatePauseAreCutOutOfTheExport)
{
    const auto take = spokenTake({{"so today we will", 1.5}, {"um", 0.2}, {"look at the export", 1.2}, {"then share it", 0}});
    TakeEditor::storeTranscript(take.movie, {"ready", "", take.cues}, FileManager::standard());

    // Margins of 40 ms leave the pause touching the filler's own reach, so the two become one cut.
    const CleanCutOptions options{true, 800, true, true, 40};
    const auto found = TakeEditor::cleanCut(take.movie, "cleancut.find", options, {}, 0, FileManager::standard());
    EXPECT_TRUE(found.usedAudioLevels);
    ASSERT_EQ(found.spans.size(), 2u);
    const auto& filler = found.spans[0];
    EXPECT_EQ(filler.kind, CleanCutSpan::Kind::filler);
    EXPECT_EQ(filler.label, "\u201cum\u201d + pause");
    // The cut starts in the 1.5 s pause, 40 ms after the first phrase, and goes through "um" to 40
    // ms behind it. The 0.2 s pause that follows is too short to be cut as a silence.
    EXPECT_EQ(filler.startMs, take.cues[0].endMs + 40);
    EXPECT_EQ(filler.endMs, take.cues[1].endMs + 40);
    const auto& silence = found.spans[1];
    EXPECT_EQ(silence.kind, CleanCutSpan::Kind::silence);
    EXPECT_EQ(silence.label, "Silence 1.2 s");
    EXPECT_EQ(silence.startMs, take.cues[2].endMs + 40);
    // Both ends of the silence keep the 40 ms margin, yet its label above gives the full 1.2 s.
    EXPECT_EQ(silence.endMs, take.cues[3].startMs - 40);

    const auto editorFile = TakePaths::sibling(take.movie, "editor.json");
    const auto afterFirst = testing::readText(editorFile);
    const auto again = TakeEditor::cleanCut(take.movie, "cleancut.find", options, {}, 0, FileManager::standard());
    EXPECT_EQ(again.view.undo, found.view.undo) << "finding twice writes once";
    EXPECT_EQ(testing::readText(editorFile), afterFirst);

    const auto applied =
        TakeEditor::cleanCut(take.movie, "cleancut.apply", options, {filler.id, silence.id}, 0, FileManager::standard());
    EXPECT_EQ(applied.view.note, "Applied 2 cuts.");
    const auto plan = ReviewExport::prepare(take.movie, ffmpegPath, 0, FileManager::standard());
    ASSERT_EQ(plan.refusal, "");
    ASSERT_EQ(ReviewExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr)), "Exported to " + plan.output);
    // Adds up both cuts in milliseconds and turns them into seconds, the amount by which the
    // export must be shorter than the source.
    const auto removed = static_cast<double>((filler.endMs - filler.startMs) + (silence.endMs - silence.startMs)) / 1000;
    EXPECT_NEAR(testing::streamSeconds(plan.output, "video"), testing::streamSeconds(take.movie, "video") - removed, frame);
    // The sound is checked apart from the length, since a cut of the right size in the wrong place
    // would leave a long pause behind.
    EXPECT_LT(longestQuietMs(plan.output), 800u);
    EXPECT_GE(longestQuietMs(take.movie), 1200u) << "the source had the long pauses";

    // Both cuts were applied in one request, so a single undo must return one clip over the full
    // length and set the spans back to proposed.
    EditorCommand undo;
    undo.action = "undo";
    const auto restored = TakeEditor::edit(take.movie, undo, FileManager::standard());
    ASSERT_EQ(restored.clips.size(), 1u);
    EXPECT_EQ(restored.clips[0].startMs, 0u);
    EXPECT_EQ(restored.clips[0].endMs, restored.durationMs);
    EXPECT_EQ(TakeEditor::cleanCuts(take.movie, FileManager::standard())[0].state, CleanCutSpan::State::proposed);
}

} // namespace
} // namespace ostrel
