/*
 * Writes five cues as SRT through CaptionTrack, then has ffprobe name the format and ffmpeg
 * convert it to WebVTT, whose text is searched for the expected lines. The steps run in that order
 * because both tools read the file written first.
 */
#include "Takes/CaptionTrack.hpp"
#include "Support/ChildProcess.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// The SRT files beside exported takes are read by other players; ffmpeg stands in for them.
TEST(CaptionTrackIntegration, FFmpegReadsTheWrittenSRTBack)
{
    // The full stop after "world." ends the first line, and the last cue starts past one hour so
    // that the hour field is written.
    const std::vector<TranscriptCue> cues{{0, 400, "Hello"}, {500, 900, "world."}, {1700, 2100, "Caf\u00e9"},
        {2200, 2600, "\u201cquoted\u201d"}, {3723004, 3725000, "much later"}};
    const auto lines = CaptionTrack::lines(cues);
    const auto file = testing::TestHome::path() / "take.srt";
    testing::writeText(file, CaptionTrack::srt(lines));

    const auto probe = runProcess({.program = "/usr/bin/ffprobe",
        .arguments = {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", file.string()}}, 30s);
    EXPECT_EQ(probe.exit.status, 0) << probe.error;
    // With "-v error" the tool prints errors alone, so empty error output means it read the file
    // without complaint.
    EXPECT_EQ(probe.error, "");
    EXPECT_EQ(probe.output, "subrip\n");

    const auto converted = testing::TestHome::path() / "take.vtt";
    const auto convert = runProcess({.program = "/usr/bin/ffmpeg",
        .arguments = {"-v", "error", "-nostdin", "-i", file.string(), converted.string()}}, 30s);
    EXPECT_EQ(convert.exit.status, 0) << convert.error;
    EXPECT_EQ(convert.error, "");
    const auto vtt = testing::readText(converted);
    // The last word ends at 900 ms and the line is held 600 ms longer, to 1500, which is still
    // before the next line at 1700.
    EXPECT_NE(vtt.find("00:00.000 --> 00:01.500\nHello world."), std::string::npos) << vtt;
    EXPECT_NE(vtt.find("01:02:03.004 --> 01:02:05.600\nmuch later"), std::string::npos) << vtt;
    EXPECT_NE(vtt.find("Caf\u00e9 \u201cquoted\u201d"), std::string::npos) << vtt;
}

} // namespace
} // namespace ostrel
