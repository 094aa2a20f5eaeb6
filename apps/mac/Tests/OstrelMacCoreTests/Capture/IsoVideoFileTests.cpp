/*
 * Sends BGRA frames to a video file and checks the pictures, times and failure text that come out
 * at a scripted fake writer. The first usable frame fixes the file's even size and opens the
 * writer; later frames are fitted into that size and paced on a grid that starts at the first
 * frame. Slots without a frame repeat the picture before them, unless the writer has fallen
 * behind. finish drains the queue and holds the last picture to the stop time. Two tests block the
 * making of a writer to show who has to wait for it.
 */
#include "Capture/IsoVideoFile.hpp"

#include "Platform/Media/FakeAssetWriter.hpp"
#include "Support/HeldFolder.hpp"
#include "Support/Text.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <thread>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// Rows are packed without padding at four bytes a pixel, in the order blue, green, red, alpha.
// Tests change the blue value to tell one frame from another in the recorded pictures.
std::vector<std::uint8_t> solid(int width, int height, std::uint8_t blue = 200)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 4) {
        bytes[at] = blue;
        bytes[at + 1] = 100;
        bytes[at + 2] = 50;
        bytes[at + 3] = 255;
    }
    return bytes;
}

// The BGRA of pixel (x, y) of a recorded picture.
std::array<std::uint8_t, 4> pixel(const FakeAssetWriterRecord::Picture& picture, int x, int y)
{
    std::array<std::uint8_t, 4> value{};
    // Rows are stepped by bytesPerRow and not by width × 4, since a pixel buffer may pad its rows.
    std::memcpy(value.data(), picture.pixels->plane(0) + picture.pixels->bytesPerRow(0) * y + x * 4, 4);
    return value;
}

// The bars are opaque: alpha is 255, not 0.
constexpr std::array<std::uint8_t, 4> black{0, 0, 0, 255};

// record() hands out a copy of the first writer's record, so it has to be taken after the calls it
// is meant to show, and it throws when no writer was made. As with the microphone rig, url has to
// be changed before file() is called.
struct VideoRig {
    FakeAssetWriter writers;
    std::filesystem::path url = testing::TestHome::path() / "session" / "camera-cam.mp4";

    std::unique_ptr<IsoVideoFile> file(int framesPerSecond = 30, RecordCodec codec = RecordCodec::h264)
    {
        return std::make_unique<IsoVideoFile>(url, codec, framesPerSecond, false, IsoWriting{writers.factory(), 50ms, 200ms, false, false});
    }
    FakeAssetWriterRecord record() const { return writers.records().at(0); }
};

TEST(IsoVideoFile, OpensAtTheFirstFramesEvenSizeAndLetterboxesThatFrameIntoIt)
{
    VideoRig rig;
    auto file = rig.file(30, RecordCodec::hevc);
    file->append(solid(1921, 1081), 1921, 1081, MediaTime::zero());
    // Odd sides are rounded down to even ones, so 1921 × 1081 opens a 1920 × 1080 file.
    EXPECT_EQ(file->size(), (std::pair{1920, 1080}));
    const auto record = rig.record();
    ASSERT_EQ(record.videoInputs.size(), 1U);
    EXPECT_EQ(record.videoInputs[0].codec, VideoCodec::hevc);
    // 1920 × 1080 × 30 frames × 0.2 gives 12,441,600.
    EXPECT_EQ(record.videoInputs[0].averageBitRate, 12'441'600);
    EXPECT_EQ(record.sessionStart, MediaTime::zero());
    ASSERT_EQ(record.pictures.size(), 1U);
    const auto& picture = record.pictures[0];
    EXPECT_EQ(picture.width, 1920);
    // Scale 1080/1081 gives 1918 × 1080 at x 0: two black columns on the right.
    EXPECT_EQ(pixel(picture, 1917, 500), (std::array<std::uint8_t, 4>{200, 100, 50, 255}));
    EXPECT_EQ(pixel(picture, 1918, 500), black);
    EXPECT_EQ(pixel(picture, 1919, 0), black);
    EXPECT_EQ(pixel(picture, 0, 1079), (std::array<std::uint8_t, 4>{200, 100, 50, 255}));
}

TEST(IsoVideoFile, LetterboxesOtherSizesCentredOnEvenOffsets)
{
    // A 1280 × 720 camera fills a 1920 × 1080 file; a portrait 1080 × 1920 becomes 606 × 1080 at x 656.
    const auto wide = IsoVideoFile::letterbox(solid(1280, 720), 1280, 720, 1920, 1080);
    ASSERT_TRUE(wide);
    EXPECT_EQ((*wide)[0], 200);
    EXPECT_EQ((*wide)[wide->size() - 4], 200);
    // The scale is 1080 / 1920 = 0.5625. The width 607.5 goes down to the even 606, and the margin
    // (1920 - 606) / 2 = 657 goes down to the even 656.
    const auto tall = IsoVideoFile::letterbox(solid(1080, 1920), 1080, 1920, 1920, 1080);
    ASSERT_TRUE(tall);
    // Reads the blue byte alone, which is enough here: 200 inside the picture and 0 in the bars.
    const auto at = [&](int x, int y) { return (*tall)[(static_cast<std::size_t>(y) * 1920 + x) * 4]; };
    EXPECT_EQ(at(655, 10), 0);
    EXPECT_EQ(at(656, 10), 200);
    EXPECT_EQ(at(656 + 605, 10), 200);
    EXPECT_EQ(at(656 + 606, 10), 0);
    // Two refusals: a target side below 2, and a buffer of 8 bytes where 2 × 2 pixels need 16.
    EXPECT_FALSE(IsoVideoFile::letterbox(solid(2, 2), 2, 2, 1, 1080));
    EXPECT_FALSE(IsoVideoFile::letterbox(solid(2, 1), 2, 2, 4, 4));
}

TEST(IsoVideoFile, MakingOneFilesWriterDoesNotHoldUpAnother)
{
    VideoRig rig;
    std::promise<void> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    // Signals that the slow file is inside its writer's making, then blocks there until the test
    // lets go. Nothing is recorded for it before that, because the fake's own factory is called
    // last.
    const auto slowWriters = [&, made = rig.writers.factory()](const std::filesystem::path& output, AssetFileType type,
                                 std::string& error) {
        entered.set_value();
        released.wait();
        return made(output, type, error);
    };
    IsoVideoFile slow(rig.url.parent_path() / "display-1.mp4", RecordCodec::h264, 30, false, {slowWriters, 50ms, 200ms, false, false});
    auto quick = rig.file();
    std::thread opening([&] { slow.append(solid(4, 4), 4, 4, MediaTime::zero()); });
    // Without this wait the quick file might append before the slow one is blocked, and the test
    // would prove nothing.
    entered.get_future().wait();
    auto quickAppend = std::async(std::launch::async, [&] { quick->append(solid(4, 4), 4, 4, MediaTime::zero()); });
    const bool prompt = quickAppend.wait_for(2s) == std::future_status::ready;
    // The record is read only when the quick append is done. Otherwise record() could find no
    // writer and throw while the other thread is still blocked.
    if (prompt) {
        EXPECT_EQ(rig.record().pictures.size(), 1U);
    }
    // The release comes before both waits, or they would not end. The result is checked after the
    // join, so a failed check cannot leave a running thread behind.
    release.set_value();
    quickAppend.wait();
    opening.join();
    EXPECT_TRUE(prompt) << "the other file's picture waited for this writer to be made";
    EXPECT_EQ(slow.size(), (std::pair{4, 4}));
    slow.finish(MediaTime{1, 1});
    quick->finish(MediaTime{1, 1});
    EXPECT_EQ(slow.failure(), "");
}

TEST(IsoVideoFile, FramesThatComeWhileItsWriterIsMadeAsideWaitForItAndAreWritten)
{
    VideoRig rig;
    std::promise<void> release;
    auto released = release.get_future().share();
    const auto slowWriters = [&, made = rig.writers.factory()](const std::filesystem::path& output, AssetFileType type,
                                 std::string& error) {
        released.wait();
        return made(output, type, error);
    };
    // The last flag is true here, so the writer is made aside and append returns at once. With
    // false, as in the test above, append itself waits for the writer.
    IsoVideoFile file(rig.url, RecordCodec::h264, 30, false, {slowWriters, 1000ms, 200ms, false, true});
    auto appends = std::async(std::launch::async, [&] {
        for (int frame = 0; frame < 5; ++frame)
            file.append(solid(4, 4, static_cast<std::uint8_t>(frame)), 4, 4, MediaTime{frame, 30});
    });
    const bool prompt = appends.wait_for(2s) == std::future_status::ready;
    // Read before the release: the five frames sit in the queue while there is still no writer to
    // take them.
    EXPECT_EQ(file.pendingFrames(), 5U);
    release.set_value();
    appends.wait();
    EXPECT_TRUE(prompt) << "the frames' caller waited for the writer to be made";
    // The stop is one slot after the last frame, at 4/30 s, and adds no picture: five go in and
    // five come out.
    file.finish(MediaTime{5, 30});
    EXPECT_EQ(file.failure(), "");
    const auto record = rig.record();
    ASSERT_EQ(record.pictures.size(), 5U);
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(record.pictures[static_cast<std::size_t>(frame)].presentation, (MediaTime{frame, 30}));
        EXPECT_EQ(pixel(record.pictures[static_cast<std::size_t>(frame)], 0, 0)[0], frame);
    }
}

// A project session's file in the data folder that went away while the studio runs does not make
// the folder again: it fails with the Library's sentence, and no writer is made.
TEST(IsoVideoFile, AFileInTheDataFolderThatWentAwayDoesNotMakeItAgain)
{
    const std::filesystem::path data = testing::TestHome::path() / ".ostrel";
    std::filesystem::create_directories(data);
    HeldFolder::hold(data);
    std::filesystem::rename(data, testing::TestHome::path() / "moved-away");
    VideoRig rig;
    rig.url = data / "projects" / "session" / "camera-cam.mp4";
    auto file = rig.file();
    file->append(solid(64, 36), 64, 36, MediaTime::zero());
    file->finish(std::nullopt);
    EXPECT_EQ(file->failure(), withoutClosingStops(HeldFolder::lostSentence(data)));
    EXPECT_TRUE(rig.writers.records().empty());
    EXPECT_FALSE(std::filesystem::exists(data));
    HeldFolder::hold(testing::TestHome::path() / "none");
}

// One frame is too narrow, one has 48 bytes where 4 × 4 pixels need 64, and one has no valid time.
// None of them may fix the size or start the grid, and a finish without a usable frame is not a
// failure.
TEST(IsoVideoFile, IgnoresFramesItCannotUseWithoutOpening)
{
    VideoRig rig;
    auto file = rig.file();
    file->append(solid(1, 4), 1, 4, MediaTime::zero());
    file->append(solid(4, 3), 4, 4, MediaTime::zero());
    file->append(solid(4, 4), 4, 4, MediaTime::invalid());
    EXPECT_TRUE(rig.writers.records().empty());
    file->finish(MediaTime{5, 1});
    EXPECT_EQ(file->failure(), "");
    EXPECT_TRUE(rig.writers.records().empty());
}

TEST(IsoVideoFile, PacesFramesToTheRateOnAGridFromTheFirstFrame)
{
    struct Case {
        const char* label;
        int rate;
        std::vector<MediaTime> times;
        std::vector<MediaTime> kept;
    };
    // At 30 a second a slot is 20/600 s. A frame at 12/600 is too early for slot 1 and is dropped,
    // while 19/600 is close enough to take it. 481/3600 falls in slot 4, so slots 1 and 2 are
    // filled with repeats. 79/1200 takes slot 2, at 80/1200, which leaves nothing for 81/1200.
    const Case cases[] = {
        {"faster than the rate", 30, {{0, 600}, {6, 600}, {12, 600}, {19, 600}}, {{0, 600}, {19, 600}}},
        {"a slot that no frame reached repeats the last picture", 30, {{0, 600}, {3, 30}, {481, 3600}},
            {{0, 600}, {1, 30}, {2, 30}, {3, 30}, {481, 3600}}},
        {"two frames at one time", 30, {{0, 600}, {0, 600}}, {{0, 600}}},
        // A late frame just before the grid point of slot 2 stands for slot 2: one a moment
        // after it would be a second frame in that slot.
        {"a frame just before a grid point takes that point's slot", 30, {{0, 600}, {79, 1200}, {81, 1200}},
            {{0, 600}, {1, 30}, {79, 1200}}},
        {"a rate of 0 is one a second", 0, {{0, 1}, {1, 2}, {1, 1}}, {{0, 1}, {1, 1}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        VideoRig rig;
        auto file = rig.file(item.rate);
        for (const auto& time : item.times)
            file->append(solid(4, 4), 4, 4, time);
        std::vector<MediaTime> kept;
        for (const auto& picture : rig.record().pictures)
            kept.push_back(picture.presentation);
        EXPECT_EQ(kept, item.kept);
    }
    // deadline takes a frame's time, the deadline before it and the rate, and gives the next grid
    // point to wait for. A frame at 1 s stands for slot 30, so the next is 31/30. Without an
    // earlier deadline the grid starts at the frame, and a rate of -4 counts as 1.
    EXPECT_EQ(IsoFrameSchedule::deadline({19, 600}, MediaTime{1, 30}, 30), (MediaTime{2, 30}));
    EXPECT_EQ(IsoFrameSchedule::deadline({1, 1}, MediaTime{1, 30}, 30), (MediaTime{31, 30}));
    EXPECT_EQ(IsoFrameSchedule::deadline({79, 1200}, MediaTime{1, 30}, 30), (MediaTime{3, 30}));
    EXPECT_EQ(IsoFrameSchedule::deadline({0, 1}, std::nullopt, -4), (MediaTime{1, 1}));
}

TEST(IsoVideoFile, AStalledWriterFailsOnTheSixtyFirstFrameButWritesTheSixtyWhenFinishing)
{
    VideoRig rig;
    rig.writers.setScript({.ready = false});
    auto file = rig.file();
    // Sixty frames, two seconds at this rate, fill the queue; the next one is refused and marks
    // the file as failed.
    for (int frame = 0; frame < 61; ++frame)
        file->append(solid(4, 4), 4, 4, MediaTime{frame, 30});
    EXPECT_EQ(file->failure(), "backpressure");
    EXPECT_EQ(file->pendingFrames(), 60U);
    // The writer is made ready again so that finish can drain the queue. The 60 pictures are still
    // written, but the first failure stays as the file's reason.
    rig.writers.setScript({});
    file->finish(MediaTime{10, 1});
    EXPECT_EQ(rig.record().pictures.size(), 60U) << "a failed file holds no picture to the stop";
    EXPECT_EQ(file->failure(), "backpressure");
    EXPECT_TRUE(std::filesystem::exists(rig.url));
}

TEST(IsoVideoFile, BehindAWriterThatFallsBehindLeavesTheEmptySlotsAndCountsTheTimeItHeldAPicture)
{
    // Four frames at 10 a second wait for a writer that takes none, then a frame comes later: the
    // slots between them are left, and the picture before them holds on over them in the file.
    const struct {
        const char* label;
        bool ready;
        MediaTime next;
        std::optional<double> held;
    } cases[] = {
        {"six slots left", false, {1, 1}, 0.6},
        {"under half a second is not worth a word", false, {7, 10}, std::nullopt},
        {"a writer that keeps up takes a repeat in each slot", true, {1, 1}, std::nullopt},
    };
    // At 10 a second the four frames take slots 0 to 3. A next frame at 1 s is slot 10, which
    // leaves slots 4 to 9 empty, or 0.6 s. One at 0.7 s leaves three slots, 0.3 s, and nothing is
    // reported.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        VideoRig rig;
        rig.writers.setScript({.ready = item.ready});
        auto file = rig.file(10);
        for (int frame = 0; frame < 4; ++frame)
            file->append(solid(4, 4), 4, 4, MediaTime{frame, 10});
        file->append(solid(4, 4, 9), 4, 4, item.next);
        EXPECT_EQ(file->heldSeconds(), item.held);
        EXPECT_EQ(file->failure(), "");
    }
}

TEST(IsoVideoFile, HoldsTheLastPictureToTheStopTimeOnTheGrid)
{
    // Frames at 0 and 1 s at 10 a second: the slots between them repeat the first picture; the
    // slots up to the stop repeat the last one, which is shown once more at the stop itself.
    const struct {
        MediaTime stop;
        std::size_t pictures;
        MediaTime last;
    } cases[] = {
        {{2, 1}, 20, {2, 1}},
        {MediaTime{1, 1} + MediaTime{1, 20}, 11, {1, 1}},
        {MediaTime{2, 1} + MediaTime{1, 20}, 21, MediaTime{2, 1} + MediaTime{1, 20}},
    };
    // A stop at 1.05 s is half a slot past the last frame and adds nothing: slots 0 to 10 make 11
    // pictures. A stop at 2.05 s does get a picture, at its own time and off the grid.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.stop.seconds());
        VideoRig rig;
        auto file = rig.file(10);
        file->append(solid(4, 4), 4, 4, MediaTime{0, 1});
        file->append(solid(4, 4, 9), 4, 4, MediaTime{1, 1});
        file->finish(item.stop);
        const auto record = rig.record();
        ASSERT_EQ(record.pictures.size(), item.pictures);
        // Picture 5 lies between the two frames, so it must still show the first one, blue 200;
        // the final picture shows the second, blue 9.
        EXPECT_EQ(record.pictures[5].presentation, (MediaTime{5, 10}));
        EXPECT_EQ(pixel(record.pictures[5], 0, 0)[0], 200);
        EXPECT_EQ(record.pictures.back().presentation, item.last);
        EXPECT_EQ(pixel(record.pictures.back(), 0, 0)[0], 9);
        EXPECT_EQ(record.finishedInputs, 1);
    }
}

TEST(IsoVideoFile, ReportsEachWayTheWriterFails)
{
    struct Case {
        const char* label;
        FakeAssetWriterScript script;
        std::string failure;
        bool cancelled;
    };
    // The start reason has a prefix here, unlike the microphone file's. The last column tells
    // whether the output was cancelled: so it is when the single frame was refused or still
    // queued, but not when a written file fails to complete in time.
    const Case cases[] = {
        {"no file", {.refusesFile = true}, "writer", false},
        {"no input", {.refusesInputs = true}, "add", false},
        {"start", {.startFailure = "Permission denied"}, "start Permission denied", false},
        {"a refused frame of a failed writer", {.failsAtSample = 1}, "append No space left on device", true},
        {"nothing taken before the stop", {.ready = false}, "queued", true},
        {"a finish that never completes", {.neverCompletes = true}, "finish timed out", false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        VideoRig rig;
        rig.writers.setScript(item.script);
        auto file = rig.file();
        file->append(solid(4, 4), 4, 4, MediaTime::zero());
        file->finish(MediaTime{1, 1});
        EXPECT_EQ(file->failure(), item.failure);
        // A case that leaves no record has no cancelled flag to compare, and record() would throw.
        if (!rig.writers.records().empty()) {
            EXPECT_EQ(rig.record().cancelled, item.cancelled);
        }
    }
    VideoRig rig;
    auto file = rig.file();
    // With 3 × 2 only the width is rounded down, with 3 × 3 both sides are; 2 × 2 still opens.
    file->append(solid(3, 2), 3, 2, MediaTime::zero());
    EXPECT_EQ(file->size(), (std::pair{2, 2}));
    auto tiny = rig.file();
    tiny->append(solid(3, 3), 3, 3, MediaTime::zero());
    EXPECT_EQ(tiny->size(), (std::pair{2, 2}));
}

} // namespace
} // namespace ostrel
