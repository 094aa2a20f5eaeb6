/*
 * Feeds blocks of samples to a microphone file and checks what a scripted fake writer received, at
 * which times, and which failure text is left. A test builds a rig, sets the writer's script where
 * it matters, appends blocks with their capture times and, in most cases, calls finish. Blocks are
 * resampled to 48 kHz, placed on a time line that starts at the origin, and handed on in chunks of
 * at most 1024 samples. The fake's records show what left the file, while written and
 * pendingSamples show its own counts.
 */
#include "Capture/IsoMicrophoneFile.hpp"

#include "Platform/Media/FakeAssetWriter.hpp"
#include "Support/HeldFolder.hpp"
#include "Support/Text.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// Seven seconds and not zero: the file's own times start at zero, so a block whose origin was not
// subtracted would land 336,000 samples late.
const MediaTime origin = MediaTime::fromNanoseconds(7'000'000'000);

MediaTime afterOrigin(double seconds)
{
    return origin + MediaTime::fromSeconds(seconds, 1'000'000'000);
}

// Starts at 1 by default, so no sample equals the 0 of inserted silence, and a value tells its
// place: ramp(480, 481) is the second half of ramp(960).
std::vector<float> ramp(std::size_t count, float first = 1)
{
    std::vector<float> samples(count);
    std::iota(samples.begin(), samples.end(), first);
    return samples;
}

// The tests create the rig before the file, so the fake writer outlives the file that uses it. A
// changed url must be set before file() is called, because the path is handed over there.
// written() reads record 0 and throws when no writer was made.
struct MicrophoneRig {
    FakeAssetWriter writers;
    std::filesystem::path url = testing::TestHome::path() / "session" / "microphone-mic.m4a";

    IsoWriting writing() { return {writers.factory(), 50ms, 200ms, false}; }
    std::unique_ptr<IsoMicrophoneFile> file() { return std::make_unique<IsoMicrophoneFile>(url, origin, writing()); }
    std::vector<float> written() const { return writers.records().at(0).allSamples(); }
};

TEST(IsoMicrophoneFile, ResamplesEachBlockByItselfAndTakesOddRatesAs48kHz)
{
    // 480 × 48000 / 44100 is 522.4, and the fraction is dropped.
    EXPECT_EQ(IsoMicrophoneFile::resample(ramp(480), 44100, 48000).size(), 522U);
    EXPECT_EQ(IsoMicrophoneFile::resample(ramp(480), 48000.5, 48000), ramp(480));
    // resample itself gives nothing for a rate of 0; it is append, in the loop below, that takes
    // such a rate as 48 kHz and keeps the samples unchanged.
    EXPECT_TRUE(IsoMicrophoneFile::resample(ramp(480), 0, 48000).empty());
    const auto halved = IsoMicrophoneFile::resample({0, 2, 4, 6}, 96000, 48000);
    EXPECT_EQ(halved, (std::vector<float>{0, 4}));
    // The outputs lie at input positions 0, 0.5, 1 and 1.5. The last has no right neighbour to
    // blend with, so it repeats the final sample, 2.
    const auto doubled = IsoMicrophoneFile::resample({0, 2}, 24000, 48000);
    EXPECT_EQ(doubled, (std::vector<float>{0, 1, 2, 2}));

    for (const double rate : {0.0, -44100.0, std::nan("")}) {
        MicrophoneRig rig;
        auto file = rig.file();
        file->append(ramp(1024), rate, afterOrigin(0));
        file->finish();
        EXPECT_EQ(rig.written(), ramp(1024)) << rate;
    }
}

TEST(IsoMicrophoneFile, PlacesBlocksByCaptureTimeOnTheSessionsTimeLine)
{
    MicrophoneRig rig;
    auto file = rig.file();
    // 1.5 s after the origin: 72,000 samples of silence first, in chunks of at most 1024.
    file->append(ramp(2048), 48000, afterOrigin(1.5));
    const auto record = rig.writers.records().at(0);
    // 70 full chunks hold 71,680 zeros and a short one the other 320, which makes 72,000. The
    // block of 2048 adds two chunks: 73.
    ASSERT_EQ(record.sounds.size(), 73U);
    for (std::size_t chunk = 0; chunk < 70; ++chunk)
        EXPECT_EQ(record.sounds[chunk].samples.size(), 1024U);
    EXPECT_EQ(record.sounds[70].samples, std::vector<float>(320, 0.0F));
    EXPECT_EQ(record.sounds[71].presentation, (MediaTime{72000, 48000}));
    EXPECT_EQ(record.sounds[71].samples, ramp(1024));
    EXPECT_EQ(record.sounds[71].presentation.timescale, 48000);
    EXPECT_EQ(file->written(), 74048);

    // Without a capture time: straight after everything known. A block for a stretch already
    // written keeps only what lies beyond it.
    file->append(ramp(1024, 5000), 48000, std::nullopt);
    // This block covers 74,048 to 76,096, but the untimed one already filled up to 75,072. Its
    // first 1024 samples are dropped, so what is kept starts at the value 10,024.
    file->append(ramp(2048, 9000), 48000, origin + MediaTime{74048, 48000});
    EXPECT_EQ(file->written(), 74048 + 1024 + 1024);
    const auto samples = rig.written();
    EXPECT_EQ(std::vector<float>(samples.begin() + 74048, samples.begin() + 75072), ramp(1024, 5000));
    EXPECT_EQ(std::vector<float>(samples.begin() + 75072, samples.end()), ramp(1024, 9000 + 2048 - 1024));
    file->finish();
    EXPECT_EQ(file->failure(), "");
}

TEST(IsoMicrophoneFile, CutsWhatCameBeforeTheOriginAndHoldsALoneShortPiece)
{
    MicrophoneRig rig;
    auto file = rig.file();
    // 0.01 s is 480 samples, so a block of 400 ends 80 samples short of the origin.
    file->append(ramp(400), 48000, afterOrigin(-0.01));
    EXPECT_TRUE(rig.writers.records().empty()) << "a block wholly before the origin opens nothing";
    // The first 480 of 960 samples lie before the origin and are cut. The rest starts at the value
    // 481, is shorter than a chunk of 1024, and so stays queued until finish writes it.
    file->append(ramp(960), 48000, afterOrigin(-0.01));
    ASSERT_EQ(rig.writers.records().size(), 1U);
    EXPECT_TRUE(rig.writers.records()[0].sounds.empty()) << "480 samples wait for more";
    EXPECT_EQ(file->pendingSamples(), 480);
    file->finish();
    EXPECT_EQ(rig.written(), ramp(480, 481));
    EXPECT_EQ(rig.writers.records()[0].sounds[0].presentation, MediaTime::zero());
}

TEST(IsoMicrophoneFile, TheFirstOfTwoBlocksWithOneStartWins)
{
    MicrophoneRig rig;
    auto file = rig.file();
    // A writer that is not ready keeps both blocks queued, so their overlap is settled before
    // anything is written. It must be ready again before finish, or the queue could not drain.
    rig.writers.setScript({.ready = false});
    file->append(ramp(1000, 1), 48000, afterOrigin(0));
    // The first 1000 places are taken, so only the last 500 samples count, starting at 20,000 +
    // 1000 = 21,000.
    file->append(ramp(1500, 20000), 48000, afterOrigin(0));
    rig.writers.setScript({});
    file->finish();
    const auto samples = rig.written();
    ASSERT_EQ(samples.size(), 1500U);
    EXPECT_EQ(std::vector<float>(samples.begin(), samples.begin() + 1000), ramp(1000, 1));
    EXPECT_EQ(std::vector<float>(samples.begin() + 1000, samples.end()), ramp(500, 21000));
}

TEST(IsoMicrophoneFile, AStalledWriterEndsInBackpressureThenQueuedAndNothingWritten)
{
    MicrophoneRig rig;
    rig.writers.setScript({.ready = false});
    auto file = rig.file();
    // Ten blocks of 48,000 samples fill the queue to exactly 480,000, which is still accepted; the
    // 480 that follow go over it.
    for (int block = 0; block < 10; ++block)
        file->append(ramp(48000), 48000, afterOrigin(block));
    EXPECT_FALSE(file->failed()) << "ten seconds may wait";
    file->append(ramp(480), 48000, afterOrigin(10));
    EXPECT_TRUE(file->failed());
    EXPECT_EQ(file->failure(), "backpressure");
    // A failed file takes no more: the count stays at 480,000.
    file->append(ramp(480), 48000, afterOrigin(10.01));
    EXPECT_EQ(file->pendingSamples(), 480000);
    file->finish();
    // Nothing could be written in the drain limit: dropped, and a file without a sample is cancelled.
    EXPECT_EQ(file->failure(), "queued");
    EXPECT_TRUE(rig.writers.records().at(0).cancelled);
    EXPECT_FALSE(std::filesystem::exists(rig.url));
}

TEST(IsoMicrophoneFile, ReportsEachWayTheWriterFails)
{
    struct Case {
        const char* label;
        FakeAssetWriterScript script;
        std::string failure;
    };
    // Failures while setting up or appending must survive the finish that follows. A start failure
    // with a reason gives the bare reason here, while IsoVideoFile puts "start" before it.
    const Case cases[] = {
        {"no file", {.refusesFile = true}, "writer"},
        {"no input", {.refusesInputs = true}, "audio add"},
        {"start without a reason", {.startFailure = ""}, "start"},
        {"start with a reason", {.startFailure = "Permission denied"}, "Permission denied"},
        {"a refused chunk of a failed writer", {.failsAtSample = 2}, "audio No space left on device"},
        {"a finish that ends cancelled", {.finishesAs = AssetWriterStatus::cancelled}, "finish 4"},
        {"a finish that fails", {.finishesAs = AssetWriterStatus::failed, .finishError = "Broken pipe"}, "finish Broken pipe"},
        {"a finish that never completes", {.neverCompletes = true}, "finish timed out"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        MicrophoneRig rig;
        rig.writers.setScript(item.script);
        auto file = rig.file();
        const auto started = std::chrono::steady_clock::now();
        file->append(ramp(4096), 48000, afterOrigin(0));
        file->finish();
        EXPECT_EQ(file->failure(), item.failure);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << "the stall limit ends a finish";
    }
}

// A project session's file in the data folder that went away while the studio runs does not make
// the folder again: it fails with the Library's sentence, and nothing is written.
TEST(IsoMicrophoneFile, AFileInTheDataFolderThatWentAwayDoesNotMakeItAgain)
{
    const std::filesystem::path data = testing::TestHome::path() / ".ostrel";
    std::filesystem::create_directories(data);
    // The folder has to exist when it is held and go away afterwards; that order is what makes it
    // a lost folder and not one yet to be made.
    HeldFolder::hold(data);
    std::filesystem::rename(data, testing::TestHome::path() / "moved-away");
    MicrophoneRig rig;
    rig.url = data / "projects" / "session" / "microphone-mic.m4a";
    auto file = rig.file();
    file->append(ramp(4096), 48000, afterOrigin(0));
    file->finish();
    EXPECT_EQ(file->failure(), withoutClosingStops(HeldFolder::lostSentence(data)));
    EXPECT_TRUE(rig.writers.records().empty());
    EXPECT_FALSE(std::filesystem::exists(data));
    // The hold is set through a static call and not through the rig, so it is pointed elsewhere
    // before the test ends.
    HeldFolder::hold(testing::TestHome::path() / "none");
}

TEST(IsoMicrophoneFile, AFileThatNeverOpenedMakesNothing)
{
    MicrophoneRig rig;
    auto file = rig.file();
    file->finish();
    EXPECT_EQ(file->failure(), "");
    EXPECT_TRUE(rig.writers.records().empty());
    file->append(ramp(2048), 48000, afterOrigin(0));
    EXPECT_TRUE(rig.writers.records().empty()) << "nothing after the finish";
}

} // namespace
} // namespace ostrel
