/*
 * Checks the plan for an export without running one: which cuts, filters and frame counts it
 * holds, and when it refuses. Tests write the take's timeline, editor or motion files and then
 * call plan, which reads them afresh, so each new state has to be on disk before the next call.
 * The helper unprobed asks as a caller who does not yet know the picture size or source rate,
 * while tests that need those values pass them in directly. Two tests at the end call budgetFrames
 * and outputURL on their own, with no files at all.
 */
#include "Editor/TakeExport.hpp"
#include "Support/FileManager.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakePaths.hpp"

#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using TakeExport::Cut;
using testing::TestHome;
using testing::writeText;

constexpr const char* ffmpegPath = "/usr/bin/ffmpeg";

fs::path placedTake(const std::string& name = "t.mp4")
{
    return testing::fakeTake("takes/" + name);
}

TimelineDocument timelineWithClips(const fs::path& movie, std::vector<TimelineClip> clips, std::uint64_t durationMs = 10000)
{
    auto timeline = TimelineDocument::quick(movie.string(), durationMs, TranscriptStatus::unavailable());
    timeline.clips = std::move(clips);
    // The trim range mirrors the first clip, or is 0 to 0 without clips. It is read from
    // timeline.clips because the parameter has been moved from by now.
    timeline.trimStartMs = timeline.clips.empty() ? 0 : timeline.clips.front().startMs;
    timeline.trimEndMs = timeline.clips.empty() ? 0 : timeline.clips.front().endMs;
    return timeline;
}

void writeTimeline(const fs::path& movie, const TimelineDocument& timeline)
{
    writeText(TakePaths::sibling(movie, "timeline.json"), timeline.json().dump());
}

ClickEvent zoomedClick(std::uint64_t timeMs)
{
    return {"c" + std::to_string(timeMs), timeMs, 160, 90, 1, 0, "single", std::nullopt, ZoomEdit{1, 800, "ease-in-out"}};
}

// A width and height of 0 and an empty rate stand for values not yet probed; 30 is the frame rate
// to use until then.
TakeExport::Plan unprobed(const fs::path& movie, std::uint64_t durationMs = 0)
{
    return TakeExport::plan(movie, ffmpegPath, durationMs, 0, 0, 30, "", FileManager::standard());
}

TEST(TakeExportPlan, OneClipIsOneUnfilteredCutAndSeveralGetTheFrameRateStage)
{
    const auto movie = placedTake();
    writeTimeline(movie, timelineWithClips(movie, {{"clip-1", 0, 3000}}));
    const auto single = unprobed(movie);
    EXPECT_EQ(single.refusal, "");
    EXPECT_EQ(single.program, ffmpegPath);
    EXPECT_EQ(single.input, movie.string());
    EXPECT_EQ(single.output, (TestHome::path() / "takes/t-export.mp4").string());
    // A lone clip needs no joining, so it has no filter and its frame count stays at the default.
    EXPECT_EQ(single.cuts, (std::vector<Cut>{{0, 3000, "", "", false}}));
    EXPECT_FALSE(single.needsSourceRate);

    writeTimeline(movie, timelineWithClips(movie, {{"clip-1", 0, 3000}, {"clip-2", 4500, 10000}}));
    const auto twice = unprobed(movie);
    // Joined cuts are brought to one frame rate and given a frame count: 3000 ms at 30 a second is
    // 90 frames, and 5500 ms is 165. Without a source rate the plan falls back to 30 and asks for
    // the real one.
    EXPECT_EQ(twice.cuts, (std::vector<Cut>{{0, 3000, "fps=30", "", false, 90, 30}, {4500, 10000, "fps=30", "", false, 165, 30}}));
    EXPECT_TRUE(twice.needsSourceRate);

    // The filter takes the exact ratio and not the rounded 29.97. 8.5 s times 30000/1001 is 254.7,
    // which rounds to 255 frames over both cuts.
    const auto rated = TakeExport::plan(movie, ffmpegPath, 0, 640, 360, 29.97, "30000/1001", FileManager::standard());
    EXPECT_EQ(rated.cuts[1].filter, "fps=30000/1001");
    EXPECT_EQ(rated.cuts[0].frames + rated.cuts[1].frames, 255u) << "8.5 s at 29.97 frames a second";
    EXPECT_FALSE(rated.needsSourceRate);
}

// A clip may end exactly at the given length, but not 1 ms later. A length of 0 means that none
// was given, so it must not be taken for an empty take.
TEST(TakeExportPlan, ClipsAreCheckedAgainstTheGivenLength)
{
    const auto movie = placedTake();
    writeTimeline(movie, timelineWithClips(movie, {{"clip-1", 0, 10000}}));
    EXPECT_EQ(unprobed(movie, 10000).refusal, "");
    EXPECT_EQ(unprobed(movie, 9999).refusal, "a clip cannot run past the end of the take (9999 ms)");
    EXPECT_EQ(unprobed(movie, 0).refusal, "");
}

TEST(TakeExportPlan, RefusesWhatTheExportWouldGetWrong)
{
    const auto movie = placedTake();
    writeTimeline(movie, timelineWithClips(movie, {{"clip-1", 0, 10000}}));
    EXPECT_EQ(TakeExport::plan(movie, "", 0, 0, 0, 30, "", FileManager::standard()).refusal, "ffmpeg was not found.");
    EXPECT_EQ(unprobed(TestHome::path() / "takes/gone.mp4").refusal, "that take is not on disk");

    // The hidden tracks live in the editor document, so the pair is loaded, changed and saved as a
    // whole. The same pair is reused below, and each cause is cleared before the next is set, so
    // one refusal cannot mask another.
    auto pair = TakeEditor::loadPair(movie, 0, FileManager::standard());
    // Both tracks are hidden, with audio listed first, yet the video refusal is the one expected:
    // the order of the checks decides, not the order of the list.
    pair.doc.hidden = {"audio", "quick"};
    TakeEditor::saveAll(movie, pair.timeline, pair.doc, FileManager::standard());
    EXPECT_EQ(unprobed(movie).refusal, "The video track is hidden. Show it before export.");
    pair.doc.hidden = {"audio"};
    TakeEditor::saveAll(movie, pair.timeline, pair.doc, FileManager::standard());
    const auto hidden = unprobed(movie);
    EXPECT_EQ(hidden.refusal, "The audio track is hidden. Show it before export.");
    // A refused plan carries no cuts that could be run by mistake, but it still names its output.
    EXPECT_TRUE(hidden.cuts.empty());
    EXPECT_EQ(hidden.output, (TestHome::path() / "takes/t-export.mp4").string());

    pair.doc.hidden.clear();
    pair.timeline.bubbles = {{"bubble-1", 0, 10000, 0.5, 0.5, 0.22, "round", false, false, false, ShapeLook::historical()}};
    TakeEditor::saveAll(movie, pair.timeline, pair.doc, FileManager::standard());
    EXPECT_EQ(unprobed(movie).refusal, TakeEditor::bubbleNote);

    pair.timeline.bubbles.clear();
    // The caption starts at 1000 ms and lasts 500 ms. Unlike a bubble, it does not block the
    // export.
    pair.timeline.graphics = {{"caption-1", "caption", 1000, 500, {{"text", "Hi"}}}};
    TakeEditor::saveAll(movie, pair.timeline, pair.doc, FileManager::standard());
    const auto captioned = unprobed(movie);
    EXPECT_EQ(captioned.refusal, "") << "captions ride along as a subtitle track";
    ASSERT_EQ(captioned.captions.size(), 1u);
    EXPECT_EQ(captioned.captions[0].text, "Hi");

    // Half a JSON object makes the editor file unreadable. The plan must refuse here and not fall
    // back to the recorded timeline, which would export without the user's edits.
    writeText(TakePaths::sibling(movie, "editor.json"), "{");
    EXPECT_EQ(unprobed(movie).refusal, "t.editor.json is damaged and was not replaced");
}

// A preset counts as enabled unless its flag is the boolean false, so the string "no" still
// refuses. Entries that are not objects, such as the 5, are passed over, and a damaged motion file
// does not block the export.
TEST(TakeExportPlan, OnlyAnEnabledMotionPresetOtherThanClickZoomRefuses)
{
    const auto movie = placedTake();
    writeTimeline(movie, timelineWithClips(movie, {{"clip-1", 0, 10000}}));
    const struct {
        const char* label;
        const char* motion;
        bool refuses;
    } cases[] = {
        {"click zoom only", R"({"instances": [{"preset": "click-zoom", "params": {}}]})", false},
        {"others disabled", R"({"instances": [{"preset": "pan", "params": {"enabled": false}}, 5]})", false},
        {"an enabled pan", R"({"instances": [{"preset": "click-zoom"}, {"preset": "pan", "params": {"enabled": "no"}}]})", true},
        {"damaged", "{", false},
        {"no instances", R"({"beats": []})", false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        writeText(TakePaths::sibling(movie, "motion.json"), item.motion);
        EXPECT_EQ(unprobed(movie).refusal, item.refuses ? std::string(TakeExport::otherMotion) : "");
    }

    // The take's own motion file has to go first, so that the one in the folder is consulted. The
    // headline entry has no params at all and still counts as enabled.
    fs::remove(TakePaths::sibling(movie, "motion.json"));
    writeText(TestHome::path() / "takes/motion.json", R"({"instances": [{"preset": "headline"}]})");
    EXPECT_EQ(unprobed(movie).refusal, TakeExport::otherMotion) << "the folder's motion file stands in";
    // The folder's motion.json is still in place, yet it does not make a take of this name refuse.
    const auto mix = placedTake("bubble-mix.mp4");
    writeTimeline(mix, timelineWithClips(mix, {{"clip-1", 0, 10000}}));
    EXPECT_EQ(unprobed(mix).refusal, "");
}

TEST(TakeExportPlan, ZoomsOverAClipNeedThePictureSizeAndBecomeZoomCuts)
{
    const auto movie = placedTake();
    auto timeline = timelineWithClips(movie, {{"clip-1", 0, 3000}, {"clip-2", 4000, 10000}});
    // The click at 3500 ms falls in the gap from 3000 to 4000 ms, which is cut away, so no zoom
    // has to be drawn.
    timeline.events = {zoomedClick(3500)};
    writeTimeline(movie, timeline);
    EXPECT_EQ(unprobed(movie).refusal, "") << "a zoom between the clips needs no size";

    timeline.events = {zoomedClick(5000)};
    writeTimeline(movie, timeline);
    // A height of 1 is treated like a size that could not be read.
    EXPECT_EQ(TakeExport::plan(movie, ffmpegPath, 0, 640, 1, 30, "30", FileManager::standard()).refusal,
        "could not read the video size");
    const auto zoomed = TakeExport::plan(movie, ffmpegPath, 0, 640, 360, 30, "30", FileManager::standard());
    ASSERT_EQ(zoomed.cuts.size(), 2u);
    EXPECT_EQ(zoomed.cuts[0].filter, "fps=30");
    // The frame rate stage comes before the zoom, so the zoom works on frames that are already
    // evenly spaced.
    EXPECT_TRUE(zoomed.cuts[1].filter.starts_with("fps=30,zoompan=")) << zoomed.cuts[1].filter;
    // Filter times count from the start of the cut: the click at 5000 ms in a cut from 4000 ms is
    // at 1 s.
    EXPECT_NE(zoomed.cuts[1].filter.find("time-1)"), std::string::npos) << "the cut starts 1 s before the click";
}

// Each cut gets the rounded running total less the frames already handed out, so rounding errors
// do not add up over many cuts. At 30 a second the totals are 41.16, 85.29 and 117.27, rounded to
// 41, 85 and 117, which leaves 41, 44 and 32.
TEST(TakeExportPlan, JoinedCutsGetTheFramesOfTheRunningTotal)
{
    std::vector<Cut> cuts{{0, 1372, "", "", false}, {3443, 4914, "", "", false}, {6034, 7100, "", "", false}};
    TakeExport::budgetFrames(cuts, 30);
    EXPECT_EQ(cuts[0].frames, 41u) << "1.372 s";
    EXPECT_EQ(cuts[1].frames, 44u) << "2.843 s in all";
    EXPECT_EQ(cuts[2].frames, 32u) << "3.909 s in all";
    // 5 ms and 2 ms come to 0.21 of a frame in all, which rounds to 0. The minimum of one frame
    // overrides the running total here.
    std::vector<Cut> tiny{{0, 5, "", "", false}, {10, 12, "", "", false}};
    TakeExport::budgetFrames(tiny, 30);
    EXPECT_EQ(tiny[1].frames, 1u) << "every part keeps a frame";
    std::vector<Cut> single{{0, 1372, "", "", false}};
    TakeExport::budgetFrames(single, 30);
    // With nothing to join, no frame budget is set and the count stays 0.
    EXPECT_EQ(single[0].frames, 0u);
}

TEST(TakeExportPlan, OutputSitsBesideTheTakeAsAnMp4)
{
    EXPECT_EQ(TakeExport::outputURL("/a/t.mp4"), fs::path("/a/t-export.mp4"));
    EXPECT_EQ(TakeExport::outputURL("/a/t.mov"), fs::path("/a/t-export.mp4"));
    // A path without a file name has no stem to build on, so the name falls back to "take".
    EXPECT_EQ(TakeExport::outputURL("/a/"), fs::path("/a/take-export.mp4"));
}

} // namespace
} // namespace ostrel
