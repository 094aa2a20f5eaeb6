#include "Editor/ExportRun.hpp"
#include "Editor/SequenceExport.hpp"
#include "Takes/EditSequence.hpp"
#include "Support/FileManager.hpp"

#include "ColourBars.hpp"
#include "ProbedMovie.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::TestHome;

const std::string mixedFfmpeg = "/usr/bin/ffmpeg";

// A high-definition take is written in BT.709, a smaller one in BT.601; each second of the edit
// shows one of them, navy, yellow and red from left to right.
struct ColourTake {
    fs::path movie;
    int width = 0;
    int height = 0;
};

std::vector<ColourTake> writtenTakes()
{
    const std::vector<ColourTake> takes{{TestHome::path() / "small.mp4", 640, 360}, {TestHome::path() / "large.mp4", 1280, 720}};
    for (const auto& take : takes) {
        EXPECT_EQ(testing::writeColourBars(take.movie, take.width, take.height, VideoCodec::h264,
                      {testing::navyBar, testing::yellowBar, testing::redBar}),
            "");
    }
    return takes;
}

// A still of the same bars, as an RGB PNG.
fs::path writtenStill()
{
    const auto raw = TestHome::path() / "still.bgra";
    testing::writeText(raw, testing::colourBarsBGRA(96, 54, {testing::navyBar, testing::yellowBar, testing::redBar}));
    const auto still = TestHome::path() / "still.png";
    testing::makeMovie(still, {"-f", "rawvideo", "-pix_fmt", "bgra", "-s", "96x54", "-i", raw.string(), "-frames:v", "1"});
    return still;
}

// Decoded as ffmpeg reads the output's colour tags, the three bars of the picture at `seconds`:
// shrunk to 3 × 1 by taking the nearest pixel, each the middle of its bar.
void expectBars(const fs::path& output, double seconds)
{
    SCOPED_TRACE("the picture at " + std::to_string(seconds) + " s");
    const auto pixels = testing::rgbFrame(output, seconds, "scale=3:1:flags=neighbor");
    ASSERT_EQ(pixels.size(), 9u);
    const testing::BarColour bars[] = {testing::navyBar, testing::yellowBar, testing::redBar};
    for (std::size_t bar = 0; bar < 3; ++bar) {
        const auto* pixel = reinterpret_cast<const unsigned char*>(pixels.data()) + bar * 3;
        SCOPED_TRACE("bar " + std::to_string(bar) + ": " + std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," +
            std::to_string(pixel[2]));
        EXPECT_NEAR(pixel[0], bars[bar].red, 6);
        EXPECT_NEAR(pixel[1], bars[bar].green, 6);
        EXPECT_NEAR(pixel[2], bars[bar].blue, 6);
    }
}

TEST(MixedColourExportIntegration, TakesOfBothColourRulesKeepTheirColoursInALineAndInAComposedEdit)
{
    auto takes = writtenTakes();
    const auto still = writtenStill();
    for (const bool smallFirst : {true, false}) {
        for (const bool composed : {false, true}) {
            SCOPED_TRACE(std::string(smallFirst ? "the small take first" : "the large take first") +
                (composed ? ", composed" : ", a line"));
            if ((takes[0].width < 1280) != smallFirst)
                std::swap(takes[0], takes[1]);
            const auto& first = takes[0];
            std::vector<SequenceTake> line{{first.movie, 0, 1000, 0, false, 1000}, {takes[1].movie, 1000, 1000, 0, false, 1000}};
            // The second take one layer up makes the board a composition; a still follows the takes.
            if (composed)
                line[1].layer = 1;
            EditSequence sequence(first.movie, line);
            if (composed)
                sequence.compositor.clips.emplace_back("still", "image", 2, 2000, 500, still.string(), 1.0);
            const auto plan = TakeExport::planEdit(sequence, mixedFfmpeg, FileManager::standard());
            ASSERT_EQ(plan.refusal, "");
            ASSERT_EQ(plan.mixArguments.empty(), !composed);
            ASSERT_EQ(TakeExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr)), "");

            // The output has the first take's size and is tagged by the rule for it.
            const auto probed = testing::probe(plan.output);
            ASSERT_TRUE(probed);
            EXPECT_EQ(testing::decodeErrors(plan.output), "");
            const auto picture = probed->first("video");
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->width, first.width);
            const std::string tag = first.width >= 1280 ? "bt709" : "smpte170m";
            EXPECT_EQ(picture->colourSpace, tag);
            // A player draws the whole movie by one matrix: no picture may be tagged otherwise.
            const auto frameTags =
                testing::probeText(plan.output, {"-select_streams", "v:0", "-show_entries", "frame=color_space", "-of", "csv=p=0"});
            EXPECT_EQ(frameTags.find(tag == "bt709" ? "smpte170m" : "bt709"), std::string::npos);
            EXPECT_NE(frameTags.find(tag), std::string::npos);
            expectBars(plan.output, 0.5);
            expectBars(plan.output, 1.5);
            if (composed)
                expectBars(plan.output, 2.25);
        }
    }
}

} // namespace
} // namespace ostrel
