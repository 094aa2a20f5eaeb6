#include "Editor/ExportProbe.hpp"
#include "Editor/ExportRun.hpp"
#include "Editor/TakeExport.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"
#include "Support/FileManager.hpp"

#include "ColourBars.hpp"
#include "ProbedMovie.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::TestHome;
using testing::writeTimeline;

// Tolerance for video lengths: one picture at 30 frames a second, about 33 ms, since a stream
// holds whole pictures.
constexpr double frame = 1.0 / 30;
// Tolerance for audio lengths: an AAC frame holds 1024 samples, about 21 ms at 48 kHz, and a
// stream ends on a whole frame.
constexpr double aacFrame = 1024.0 / 48000;
const std::string ffmpegPath = "/usr/bin/ffmpeg";

// Plans as the editor page does: unprobed first, then with the probe when the plan asks for it.
TakeExport::Plan probedPlan(const fs::path& movie)
{
    auto plan = TakeExport::plan(movie, ffmpegPath, 0, 0, 0, 30, "", FileManager::standard());
    // Two results call for a probe: the size is missing, or the cuts need the source's frame rate.
    // Any other refusal goes back unchanged, so the caller's check on the refusal shows its text.
    if (plan.refusal != TakeExport::missingSize && !plan.needsSourceRate)
        return plan;
    const auto probe = TakeExport::probe(movie, ffmpegPath);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns a plan.
    EXPECT_EQ(probe.message, "");
    return TakeExport::plan(movie, ffmpegPath, 0, probe.width, probe.height, probe.fps, probe.rate, FileManager::standard());
}

// The clips keep 3000 ms and 5500 ms, so both streams should last 8.5 s, which is 255 pictures at
// 30 a second. Audio and video are measured apart, since a join can drift in one and not in the
// other.
TEST(TakeExportIntegration, TwoKeptClipsExportAsOneMovieOfTheirSummedLength)
{
    const auto movie = TestHome::path() / "take.mp4";
    testing::makeTake(movie);
    writeTimeline(movie, {{"clip-1", 0, 3000}, {"clip-2", 4500, 10000}});
    const auto plan = probedPlan(movie);
    ASSERT_EQ(plan.refusal, "");
    EXPECT_EQ(plan.cuts.size(), 2u);
    EXPECT_EQ(TakeExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr)), "");

    const auto output = TestHome::path() / "take-export.mp4";
    EXPECT_NEAR(testing::streamSeconds(output, "video"), 8.5, frame);
    EXPECT_NEAR(testing::streamSeconds(output, "audio"), 8.5, aacFrame);
    EXPECT_EQ(TakeExport::probe(output, ffmpegPath), (TakeExport::Probe{640, 360, 30, "30/1", "", true, 0, ColourMatrix::bt601}));
    EXPECT_TRUE(fs::exists(TestHome::path() / "take-export.motion.json"));

    // The same plan is run again over the finished export, this time with a runner that reports an
    // error. The error text must come back as the result, and the earlier export must keep its
    // bytes.
    const auto before = testing::readText(output);
    const auto failing = [](const std::string&, const std::vector<std::string>&) { return std::string("Conversion failed!"); };
    EXPECT_EQ(TakeExport::run(plan, FileManager::standard(), failing), "Conversion failed!");
    EXPECT_EQ(testing::readText(output), before);
    // A failed run must also leave no working file with this prefix beside the take.
    for (const auto& entry : fs::directory_iterator(TestHome::path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".zephyl-export")) << entry.path();
}

TEST(TakeExportIntegration, AClickZoomIsBurnedIntoThePictureAroundTheClick)
{
    const auto movie = TestHome::path() / "take.mp4";
    testing::makeTake(movie);
    const ClickEvent click{"click-1", 5000, 160, 90, 1, 0, "single", std::nullopt, ZoomEdit{1, 800, "ease-in-out"}};
    writeTimeline(movie, {TimelineClip::full(10000)}, {click});
    const auto plan = probedPlan(movie);
    ASSERT_EQ(plan.refusal, "");
    ASSERT_EQ(TakeExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr)), "");
    const auto output = TestHome::path() / "take-export.mp4";
    EXPECT_NEAR(testing::streamSeconds(output, "video"), 10.0, frame);

    // At full strength half the width and height show, the window held inside the picture: the
    // click at (160, 90) aims it at the top left quarter.
    const auto zoomed = testing::rgbFrame(output, 5.0);
    // The expected picture is made from the source itself. A 320 by 180 window centred on (160,
    // 90) starts at 160 - 160 = 0 and 90 - 90 = 0, and scaling it to 640 by 360 doubles it as the
    // zoom does.
    const auto cropped = testing::rgbFrame(movie, 5.0, "crop=320:180:0:0,scale=640:360");
    EXPECT_GE(testing::psnr(zoomed, cropped), 30.0);
    // The likeness to the crop alone would prove little if crop and full picture looked alike, so
    // the zoomed frame must also differ clearly from the unzoomed one.
    EXPECT_LT(testing::psnr(zoomed, testing::rgbFrame(movie, 5.0)), 20.0);
    EXPECT_GE(testing::psnr(testing::rgbFrame(output, 2.0), testing::rgbFrame(movie, 2.0)), 30.0) << "no zoom far from the click";
}

// One case joins trimmed clips and the other zooms, so the colours are checked through two
// different filter paths. The take is written once; each case replaces its timeline and then
// exports to the same output path.
TEST(TakeExportIntegration, AnExportKeepsTheColoursOfTheTakeAndItsTagsWhateverItsFilters)
{
    // The zoom aims at the middle, so the bars' halves stay where they are read.
    const ClickEvent click{"click-1", 500, 640, 360, 1, 0, "single", std::nullopt, ZoomEdit{1, 400, "ease-in-out"}};
    struct Case {
        const char* label;
        std::vector<TimelineClip> clips;
        std::vector<ClickEvent> events;
    };
    const Case cases[] = {
        {"two trimmed clips", {{"clip-1", 0, 400}, {"clip-2", 500, 1000}}, {}},
        {"a click zoom", {TimelineClip::full(1000)}, {click}},
    };
    const auto movie = TestHome::path() / "take.mp4";
    ASSERT_EQ(testing::writeColourBars(movie, 1280, 720, VideoCodec::h264), "");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        writeTimeline(movie, test.clips, test.events);
        const auto plan = probedPlan(movie);
        // An ASSERT leaves the whole test, not just this round of the loop, so a refused plan also
        // skips the cases after it.
        ASSERT_EQ(plan.refusal, "");
        ASSERT_EQ(TakeExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr)), "");

        const auto output = TestHome::path() / "take-export.mp4";
        const auto probed = testing::probe(output);
        ASSERT_TRUE(probed);
        EXPECT_EQ(testing::decodeErrors(output), "");
        const auto picture = probed->first("video");
        // Stops here when there is no video stream, because the lines below dereference the
        // result.
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->colourSpace, "bt709");
        EXPECT_EQ(picture->colourPrimaries, "bt709");
        EXPECT_EQ(picture->colourTransfer, "bt709");
        EXPECT_EQ(picture->colourRange, "tv");
        testing::expectBT709ColourBars(output.string(), 1280, 720);
        testing::expectBT709ColourBars(output.string(), 1280, 720, std::nullopt, 0.5);
    }
}

TEST(TakeExportIntegration, AHungFfprobeIsEndedAtItsLimitAndThePlanSaysTheSizeWasNotRead)
{
    const fs::path bin = TestHome::path() / "bin";
    // The probe is handed the path of an ffmpeg in this folder, and the ffprobe beside it is the
    // one that has to be run. With exec the sleep takes over the shell's process, so ending that
    // process leaves no sleeping child to hold its output open.
    testing::writeText(bin / "ffprobe", "#!/bin/sh\nexec sleep 300\n");
    fs::permissions(bin / "ffprobe", fs::perms::owner_all);
    // A steady clock, so that a change of the system time cannot distort the measured wait.
    const auto asked = std::chrono::steady_clock::now();
    const TakeExport::Probe probe = TakeExport::probe(TestHome::path() / "take.mp4", (bin / "ffmpeg").string());
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_EQ(probe.message, TakeExport::missingSize);
    // The lower bound shows that the script really ran and hung. A probe that failed at once, say
    // because the script could not be started, would give a message too, but far too early.
    EXPECT_GE(took, TakeExport::probeLimit);
    EXPECT_LT(took, TakeExport::probeLimit + std::chrono::seconds(3)) << "the hung ffprobe is ended at its limit";
}

} // namespace
} // namespace ostrel
