/*
 * Runs real exports through ffmpeg and checks the files that come out, not the plans alone. A test
 * makes its takes, asks ReviewExport or TakeExport for a plan, requires an empty refusal, runs the
 * plan and then probes or decodes the output. Captions have to be stored as a transcript and
 * turned on by an edit before the export is prepared. The small readers between the tests turn
 * ffmpeg's output into lines, caption texts or pixel rows that can be compared.
 */
#include "Editor/EditDispatcher.hpp"
#include "Editor/ExportProbe.hpp"
#include "Editor/ExportRun.hpp"
#include "Editor/ReviewExport.hpp"
#include "Editor/SequenceExport.hpp"
#include "Editor/TakeTranscript.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"

#include "ProbedMovie.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::TestHome;

// One frame at 30 a second, in seconds. The checks of stream length allow two of these, since a
// stream may end a frame or so off the round time.
constexpr double frame = 1.0 / 30;
const std::string ffmpegPath = "/usr/bin/ffmpeg";

// The sound is asked for in separate calls, so the plain probe is completed here with whether
// there is audio and where it starts. planSequence receives this function and calls for its takes'
// details through it.
TakeExport::Probe fullProbe(const fs::path& movie)
{
    auto probe = TakeExport::probe(movie, ffmpegPath);
    probe.audio = TakeExport::hasAudio(movie, ffmpegPath);
    probe.audioStartMs = TakeExport::audioStartMs(movie, ffmpegPath);
    return probe;
}

std::string decodedSubtitles(const fs::path& movie)
{
    // Maps the first subtitle track and writes it as SRT to standard output. With -nostdin, ffmpeg
    // does not wait for or take keys from the terminal that runs the tests.
    const auto decoded = runProcess({.program = ffmpegPath,
        .arguments = {"-v", "error", "-nostdin", "-i", movie.string(), "-map", "0:s:0", "-f", "srt", "-"}}, 60s);
    EXPECT_EQ(decoded.exit.status, 0) << decoded.error;
    return decoded.output;
}

TEST(EditorExportIntegration, CaptionsTravelAsOneSoftEnglishTrackEqualToTheSrtBesideIt)
{
    const auto movie = TestHome::path() / "take.mp4";
    testing::makeTake(movie, 4);
    TakeEditor::storeTranscript(movie, {"ready", "", {{200, 1100, "Hello"}, {1300, 2500, "and welcome"}, {2600, 3500, "back."}}},
        FileManager::standard());
    EditorCommand captions;
    captions.action = "captions";
    // The command works on the transcript stored just before, and its three cues become three
    // captions. Without that step there would be nothing to export as a track.
    EXPECT_EQ(TakeEditor::edit(movie, captions, FileManager::standard()).captions, 3);

    const auto plan = ReviewExport::prepare(movie, ffmpegPath, 0, FileManager::standard());
    ASSERT_EQ(plan.refusal, "");
    EXPECT_EQ(ReviewExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr)), "Exported to " + plan.output);

    const fs::path output = plan.output;
    EXPECT_EQ(testing::decodeErrors(output), "");
    // The codec mov_text is the text subtitle format of MP4. A track in it can be switched off by
    // the player, unlike text drawn into the picture.
    EXPECT_EQ(testing::probeText(output, {"-select_streams", "s", "-show_entries", "stream=codec_name:stream_tags=language",
                                             "-of", "csv=p=0"}),
        "mov_text,eng");
    // Compares the whole text, times included, so the track and the file beside it cannot drift
    // apart by a cue or a millisecond.
    EXPECT_EQ(decodedSubtitles(output), testing::readText(TakeExport::srtURL(output)));
    EXPECT_EQ(testing::probeText(output, {"-select_streams", "v", "-show_entries", "stream=index", "-of", "csv=p=0"}), "0")
        << "one picture stream: nothing burned in, nothing added";
}

// Drops the carriage return of a CRLF ending, so both kinds of line ending compare equal. Blank
// lines are kept, and a final newline adds no extra line.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.ends_with('\r'))
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The text of each caption as ffmpeg reads it from `arguments` (an input and what to take of it),
// in the form its readers show: the dialogue of an SSA script.
std::vector<std::string> readCaptions(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all {"-v", "error", "-nostdin"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.insert(all.end(), {"-f", "ass", "-"});
    const auto read = runProcess({.program = ffmpegPath, .arguments = all}, 60s);
    EXPECT_EQ(read.exit.status, 0) << read.error;
    std::vector<std::string> texts;
    for (const auto& line : linesOf(read.output)) {
        if (!line.starts_with("Dialogue:"))
            continue;
        // Nine fields stand before the text of a Dialogue line, so the text starts after the ninth
        // comma. Splitting at every comma would cut captions that contain one themselves.
        std::size_t text = 0;
        for (int field = 0; field < 9; ++field)
            text = line.find(',', text) + 1;
        texts.push_back(line.substr(text));
    }
    return texts;
}

// Captions typed with markup's signs and letters beyond ASCII read back as typed from the .srt beside
// the export and from the movie's subtitle track, and stand as typed in the cues of the WebVTT file
// ffmpeg makes of the .srt (which it writes without markup's escapes).
TEST(EditorExportIntegration, CaptionsReadBackAsTyped)
{
    // The fifth caption is typed with entities. If a writer or reader decoded them on the way, it
    // would come back as <kept>, so escaping has to be undone exactly once.
    const std::vector<std::string> typed {"Two: \u00fcmlaut & <angle> signs", "a < b > c && d",
        "</i> closes, <b>bold</b> stays", "<<guillemets>> and <3", "&lt;kept&gt; as typed",
        "\u00dcn\u00efc\u00f6d\u00e9 \u00df \u65e5\u672c\u8a9e \u2713"};
    const auto movie = TestHome::path() / "take.mp4";
    testing::makeTake(movie, 9, 320, 180);
    std::vector<TranscriptCue> cues;
    // Cues start 1500 ms apart and last 500, so they do not touch. The sixth runs from 7500 to
    // 8000, inside the 9 second take.
    for (std::size_t index = 0; index < typed.size(); ++index)
        cues.push_back({index * 1500, index * 1500 + 500, typed[index]});
    TakeEditor::storeTranscript(movie, {"ready", "", cues}, FileManager::standard());
    EditorCommand captions;
    captions.action = "captions";
    ASSERT_EQ(TakeEditor::edit(movie, captions, FileManager::standard()).captions, static_cast<int>(typed.size()));
    const auto plan = ReviewExport::prepare(movie, ffmpegPath, 0, FileManager::standard());
    ASSERT_EQ(plan.refusal, "");
    ASSERT_EQ(ReviewExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr)), "Exported to " + plan.output);
    const fs::path srt = TakeExport::srtURL(plan.output);
    const fs::path vtt = TestHome::path() / "take-export.vtt";
    const auto converted
        = runProcess({.program = ffmpegPath, .arguments = {"-v", "error", "-nostdin", "-i", srt.string(), vtt.string()}}, 60s);
    ASSERT_EQ(converted.exit.status, 0) << converted.error;
    std::vector<std::string> vttCues;
    const auto vttLines = linesOf(testing::readText(vtt));
    // The text is taken from the line after the one with the arrow, so the loop stops one line
    // early to keep index + 1 in range. One line is enough because no typed caption has a line
    // break.
    for (std::size_t index = 0; index + 1 < vttLines.size(); ++index) {
        if (vttLines[index].find(" --> ") != std::string::npos)
            vttCues.push_back(vttLines[index + 1]);
    }

    const std::vector<std::pair<std::string, std::vector<std::string>>> readers {
        {"the .srt beside the export", readCaptions({"-i", srt.string()})},
        {"the export's subtitle track", readCaptions({"-i", plan.output, "-map", "0:s:0"})},
        {"the WebVTT file made of the .srt", vttCues}};
    // Comparing the whole list also catches a caption that was lost, split in two or put out of
    // order.
    for (const auto& [reader, read] : readers)
        EXPECT_EQ(read, typed) << reader;
}

TEST(EditorExportIntegration, TakesOfDifferentSizesJoinAtTheFirstTakesSize)
{
    const auto first = TestHome::path() / "first.mp4";
    const auto second = TestHome::path() / "second.mp4";
    testing::makeTake(first, 2);
    // An odd width and height, unlike the first take's 640 by 360, so the second picture has to be
    // fitted to the first before the two can be joined.
    testing::makeTake(second, 2, 1281, 721);
    const auto plan = TakeExport::planSequence(first, {{first, 0, 2000, false}, {second, 2000, 2000, false}}, ffmpegPath,
        fullProbe, FileManager::standard());
    ASSERT_EQ(plan.refusal, "");
    ASSERT_EQ(TakeExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr)), "");
    const fs::path output = plan.output;
    EXPECT_EQ(output.filename(), "first-export.mp4");
    EXPECT_EQ(testing::decodeErrors(output), "");
    EXPECT_EQ(testing::probeText(output, {"-select_streams", "v:0", "-show_entries", "stream=width,height", "-of", "csv=p=0"}),
        "640,360");
    // Two takes of 2 seconds laid end to end give 4 seconds.
    EXPECT_NEAR(testing::streamSeconds(output, "video"), 4.0, 2 * frame);
    EXPECT_EQ(testing::probeText(output, {"-select_streams", "a:0", "-show_entries", "stream=sample_rate,channels", "-of", "csv=p=0"}),
        "48000,2");
}

// Rows of a packed RGB frame holding near-white pixels.
std::vector<int> inkedRows(const std::string& rgb, int width, int height)
{
    std::vector<int> rows;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Three bytes a pixel, row after row: at width 640, row 136 and column 10 start at
            // byte (136 * 640 + 10) * 3 = 261150. The cast to unsigned char matters, because where
            // char is signed a white 255 would read as -1 and fail the test against 200.
            const auto* pixel = reinterpret_cast<const unsigned char*>(rgb.data()) + (static_cast<std::size_t>(y) * width + x) * 3;
            if (pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200) {
                rows.push_back(y);
                // One bright pixel settles the row, so a row is listed once and the list rises
                // from top to bottom. The caller relies on this to read the first and last rows
                // from its ends.
                break;
            }
        }
    }
    return rows;
}

TEST(EditorExportIntegration, ACardIsDrawnInItsLayersBandWhateverItsText)
{
    const auto owner = TestHome::path() / "owner.mp4";
    // The owner is no movie. It gives the export its place and name, while the picture size is
    // passed in and the card is the one clip to draw.
    testing::writeText(owner, "the owner take");
    // The quote, percent sign, backslash and colon all have a meaning in ffmpeg's filter text, so
    // the card shows whole only if they reach the drawing as plain characters.
    const CompositorClip card{"card-1", "card", 2, 0, 2000, "It's 100% \\ done: ok", 1.0};
    const auto plan = TakeExport::planComposed(owner, {card}, ffmpegPath, 640, 360, {}, FileManager::standard());
    ASSERT_EQ(plan.refusal, "");
    ASSERT_EQ(TakeExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr)), "");
    const fs::path output = plan.output;
    EXPECT_NEAR(testing::streamSeconds(output, "video"), 2.0, 2 * frame);
    // One second is the middle of the card's 2 seconds, well away from either end.
    const auto rows = inkedRows(testing::rgbFrame(output, 1.0), 640, 360);
    ASSERT_FALSE(rows.empty()) << "the card shows";
    // In a picture 360 rows high, the band of layer 2 is the 48 rows from 136 to 183. Ink outside
    // it would run into the place of another layer.
    EXPECT_GE(rows.front(), 136);
    EXPECT_LT(rows.back(), 136 + 48);
    // The export has to clear away its working files, whose names start with this prefix, by the
    // time run returns.
    for (const auto& entry : fs::directory_iterator(TestHome::path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".zephyl-export")) << entry.path();
}

} // namespace
} // namespace ostrel
