// The start's salvage on ".part" files the real writer left as a crash leaves them: a live take,
// every source file of a project session, a take only the recovery journal names, and the ones it
// must leave alone.
#include "Library/TakeSalvage.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Platform/Media/AssetWriter.hpp"
#include "Platform/Media/BGRAPixelBuffer.hpp"
#include "ProbedMovie.hpp"
#include "Support/FileManager.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <stop_token>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Says which tracks a part gets. The default is both, and a designated initializer turns one off,
// so {.audio = false} leaves pictures alone.
struct Streams {
    bool video = true;
    bool audio = true;
};

// Seconds of 30 pictures and 48 kHz sound a second written to `movie`'s ".part", and the writer
// dropped unfinished: what is on disk is what a killed studio leaves.
void leaveCrashedPart(const fs::path& movie, Streams streams, int seconds)
{
    fs::create_directories(movie.parent_path());
    std::string error;
    // The container follows the movie's extension: ".m4a" gets an audio file, and whatever else is
    // passed gets an MP4.
    const AssetFileType type = movie.extension() == ".m4a" ? AssetFileType::m4a : AssetFileType::mp4;
    auto writer = standardAssetWriters()(movie, type, error);
    ASSERT_TRUE(writer) << error;
    std::optional<AssetWriter::Input> video;
    std::optional<AssetWriter::Input> audio;
    if (streams.video)
        video = writer->addVideoInput({VideoCodec::h264, 320, 240, 1'000'000, 30, false});
    if (streams.audio)
        audio = writer->addAudioInput({});
    ASSERT_TRUE(writer->startWriting()) << writer->errorDescription();
    writer->startSession(MediaTime::zero());
    // One 320 by 240 picture at four bytes a pixel. The 90 is only a first fill, as the loop
    // repaints the buffer before each append.
    std::vector<std::uint8_t> bytes(320 * 240 * 4, 90);
    std::int64_t sound = 0;
    for (int frame = 0; frame < seconds * 30; ++frame) {
        if (video) {
            // Gives each picture a flat shade unlike the one before it. The cast wraps at 256:
            // frame 51 is 255, frame 52 would be 260 and becomes 4.
            std::fill(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(frame * 5));
            ASSERT_TRUE(testing::until([&] { return writer->isReadyForMoreMediaData(*video); }, 10s));
            ASSERT_TRUE(writer->appendPixelBuffer(*video, BGRAPixelBuffer::make(bytes, 320, 240, nullptr), MediaTime {frame, 30}));
        }
        // Keeps the sound level with the pictures, since 48000 / 30 is 1600 samples a picture,
        // sent in blocks of 480. Frame 0 appends four blocks and reaches 1920, frame 1 appends
        // three and reaches 3360. Writing one whole track first could leave the writer waiting for
        // the other.
        for (; audio && sound < (frame + 1) * 1600; sound += 480) {
            std::vector<float> tone(480);
            for (std::size_t at = 0; at < tone.size(); ++at)
                tone[at] = 0.4F * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * double(sound + std::int64_t(at)) / 48000));
            ASSERT_TRUE(testing::until([&] { return writer->isReadyForMoreMediaData(*audio); }, 10s));
            ASSERT_TRUE(writer->appendAudio(*audio, std::move(tone), MediaTime {sound, 48000}));
        }
    }
    // The muxer flushes a fragment about once a second: wait for the last whole one to be on disk.
    const fs::path part = AssetWriter::partPath(movie);
    // Asks for all but the last second, so three seconds written must probe as at least 2.0. The
    // writer is still alive here; it goes out of scope, never finished, when the function returns.
    ASSERT_TRUE(testing::until([&] {
        const auto probed = testing::probe(part);
        return probed && probed->duration >= seconds - 1.0;
    }, 20s));
}

TEST(TakeSalvageIntegration, FinishesEveryPartACrashLeftAndKeepsTheOnesItCannotOrMustNot)
{
    const LegacyPaths paths {testing::TestHome::path()};
    const fs::path root = paths.recordingFolder(std::nullopt);
    const fs::path live = root / "takes/2026/03/02/take-2026-03-02-1130/take-2026-03-02-1130.mp4";
    const fs::path session = root / "projects/talk/2026/03/02/talk-2026-03-02-1140";
    // Lies apart from the takes and projects under `root`, so the noteRecovery call below is what
    // leads the salvage to it.
    const fs::path outside = testing::TestHome::path() / "elsewhere/take-2026-03-02-1150.mp4";
    struct Left {
        fs::path movie;
        Streams streams;
    };
    const std::vector<Left> left {
        {live, {}},
        {session / "screen.mp4", {.audio = false}},
        {session / "camera.mp4", {.audio = false}},
        {session / "microphone.m4a", {.video = false}},
        {outside, {}},
    };
    // A fatal failure inside the helper returns from the helper alone; the wrapper ends the test
    // too, so nothing below runs on a part that was not written.
    for (const Left& take : left)
        ASSERT_NO_FATAL_FAILURE(leaveCrashedPart(take.movie, take.streams, 3));
    (void)LibraryDesk::noteRecovery(paths, "recording", outside.string(), FileManager::standard());
    // Holds plain text, so there is no movie to finish. It stands for the part that must be
    // reported and kept.
    const fs::path broken = root / "takes/2026/03/02/take-2026-03-02-1200/take-2026-03-02-1200.mp4.part";
    testing::writeText(broken, "not a movie");
    // A ".part" whose movie is whole already, and one written after the start began.
    const fs::path whole = root / "takes/2026/03/02/take-2026-03-02-1210/take-2026-03-02-1210.mp4";
    testing::writeText(whole, "the finished movie");
    testing::writeText(whole.string() + ".part", "its leftover");
    // Taken after the parts above are written and before `fresh`: it is the line between what an
    // earlier run left and what this run is recording. Taken earlier, it would shut out the parts
    // the test wants saved.
    const auto startedAt = fs::file_time_type::clock::now();
    const fs::path fresh = root / "takes/2026/03/02/take-2026-03-02-1220/take-2026-03-02-1220.mp4.part";
    testing::writeText(fresh, "being recorded");
    // Sets the time explicitly, a second past the start, because a file written right after the
    // clock was read could carry a time too close to tell apart.
    fs::last_write_time(fresh, startedAt + 1s);

    std::map<fs::path, testing::ProbedMovie> recorded;
    // Measures the parts before the salvage, because afterwards they are gone and the saved movies
    // would have nothing to be compared with.
    for (const Left& take : left) {
        const auto probed = testing::probe(AssetWriter::partPath(take.movie));
        ASSERT_TRUE(probed);
        recorded[take.movie] = *probed;
    }
    const std::vector<TakeSalvage::Outcome> outcomes = TakeSalvage::salvage(paths, startedAt, FileManager::standard());

    // Six outcomes: the five crashed parts and the broken one. The leftover beside a whole movie
    // and the fresh part give none, which is how the test sees that they were passed over.
    ASSERT_EQ(outcomes.size(), left.size() + 1);
    for (const Left& take : left) {
        SCOPED_TRACE(take.movie.filename().string());
        const auto outcome = std::find_if(outcomes.begin(), outcomes.end(),
            [&](const TakeSalvage::Outcome& each) { return each.part == AssetWriter::partPath(take.movie); });
        ASSERT_NE(outcome, outcomes.end());
        EXPECT_EQ(outcome->problem, std::nullopt);
        EXPECT_FALSE(fs::exists(outcome->part));
        const auto saved = testing::probe(take.movie);
        ASSERT_TRUE(saved);
        EXPECT_NEAR(saved->duration, recorded[take.movie].duration, 1.0) << "within one fragment";
        // Compares presence both ways, so a track that was lost and a track that was made up both
        // fail.
        EXPECT_EQ(saved->first("video").has_value(), take.streams.video);
        EXPECT_EQ(saved->first("audio").has_value(), take.streams.audio);
        EXPECT_TRUE(testing::indexComesFirst(take.movie));
        EXPECT_EQ(testing::decodeErrors(take.movie), "");
    }
    const auto kept = std::find_if(outcomes.begin(), outcomes.end(),
        [&](const TakeSalvage::Outcome& each) { return each.part == broken; });
    ASSERT_NE(kept, outcomes.end());
    EXPECT_TRUE(kept->problem.has_value());
    EXPECT_EQ(testing::readText(broken), "not a movie");
    // stem() takes off just ".part", which leaves the ".mp4" name: a failed salvage must not leave
    // a movie there.
    EXPECT_FALSE(fs::exists(broken.parent_path() / broken.stem()));
    // The note is given all six outcomes and yet speaks of the failed one alone.
    EXPECT_EQ(TakeSalvage::note(outcomes),
        "take-2026-03-02-1200.mp4 could not be recovered: " + *kept->problem
            + ". Its unfinished file take-2026-03-02-1200.mp4.part was kept.");
    EXPECT_EQ(testing::readText(whole), "the finished movie");
    EXPECT_EQ(testing::readText(whole.string() + ".part"), "its leftover");
    EXPECT_EQ(testing::readText(fresh), "being recorded");

    // Only the part that cannot be finished is left for another try; a walk stopped for the exit
    // finds nothing, and leaves it to the next start.
    EXPECT_EQ(TakeSalvage::leftParts(paths, startedAt, FileManager::standard()),
        std::vector<fs::path> {broken});
    std::stop_source stopped;
    // Stopped before the walk begins, so the empty answer comes from the token: the broken part is
    // still on disk, as the check above has just shown.
    stopped.request_stop();
    EXPECT_EQ(TakeSalvage::leftParts(paths, startedAt, FileManager::standard(), stopped.get_token()),
        std::vector<fs::path> {});
}

} // namespace
} // namespace ostrel
