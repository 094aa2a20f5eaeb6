#include "Editor/EditDispatcher.hpp"
#include "Editor/ExportProbe.hpp"
#include "Editor/ExportRun.hpp"
#include "Editor/ReviewExport.hpp"
#include "Editor/SequenceExport.hpp"
#include "Editor/TakeTranscript.hpp"
#include "Takes/EditSequence.hpp"
#include "Takes/MovieDuration.hpp"
#include "Support/FileManager.hpp"

#include "ProbedMovie.hpp"
#include "ReferenceEar.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::TestHome;

const std::string syncFfmpeg = "/usr/bin/ffmpeg";
constexpr double aacFrame = 1024.0 / 48000;
constexpr double syncTolerance = 0.010;

// Every flash of a movie (the first white picture of each), with how long after it the beep
// sounds; a movie made of flashing takes.
struct Marks {
    std::vector<double> flashes;
    std::vector<double> beepLags; // NaN where no beep followed
};

Marks marksOf(const fs::path& movie)
{
    Marks marks;
    const auto probed = testing::probe(movie);
    const auto sound = probed ? probed->first("audio") : std::nullopt;
    const auto heard = testing::decodedSound(movie);
    bool lit = false;
    for (const auto& [time, level] : testing::brightness(movie)) {
        if (level > 128 && !lit) {
            marks.flashes.push_back(time);
            const auto beep = sound ? testing::firstLoud(heard, sound->startTime, time - 0.2) : std::nullopt;
            marks.beepLags.push_back(beep && *beep < time + 0.2 ? *beep - time : NAN);
        }
        lit = level > 128;
    }
    return marks;
}

std::string listed(const std::vector<double>& values)
{
    std::string text;
    for (const double value : values)
        text += fmt::format("{}{:+.0f}", text.empty() ? "" : " ", value * 1000);
    return text + " ms";
}

// The steps between consecutive sound packets' timestamps, in samples; a hole makes one longer
// than an AAC frame.
std::vector<std::int64_t> soundSteps(const fs::path& movie)
{
    std::vector<std::int64_t> steps;
    std::optional<std::int64_t> last;
    std::istringstream lines(testing::probeText(movie, {"-select_streams", "a:0", "-show_entries", "packet=pts", "-of", "csv=p=0"}));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line == ",")
            continue; // a packet's side data
        const auto pts = std::stoll(line);
        if (last)
            steps.push_back(pts - *last);
        last = pts;
    }
    return steps;
}

// The export shows one flash for each of `lags`, each beeping as much after it as that lag where
// its sound is played sample after sample, its sound without holes and as long as its picture
// within an AAC frame, and its index before its media.
void expectInStep(const fs::path& output, const std::vector<double>& lags)
{
    const auto marks = marksOf(output);
    ASSERT_EQ(marks.flashes.size(), lags.size()) << "beep minus flash: " << listed(marks.beepLags);
    double worst = 0;
    for (std::size_t index = 0; index < lags.size(); ++index) {
        const auto lag = marks.beepLags[index];
        worst = std::isnan(lag) ? INFINITY : std::max(worst, std::abs(lag - lags[index]));
    }
    EXPECT_LE(worst, syncTolerance) << "beep minus flash: " << listed(marks.beepLags) << ", at the sources "
                                    << listed(lags);
    auto holes = soundSteps(output);
    holes.erase(std::remove(holes.begin(), holes.end(), 1024), holes.end());
    EXPECT_TRUE(holes.empty()) << "AAC packet steps other than 1024: " << ::testing::PrintToString(holes);
    const auto picture = testing::streamSeconds(output, "video");
    const auto sound = testing::streamSeconds(output, "audio");
    EXPECT_GT(picture, 0);
    EXPECT_NEAR(sound, picture, aacFrame) << "picture " << picture << " s, sound " << sound << " s";
    EXPECT_TRUE(testing::indexComesFirst(output)) << ::testing::PrintToString(testing::topLevelBoxes(output));
    EXPECT_EQ(testing::decodeErrors(output), "");
}

// How late the beep of a fixture take sounds after its flash, as this reading sees it.
double sourceLag(const fs::path& take)
{
    const auto marks = marksOf(take);
    EXPECT_FALSE(marks.beepLags.empty());
    return marks.beepLags.empty() ? 0 : marks.beepLags.front();
}

// `count` flashes of a take of that lag.
std::vector<double> flashesOf(const fs::path& take, std::size_t count)
{
    return std::vector<double>(count, sourceLag(take));
}

std::vector<double> joined(std::vector<std::vector<double>> parts)
{
    std::vector<double> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A kept clip around each flash from the `first`th to the `last`th, cut on frame times.
std::vector<TimelineClip> clipsAroundFlashes(int first, int last)
{
    std::vector<TimelineClip> clips;
    for (int second = first; second <= last; ++second) {
        const auto start = static_cast<std::uint64_t>(second) * 1000;
        clips.push_back({"clip-" + std::to_string(second), start + 200, start + 900});
    }
    return clips;
}

// A kept clip around each flash from the `first`th to the `last`th whose ends fall between frame
// times, each a little differently, as a clean cut or a hand-set clip leaves them.
std::vector<TimelineClip> clipsBetweenFrames(int first, int last, int every = 1)
{
    std::vector<TimelineClip> clips;
    for (int second = first; second <= last; second += every) {
        const auto start = static_cast<std::uint64_t>(second) * 1000;
        const auto step = static_cast<std::uint64_t>(second - first);
        clips.push_back({"clip-" + std::to_string(second), start + 117 + 5 * step, start + 883 - 4 * step});
    }
    return clips;
}

TEST(ExportSyncIntegration, ATakeCutManyTimesStaysInStepWithOrWithoutCaptions)
{
    const auto movie = TestHome::path() / "take.mp4";
    testing::makeFlashingTake(movie, 12, 640, 360);
    struct Case {
        const char* label;
        std::vector<TimelineClip> clips;
        bool captions;
        std::size_t flashes;
    };
    const Case cases[] = {
        {"the whole take", {TimelineClip::full(12000)}, false, 12},
        {"eleven kept clips", clipsAroundFlashes(0, 10), false, 11},
        {"eleven kept clips cut between frames", clipsBetweenFrames(0, 10), false, 11},
        {"four kept clips cut between frames, each sought to", clipsBetweenFrames(0, 9, 3), false, 4},
        {"eleven kept clips with captions", clipsAroundFlashes(0, 10), true, 11},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        testing::writeTimeline(movie, test.clips, {}, 12000);
        if (test.captions) {
            TakeEditor::storeTranscript(movie, {"ready", "", {{200, 800, "One"}, {5200, 5800, "two"}}}, FileManager::standard());
            EditorCommand captions;
            captions.action = "captions";
            ASSERT_GT(TakeEditor::edit(movie, captions, FileManager::standard()).captions, 0);
        }
        const auto plan = ReviewExport::prepare(movie, syncFfmpeg, MovieDuration::milliseconds(movie), FileManager::standard());
        ASSERT_EQ(plan.refusal, "");
        ASSERT_EQ(plan.cuts.size(), test.clips.size());
        ASSERT_EQ(plan.captions.empty(), !test.captions);
        ASSERT_EQ(ReviewExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr)),
            "Exported to " + plan.output);
        expectInStep(plan.output, flashesOf(movie, test.flashes));
    }
}

TEST(ExportSyncIntegration, ALineOfTakesOfEverySizeAndAComposedEditStayInStep)
{
    // BT.709, BT.601 and BT.601 again at a third size; the second take is cut three times between
    // frames, and its picture starts a frame after its sound.
    const auto large = TestHome::path() / "large.mp4";
    const auto small = TestHome::path() / "small.mp4";
    const auto middle = TestHome::path() / "middle.mp4";
    testing::makeFlashingTake(large, 3, 1280, 720);
    testing::makeFlashingTake(small, 4, 640, 360, 1);
    testing::makeFlashingTake(middle, 2, 960, 540);
    const auto kept = clipsBetweenFrames(0, 2);
    testing::writeTimeline(small, kept, {}, 4000);
    std::uint64_t keptMs = 0;
    for (const auto& clip : kept)
        keptMs += clip.endMs - clip.startMs;

    // The small take plays 2.3 s of its 4 s. In a line all three play; on a layer of its own, placed
    // for its whole 4 s after the large one, the edit is a composition that ends with its kept clips.
    struct Case {
        const char* label;
        std::vector<SequenceTake> takes;
        std::vector<double> lags;
        double seconds;
    };
    const Case cases[] = {
        {"a line",
            {{large, 0, 3000, 0, false, 3000}, {small, 3000, 4000, 0, false, 4000}, {middle, 7000, 2000, 0, false, 2000}},
            joined({flashesOf(large, 3), flashesOf(small, 3), flashesOf(middle, 2)}), (5000.0 + keptMs) / 1000},
        {"composed", {{large, 0, 3000, 0, false, 3000}, {small, 3000, 4000, 1, false, 4000}},
            joined({flashesOf(large, 3), flashesOf(small, 3)}), (3000.0 + keptMs) / 1000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        const EditSequence sequence(large, test.takes);
        const auto plan = TakeExport::planEdit(sequence, syncFfmpeg, FileManager::standard());
        ASSERT_EQ(plan.refusal, "");
        ASSERT_EQ(plan.mixArguments.empty(), std::string_view(test.label) == "a line");
        ASSERT_EQ(TakeExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr)), "");
        expectInStep(plan.output, test.lags);
        EXPECT_NEAR(testing::streamSeconds(plan.output, "video"), test.seconds, 1.0 / 30) << "no picture past the kept clips";
    }
}

// The processor time this process's ended children have spent, in seconds.
double childrenSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST(ExportSyncIntegration, ATakeKeptAtItsStartAndItsEndExportsAtTheCostOfWhatItKeeps)
{
    // Twenty minutes of 1080p, with a key frame every 2 s as the studio records.
    const auto movie = TestHome::path() / "long.mp4";
    testing::makeLongFlashingTake(movie, 75, 1920, 1080);
    constexpr std::uint64_t takeMs = 75 * testing::longTakePieceSeconds * 1000;
    struct Case {
        const char* label;
        std::vector<TimelineClip> clips;
    };
    const Case cases[] = {
        {"side by side", {{"start", 0, 10000}, {"next", 10000, 20000}}},
        {"at its start and its end", {{"start", 0, 10000}, {"end", takeMs - 20000, takeMs - 10000}}},
    };
    std::vector<double> costs;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        testing::writeTimeline(movie, test.clips, {}, takeMs);
        const auto plan = ReviewExport::prepare(movie, syncFfmpeg, MovieDuration::milliseconds(movie), FileManager::standard());
        ASSERT_EQ(plan.refusal, "");
        ASSERT_EQ(plan.cuts.size(), 2u);
        const auto before = childrenSeconds();
        const auto started = std::chrono::steady_clock::now();
        // Its progress never stands still for long, on any machine.
        ASSERT_EQ(ReviewExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr, std::chrono::seconds(15))),
            "Exported to " + plan.output);
        costs.push_back(childrenSeconds() - before);
        std::cout << test.label << ": " << costs.back() << " s of processor time, "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s in all\n";
        // The pieces of the fixture are joined as they were encoded, each with its own sound's lead
        // (the in-step tests above hold the lags); here every flash and the sound's length count.
        EXPECT_EQ(marksOf(plan.output).flashes.size(), 20u);
        EXPECT_NEAR(testing::streamSeconds(plan.output, "video"), 20, 1.0 / 30);
        EXPECT_NEAR(testing::streamSeconds(plan.output, "audio"), 20, aacFrame);
        EXPECT_EQ(testing::decodeErrors(plan.output), "");
    }
    EXPECT_LE(costs[1], 2 * costs[0]) << "the clips far apart cost " << costs[1] << " s, side by side " << costs[0] << " s";
}

// The whole pictures of a movie's first picture track, as ffprobe counts its packets.
long pictureCount(const fs::path& movie)
{
    return std::stol(testing::probeText(movie,
        {"-select_streams", "v:0", "-count_packets", "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0"}));
}

TEST(ExportSyncIntegration, ALayerThatEndsBetweenMillisecondsEndsTheEditWithItsOwnPictureAndSound)
{
    const auto base = TestHome::path() / "base.mp4";
    const auto layer = TestHome::path() / "layer.mp4";
    testing::makeTake(base, 10);
    testing::makeTake(layer, 4);
    // Each case keeps the layer's first `keptMs` (whole frames at 30 fps) and places it at `startMs`.
    struct Case {
        const char* label;
        std::uint64_t startMs;
        std::uint64_t keptMs;
        long frames;
    };
    const Case cases[] = {
        {"67 frames at 8.5 s", 8500, 2233, 322},
        {"68 frames at 8.5 s", 8500, 2267, 323},
        {"60 frames at 8.5 s", 8500, 2000, 315},
        {"67 frames placed between frame times", 8510, 2233, 323},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        testing::writeTimeline(layer, {{"kept", 0, test.keptMs}}, {}, 4000);
        const EditSequence sequence(base, {{base, 0, 10000, 0, false, 10000}, {layer, test.startMs, 4000, 1, false, 4000}});
        const auto plan = TakeExport::planEdit(sequence, syncFfmpeg, FileManager::standard());
        ASSERT_EQ(plan.refusal, "");
        ASSERT_FALSE(plan.mixArguments.empty());
        ASSERT_EQ(TakeExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr)), "");

        // The editor's length is the export's.
        const auto shown = TakeExport::composedLength(sequence.compositor.clips, syncFfmpeg, TakeExport::headerProbe,
            FileManager::standard());
        EXPECT_EQ(shown.frames, test.frames);
        EXPECT_EQ(pictureCount(plan.output), test.frames);
        EXPECT_NEAR(testing::streamSeconds(plan.output, "video") * 1000, static_cast<double>(shown.framedMs), 1.0);

        // Its last picture is the layer's, not the black canvas, and its last frame's time of sound
        // is the layer's tone, not padding.
        const auto pictures = testing::brightness(plan.output);
        ASSERT_FALSE(pictures.empty());
        EXPECT_GT(pictures.back().second, 40) << "the last picture is black";
        const auto sound = testing::decodedSound(plan.output);
        const auto frame = static_cast<std::size_t>(48000 / 30);
        ASSERT_GT(sound.size(), frame);
        const auto end = static_cast<std::size_t>(std::llround(testing::streamSeconds(plan.output, "video") * 48000));
        double power = 0;
        for (auto index = std::min(end, sound.size()) - frame; index < std::min(end, sound.size()); ++index)
            power += sound[index] * sound[index];
        EXPECT_GT(std::sqrt(power / frame), 0.03) << "the last frame's sound is silent";
    }
}

} // namespace
} // namespace ostrel
