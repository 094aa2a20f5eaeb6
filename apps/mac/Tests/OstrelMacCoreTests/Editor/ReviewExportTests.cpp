/*
 * Checks how an export is prepared for one take and how its result reaches the page. A shell
 * script takes the place of ffprobe, prints a chosen answer and logs its calls, so the tests can
 * tell whether prepare asked for the video size. A refusal found while preparing travels in the
 * plan and comes back from run, which then launches nothing.
 */
#include "Editor/ReviewExport.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"
#include "Support/FileManager.hpp"

#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::TestHome;
using testing::writeText;

// A stand-in ffmpeg folder whose ffprobe answers `probed` and counts its calls.
std::string toolFolder(const std::string& probed, int status)
{
    const auto folder = TestHome::path() / "bin";
    // Each run appends one line to the calls file. Calling toolFolder again replaces the script
    // but keeps that log, so counts add up across a test. The answer sits inside single quotes in
    // the script and must not contain one.
    writeText(folder / "ffprobe", "#!/bin/sh\necho x >> '" + (folder / "calls").string() + "'\nprintf '%s' '" + probed +
        "'\nexit " + std::to_string(status) + "\n");
    // The text file needs its execute bit before it can be started as a program.
    fs::permissions(folder / "ffprobe", fs::perms::owner_all);
    // No ffmpeg file is made here: prepare gets its path and finds ffprobe in the same folder.
    return (folder / "ffmpeg").string();
}

int probeCalls()
{
    const auto text = testing::readText(TestHome::path() / "bin/calls");
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A movie that reads (the run names one that does not before anything else), with a zoom.
fs::path zoomedTake()
{
    const auto movie = TestHome::path() / "take.mp4";
    testing::makeTake(movie, 1, 64, 36);
    auto timeline = TimelineDocument::quick(movie.string(), 10000, TranscriptStatus::unavailable());
    // The zoom at 5000 lies inside the 10000 ms timeline and is what makes the plan depend on the
    // picture size.
    timeline.events = {{"click-1", 5000, 160, 90, 1, 0, "single", std::nullopt, ZoomEdit{}}};
    writeText(TakePaths::sibling(movie, "timeline.json"), timeline.json().dump());
    return movie;
}

TEST(ReviewExport, PreparingProbesOnlyWhenThePlanAsksAndCarriesAFailedProbe)
{
    const auto movie = zoomedTake();
    const auto ffmpeg = toolFolder("640,360,30/1", 0);
    const auto plan = ReviewExport::prepare(movie, ffmpeg, 0, FileManager::standard());
    EXPECT_EQ(plan.refusal, "");
    EXPECT_EQ(probeCalls(), 1);
    ASSERT_EQ(plan.cuts.size(), 1u);
    // 640x360 is what the script printed, so the zoom's size comes from the probe's answer.
    EXPECT_NE(plan.cuts[0].filter.find("s=640x360"), std::string::npos);

    (void)toolFolder("", 1);
    const auto refused = ReviewExport::prepare(movie, ffmpeg, 0, FileManager::standard());
    EXPECT_EQ(refused.refusal, "could not read the video size");
    EXPECT_EQ(refused.output, (TestHome::path() / "take-export.mp4").string());
    EXPECT_TRUE(refused.cuts.empty());
    bool launched = false;
    EXPECT_EQ(ReviewExport::run(refused, FileManager::standard(), [&](const std::string&, const std::vector<std::string>&) {
        launched = true;
        return std::string();
    }),
        "could not read the video size");
    EXPECT_FALSE(launched);

    // Without the timeline the zoom is gone too. The count stays at 2, one for each earlier
    // prepare, although the script would still fail if it were asked.
    fs::remove(TakePaths::sibling(movie, "timeline.json"));
    (void)ReviewExport::prepare(movie, ffmpeg, 0, FileManager::standard());
    EXPECT_EQ(probeCalls(), 2) << "one plain cut needs no probe";
}

TEST(ReviewExport, ALateResultChangesThePageOnlyWhileItStillOwnsIt)
{
    // A result numbered 1 while 2 is current is stale and changes nothing.
    EXPECT_EQ(ReviewExport::completed(1, 2, "Exported to /o.mp4", std::string("/t.mp4"), "/t.mp4", "old"), std::nullopt);
    EXPECT_EQ(ReviewExport::completed(2, 2, "Exported to /o.mp4", std::string(" /t.mp4 "), "/t.mp4", "old"),
        (ReviewExport::ExportFinish{false, "Exported to /o.mp4"}));
    // The run is current but another take, or none, is open: the export still finishes, and the
    // page keeps its old text. Paths are trimmed before they are compared, as the case with "
    // /t.mp4 " shows.
    EXPECT_EQ(ReviewExport::completed(2, 2, "Exported to /o.mp4", std::string("/other.mp4"), "/t.mp4", "old"),
        (ReviewExport::ExportFinish{false, "old"}));
    EXPECT_EQ(ReviewExport::completed(2, 2, "x", std::nullopt, "/t.mp4", "old"), (ReviewExport::ExportFinish{false, "old"}));
    EXPECT_EQ(ReviewExport::notice("/o.mp4"), "Exported to /o.mp4");
    EXPECT_FALSE(ReviewExport::canExport(" \n"));
}

} // namespace
} // namespace ostrel
