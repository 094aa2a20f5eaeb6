#include "Encode/CompositorRecorder.hpp"

#include "Platform/Media/FakeAssetWriter.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace ostrel {
namespace {

using testing::TestHome;

std::vector<std::uint8_t> frame(int width, int height, std::uint8_t value)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, value);
}

struct Rig {
    FakeAssetWriter writers;
    std::atomic<double> now {10.0};
    std::unique_ptr<CompositorRecorder> recorder;

    explicit Rig(FakeAssetWriterScript script = {}) : writers(std::move(script))
    {
        CompositorRecorder::Options options;
        options.clock = [this] { return now.load(); };
        options.writers = writers.factory();
        options.allowsHardware = false;
        options.finishWarning = std::chrono::milliseconds(300);
        options.stallLimit = std::chrono::milliseconds(900);
        recorder = std::make_unique<CompositorRecorder>(TestHome::path() / "take.mp4", RecordCodec::h264, 30, false, true,
            std::move(options));
    }
    FakeAssetWriterRecord record() const { return *writers.record(TestHome::path() / "take.mp4"); }
};

TEST(CompositorRecorder, LetterboxesIntoTheFirstFramesEvenSize)
{
    // 1281 × 721 into 1280 × 720: scale 720/721, a 1278 × 720 picture at x 0.
    auto boxed = CompositorRecorder::letterbox(frame(1281, 721, 9), 1281, 721, 1280, 720);
    ASSERT_TRUE(boxed);
    EXPECT_EQ((*boxed)[(100 * 1280 + 1277) * 4], 9);
    EXPECT_EQ((*boxed)[(100 * 1280 + 1278) * 4], 0) << "a 2-pixel black column on the right";
    EXPECT_EQ((*boxed)[(100 * 1280 + 1279) * 4 + 3], 255);
    boxed = CompositorRecorder::letterbox(frame(1080, 1080, 9), 1080, 1080, 1280, 720);
    ASSERT_TRUE(boxed);
    EXPECT_EQ((*boxed)[(360 * 1280 + 279) * 4], 0);
    EXPECT_EQ((*boxed)[(360 * 1280 + 280) * 4], 9) << "720 × 720 at x 280";
    EXPECT_FALSE(CompositorRecorder::letterbox(frame(1, 1, 9), 1, 1, 1280, 720));
    EXPECT_EQ(CompositorRecorder::resample(std::vector<float>(441, 0.5F), 44100, 48000).size(), 480U);
    EXPECT_EQ(CompositorRecorder::milliseconds(MediaTime {1001, 600}), 1668U);
    EXPECT_FALSE(CompositorRecorder::milliseconds(MediaTime {-1, 600}));
}

TEST(CompositorRecorder, PacesFramesAndPlacesTheMicrophoneByCaptureTime)
{
    Rig rig;
    // Three seconds of microphone before the first frame: only the newest two survive.
    for (int block = 0; block < 30; ++block)
        rig.recorder->appendMicrophone(std::vector<float>(4800, 0.25F), 48000, 7.0 + block * 0.1);
    const auto picture = frame(640, 360, 50);
    EXPECT_TRUE(rig.recorder->append(picture, 640, 360));
    rig.now = 10.010;
    EXPECT_FALSE(rig.recorder->append(picture, 640, 360)) << "10 ms later at 30 frames a second";
    // A block 0.5 s after the first frame, nothing else queued from then on.
    rig.recorder->appendMicrophone(std::vector<float>(2048, 0.5F), 48000, 10.5);
    for (int i = 1; i < 30; ++i) {
        // Frames come at their pace: the encoder has written the last one before the next.
        ASSERT_TRUE(testing::until([&] { return rig.recorder->encodedFrames() == i; }, std::chrono::seconds(10)));
        rig.now = 10.0 + i / 30.0 + 0.001;
        EXPECT_TRUE(rig.recorder->append(picture, 640, 360)) << rig.recorder->failure();
    }
    rig.recorder->finish();
    EXPECT_EQ(rig.recorder->failure(), "");
    const FakeAssetWriterRecord record = rig.record();
    EXPECT_EQ(record.samples.size(), 30U);
    EXPECT_EQ(rig.recorder->encodedFrames(), 30);
    EXPECT_EQ(record.samples.front().presentation, MediaTime::zero());
    const std::vector<float> sound = record.allSamples();
    ASSERT_EQ(sound.size(), 24000U + 2048U) << "earlier blocks captured before the first frame are dropped";
    EXPECT_EQ(sound[23999], 0.0F) << "silence up to 0.5 s";
    EXPECT_EQ(sound[24000], 0.5F);
    for (const auto& chunk : record.sounds)
        EXPECT_LE(chunk.samples.size(), 1024U);
    EXPECT_EQ(rig.recorder->mediaDurationMs(), 1002U) << "581/600 s and one frame";
}

TEST(CompositorRecorder, KeepsTheFrameRateWhetherFramesComeJitteredOrTwiceAsOften)
{
    const struct {
        const char* label;
        std::vector<double> gaps; // between arrivals, in seconds, repeated
        int taken; // of the arrivals in one second
        int encoded; // with the repeats of the slots no frame reached
    } cases[] = {
        {"30 a second, alternately 5 ms early and late", {1.0 / 30 - 0.005, 1.0 / 30 + 0.005}, 30, 30},
        {"screen and camera frames 12 ms apart, each at 30 a second", {0.012, 1.0 / 30 - 0.012}, 30, 30},
        {"every 11 ms", {0.011}, 30, 30},
        {"15 a second: the last picture fills every other slot", {1.0 / 15}, 15, 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Rig rig;
        const auto picture = frame(64, 36, 50);
        int taken = 0;
        double at = 10.0;
        // The arrivals of the 30 slots of one second, the last ending 1/60 s before the second does.
        for (std::size_t arrival = 0; at < 10.0 + 1.0 - 1.0 / 60; ++arrival) {
            rig.now = at;
            if (rig.recorder->append(picture, 64, 36)) {
                ++taken;
                // The encoder keeps up, as it does in real time.
                ASSERT_TRUE(testing::until([&] { return rig.recorder->encodedFrames() == rig.recorder->submittedFrames(); },
                    std::chrono::seconds(10)));
            }
            at += c.gaps[arrival % c.gaps.size()];
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(rig.recorder->encodedFrames(), c.encoded);
        EXPECT_EQ(rig.recorder->failure(), "");
        rig.recorder->finish();
    }
}

TEST(CompositorRecorder, RepeatsTheLastPictureForSlotsNoFrameReached)
{
    Rig rig;
    const auto waitForEncoder = [&] {
        return testing::until([&] { return rig.recorder->encodedFrames() == rig.recorder->submittedFrames(); },
            std::chrono::seconds(10));
    };
    // Slots 0 and 1, then the compositor is held up for a quarter of a second: the next frame
    // falls in slot 9.
    for (const auto& [at, blue] : {std::pair {10.0, 1}, {10.0 + 1.0 / 30 + 0.001, 2}, {10.301, 3}}) {
        rig.now = at;
        EXPECT_TRUE(rig.recorder->append(frame(64, 36, static_cast<std::uint8_t>(blue)), 64, 36));
        ASSERT_TRUE(waitForEncoder());
    }
    rig.recorder->finish();
    EXPECT_EQ(rig.recorder->failure(), "");
    EXPECT_EQ(rig.recorder->repeatedFrames(), 7);
    const FakeAssetWriterRecord record = rig.record();
    ASSERT_EQ(record.samples.size(), 10U) << "one frame in each of the 10 slots";
    for (std::size_t index = 1; index < record.samples.size(); ++index) {
        const double gap = (record.samples[index].presentation - record.samples[index - 1].presentation).seconds();
        EXPECT_GT(gap, 0.0);
        EXPECT_LE(gap, 1.0 / 30 + 1.0 / 600 + 1e-9) << "frame " << index;
    }
    EXPECT_EQ(record.samples[2].presentation, (MediaTime {2, 30})) << "a repeat sits on the grid";
    EXPECT_EQ(record.samples[9].presentation, (MediaTime {181, 600})) << "a frame keeps its own time";
    EXPECT_EQ(rig.recorder->mediaDurationMs(), 335U);
}

// The sound track as a player hears it: each chunk at its presentation time, and silence in any
// gap before one, as the writer fills it; none when chunks overlap or go back in time.
std::optional<std::vector<float>> heardTrack(const FakeAssetWriterRecord& record)
{
    std::vector<float> track;
    for (const auto& chunk : record.sounds) {
        const std::int64_t at = chunk.presentation.convertScale(48000).value;
        if (at < static_cast<std::int64_t>(track.size()))
            return std::nullopt;
        track.resize(static_cast<std::size_t>(at), 0.0F);
        track.insert(track.end(), chunk.samples.begin(), chunk.samples.end());
    }
    return track;
}

// A microphone that goes away for a while and comes back, then goes away again until the stop (its
// sound server restarted, then went away once more): the sound keeps each block at its capture
// time, is silent where nothing was heard, and lasts as long as the picture, to the stop.
TEST(CompositorRecorder, SoundThatGoesAwayIsSilenceAndEndsWithThePictureAtTheStop)
{
    Rig rig;
    EXPECT_TRUE(rig.recorder->append(frame(64, 36, 1), 64, 36));
    ASSERT_TRUE(testing::until([&] { return rig.recorder->encodedFrames() == 1; }, std::chrono::seconds(10)));
    rig.recorder->appendMicrophone(std::vector<float>(4800, 0.25F), 48000, 10.0);
    rig.recorder->appendMicrophone(std::vector<float>(4800, 0.5F), 48000, 10.5);
    rig.recorder->finish(/*heldUntil=*/12.0);
    EXPECT_EQ(rig.recorder->failure(), "");
    EXPECT_EQ(rig.recorder->mediaDurationMs(), 2033U) << "61 slots up to the stop";
    const std::optional<std::vector<float>> sound = heardTrack(rig.record());
    ASSERT_TRUE(sound) << "the chunks follow each other";
    ASSERT_EQ(sound->size(), 2U * 48000) << "the sound ends at the stop, where the picture's last frame begins";
    EXPECT_EQ((*sound)[4799], 0.25F);
    EXPECT_EQ((*sound)[4800], 0.0F) << "silence while nothing was heard";
    EXPECT_EQ((*sound)[23999], 0.0F);
    EXPECT_EQ((*sound)[24000], 0.5F) << "the sound that came back at its capture time";
    EXPECT_EQ((*sound)[28799], 0.5F);
    EXPECT_EQ((*sound)[28800], 0.0F);
    EXPECT_EQ(sound->back(), 0.0F);
}

// A microphone back after five minutes away: its sound is placed at its time, and the five minutes
// go to the writer as silence a second at a time, which it fills itself, so catching up takes one
// block's turn and not the microphone's queue.
TEST(CompositorRecorder, MinutesWithoutSoundGoToTheWriterASecondAtATime)
{
    Rig rig;
    EXPECT_TRUE(rig.recorder->append(frame(64, 36, 1), 64, 36));
    ASSERT_TRUE(testing::until([&] { return rig.recorder->encodedFrames() == 1; }, std::chrono::seconds(10)));
    rig.recorder->appendMicrophone(std::vector<float>(4800, 0.25F), 48000, 10.0);
    rig.recorder->appendMicrophone(std::vector<float>(4800, 0.5F), 48000, 310.0);
    rig.recorder->finish();
    EXPECT_EQ(rig.recorder->failure(), "");
    const FakeAssetWriterRecord record = rig.record();
    EXPECT_LT(record.sounds.size(), 400U) << "a chunk a second of the gap (its last second a chunk at a time), not 14,000";
    const std::optional<std::vector<float>> sound = heardTrack(record);
    ASSERT_TRUE(sound) << "the chunks follow each other";
    ASSERT_EQ(sound->size(), 300U * 48000 + 4800);
    EXPECT_EQ((*sound)[4800], 0.0F);
    EXPECT_EQ((*sound)[300 * 48000 - 1], 0.0F);
    EXPECT_EQ((*sound)[300 * 48000], 0.5F) << "at its capture time";
}

TEST(CompositorRecorder, PlacesAndPacesFramesByWhenTheirScreenPictureWasTaken)
{
    Rig rig;
    const auto waitForEncoder = [&] {
        return testing::until([&] { return rig.recorder->encodedFrames() == rig.recorder->submittedFrames(); },
            std::chrono::seconds(10));
    };
    // Screen pictures taken 1/30 s apart reach the recorder 15 to 45 ms later; between them the
    // camera draws again over the same screen picture.
    const struct {
        double arrives;
        double taken;
        bool takesASlot;
    } draws[] = {
        {10.015, 10.0, true},
        {10.030, 10.0, false}, // the camera over the same screen picture
        {10.078, 10.0 + 1.0 / 30, true},
        {10.090, 10.0 + 1.0 / 30, false},
        {10.082 + 1.0 / 30, 10.0 + 2.0 / 30, true},
        // A starved machine: a picture taken at 10.1 s reaches the recorder 300 ms late and keeps
        // its time; one taken before it that comes later still is dropped, not shifted.
        {10.4, 10.1, true},
        {10.45, 10.09, false},
    };
    for (const auto& draw : draws) {
        rig.now = draw.arrives;
        EXPECT_EQ(rig.recorder->append(frame(64, 36, 9), 64, 36, std::nullopt, draw.taken), draw.takesASlot)
            << "arriving at " << draw.arrives;
        ASSERT_TRUE(waitForEncoder());
    }
    EXPECT_EQ(rig.recorder->firstPictureTime(), 10.0) << "the picture clock starts with the first picture";
    rig.recorder->appendMicrophone(std::vector<float>(480, 0.5F), 48000, 10.05);
    rig.recorder->finish();
    const FakeAssetWriterRecord record = rig.record();
    ASSERT_GE(record.samples.size(), 4U);
    EXPECT_EQ(record.samples[0].presentation, MediaTime::zero());
    EXPECT_EQ(record.samples[1].presentation, (MediaTime {20, 600})) << "when its picture was taken, not 63 ms later";
    EXPECT_EQ(record.samples[2].presentation, (MediaTime {40, 600}));
    EXPECT_EQ(record.samples.back().presentation, (MediaTime {60, 600})) << "when it was taken, not 300 ms later";
    const std::vector<float> sound = record.allSamples();
    ASSERT_GT(sound.size(), 2400U);
    EXPECT_EQ(sound[2399], 0.0F) << "the sound on the same clock: 50 ms after the first picture";
    EXPECT_EQ(sound[2400], 0.5F);
}

TEST(CompositorRecorder, AWriterThatNeverCompletesStillReturnsAndKeepsItsWord)
{
    FakeAssetWriterScript script;
    script.neverCompletes = true;
    Rig rig(script);
    EXPECT_TRUE(rig.recorder->append(frame(64, 36, 1), 64, 36));
    rig.recorder->finish();
    EXPECT_EQ(rig.recorder->failure(), "finish timed out");
    EXPECT_EQ(rig.record().sounds.front().samples.size(), 1024U) << "a silent track rather than none";
}

TEST(CompositorRecorder, AWriterThatFailsWritingClosesTheRecordingAndKeepsItsReason)
{
    Rig rig(FakeAssetWriterScript {.failsAtSample = 3});
    for (int index = 0; index < 6; ++index) {
        rig.now = 10.0 + index / 30.0;
        (void)rig.recorder->append(frame(64, 36, 1), 64, 36);
    }
    ASSERT_TRUE(testing::until([&] { return !rig.recorder->writeFailure().empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(rig.recorder->writeFailure(), "No space left on device");
    EXPECT_EQ(rig.recorder->failure(), "append No space left on device");
    EXPECT_EQ(rig.recorder->encodedFrames(), 2);
    rig.now = 11.0;
    EXPECT_FALSE(rig.recorder->append(frame(64, 36, 2), 64, 36)) << "nothing more is taken";
    rig.recorder->finish();
    EXPECT_EQ(rig.recorder->writeFailure(), "No space left on device");
    EXPECT_EQ(rig.recorder->failure(), "append No space left on device") << "the finish keeps the first reason";
}

// A full disk the writer still holds room for: the take is told to stop, and everything up to the
// stop is written all the same, with nothing failed.
TEST(CompositorRecorder, AWriterOutOfRoomAsksForTheStopAndStillTakesEverythingUpToIt)
{
    Rig rig(FakeAssetWriterScript {.outOfRoomAtSample = 3});
    const auto waitForEncoder = [&] {
        return testing::until([&] { return rig.recorder->encodedFrames() == rig.recorder->submittedFrames(); },
            std::chrono::seconds(10));
    };
    for (int index = 0; index < 4; ++index) {
        rig.now = 10.0 + index / 30.0;
        EXPECT_TRUE(rig.recorder->append(frame(64, 36, 1), 64, 36));
        ASSERT_TRUE(waitForEncoder());
    }
    ASSERT_TRUE(testing::until([&] { return !rig.recorder->writeFailure().empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(rig.recorder->writeFailure(), "take.mp4.part cannot be written: No space left on device");
    rig.now = 10.0 + 4 / 30.0;
    EXPECT_TRUE(rig.recorder->append(frame(64, 36, 2), 64, 36)) << "the frames up to the stop are still taken";
    ASSERT_TRUE(waitForEncoder());
    rig.recorder->finish(10.0 + 6 / 30.0);
    EXPECT_EQ(rig.recorder->failure(), "");
    EXPECT_TRUE(rig.record().holdsRoom) << "the take's writer holds room for its finish";
    EXPECT_EQ(rig.record().status, AssetWriterStatus::completed);
    EXPECT_EQ(rig.record().samples.size(), 7U) << "every slot up to the stop";
    EXPECT_EQ(rig.recorder->writeFailure(), "take.mp4.part cannot be written: No space left on device")
        << "the take still says why it stopped";
}

// The sound ends at the stop, with the picture: the microphone's block captured before the stop but
// still on its way when it came is waited for, what was captured after it is left out, and a
// microphone that fell quiet just before it ends in silence.
TEST(CompositorRecorder, TheSoundEndsAtTheStopAsThePictureDoes)
{
    const struct {
        const char* label;
        // The blocks of an eighth of a second after the first picture, by their start.
        std::vector<double> before;
        // A block that comes only once the stop has begun, with its start.
        std::optional<double> late;
        std::size_t heard; // of the second's 48000 samples up to the stop, those that are sound
    } cases[] = {
        {"the last block on its way at the stop", {0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75}, 0.875, 48000},
        {"a block captured after the stop", {0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875}, 1.0, 48000},
        {"a microphone quiet for the last 0.375 s", {0.0, 0.125, 0.25, 0.375, 0.5}, std::nullopt, 30000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Rig rig;
        EXPECT_TRUE(rig.recorder->append(frame(64, 36, 1), 64, 36));
        ASSERT_TRUE(testing::until([&] { return rig.recorder->encodedFrames() == 1; }, std::chrono::seconds(10)));
        for (const double start : c.before)
            rig.recorder->appendMicrophone(std::vector<float>(6000, 0.5F), 48000, 10.0 + start);
        std::thread late;
        if (c.late)
            late = std::thread([&rig, start = *c.late] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                rig.recorder->appendMicrophone(std::vector<float>(6000, 0.5F), 48000, 10.0 + start);
            });
        rig.recorder->finish(11.0);
        if (late.joinable())
            late.join();
        EXPECT_EQ(rig.recorder->failure(), "");
        const FakeAssetWriterRecord record = rig.record();
        const std::vector<float> sound = record.allSamples();
        EXPECT_EQ(std::count(sound.begin(), sound.end(), 0.5F), static_cast<std::ptrdiff_t>(c.heard));
        ASSERT_FALSE(record.samples.empty());
        const MediaTime pictureEnd = record.samples.back().presentation + MediaTime {1, 30};
        EXPECT_GE(pictureEnd.seconds(), 1.0);
        EXPECT_LE(pictureEnd.seconds(), 1.0 + 1.0 / 30 + 1e-9) << "the picture ends within a frame of the stop";
        EXPECT_EQ(sound.size(), 48000U) << "the sound ends at the stop";
    }
}

TEST(CompositorRecorder, AMovieThatCannotBeMadeIsTheWritersFailureWithItsReason)
{
    Rig rig(FakeAssetWriterScript {.refusesFile = true});
    EXPECT_TRUE(rig.recorder->append(frame(64, 36, 1), 64, 36));
    ASSERT_TRUE(testing::until([&] { return !rig.recorder->writeFailure().empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(rig.recorder->writeFailure(), "Read-only file system") << "the take stops and says why";
    rig.now = 11.0;
    EXPECT_FALSE(rig.recorder->append(frame(64, 36, 2), 64, 36)) << "nothing more is taken";
    rig.recorder->finish();
    EXPECT_EQ(rig.recorder->writeFailure(), "Read-only file system");
}

TEST(CompositorRecorder, AStopBeforeAnyFrameOpensNothing)
{
    Rig rig;
    rig.recorder->appendMicrophone(std::vector<float>(480, 0.1F), 48000, 9.0);
    rig.recorder->finish();
    EXPECT_EQ(rig.recorder->failure(), "queued") << "microphone audio had arrived";
    EXPECT_TRUE(rig.writers.records().empty());
    EXPECT_EQ(rig.recorder->mediaDurationMs(), 0U);
}

} // namespace
} // namespace ostrel
