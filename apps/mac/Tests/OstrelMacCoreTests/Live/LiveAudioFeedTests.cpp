/*
 * Tests the live microphone feed, which turns mono sample blocks into 48 kHz stereo PCM and writes
 * it to a named pipe at a steady pace. The conversion, folder and resampling tests need no reader.
 * The pacing and failure tests act as the reader themselves and move a fake clock, while the waits
 * for the writer still use real time. A feed reports one failure at most, keeps its sentence and
 * removes its folder on stop. The last tests cover the encoder pipe, which ties a feed to an
 * encoder, and the source, which swaps one feed for another.
 */
#include "Live/LiveAudioFeed.hpp"

#include "Support/FakeClock.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::TestHome;

// Everything the pipe holds once the writer has had time to write what the fake clock allows.
std::string readAvailable(int reader, std::size_t expected)
{
    std::string bytes;
    char buffer[8192];
    // The limit runs on the real clock, since the fake one stands still while the test waits. When
    // it passes, the short result makes the caller's comparison fail.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd wait{reader, POLLIN, 0};
        // Once the expected amount is there, a quiet 30 ms ends the read. Bytes beyond it are
        // still collected, so a writer that sends too much is caught.
        const int waitMs = bytes.size() < expected ? 50 : 30;
        if (::poll(&wait, 1, waitMs) <= 0) {
            if (bytes.size() >= expected)
                break;
            continue;
        }
        const ssize_t count = ::read(reader, buffer, sizeof buffer);
        // Zero means that the writing end is closed, and a negative count is an error; neither
        // will bring more bytes.
        if (count <= 0)
            break;
        bytes.append(buffer, std::size_t(count));
    }
    return bytes;
}

TEST(LiveAudioFeed, WritesPCMValuesTwiceRoundedAndClamped)
{
    const std::vector<float> samples = {1.0f, -1.0f, 0.5f, 2.0f, -3.0f, NAN, INFINITY};
    // On the scale where 0.5 is 16384, 1.0 would be 32768, one more than 16 bits hold, so it
    // becomes 32767. NAN and infinity become silence instead of full volume.
    const std::vector<std::int16_t> expected = {32767, -32768, 16384, 32767, -32768, 0, 0};
    const auto bytes = LiveAudioFeed::stereoPCM(samples);
    // Each mono sample takes four bytes: two for the left channel and the same two again for the
    // right.
    ASSERT_EQ(bytes.size(), samples.size() * 4);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(i);
        std::int16_t left = 0;
        std::int16_t right = 0;
        // Copied rather than cast, because the byte buffer need not be aligned for 16-bit reads.
        std::memcpy(&left, bytes.data() + i * 4, 2);
        std::memcpy(&right, bytes.data() + i * 4 + 2, 2);
        EXPECT_EQ(left, expected[i]);
        EXPECT_EQ(right, expected[i]);
    }
}

TEST(LiveAudioFeed, MakesAPrivateFolderAndPipeAndRemovesThemOnStop)
{
    // Neither level is created here, so the feed has to make the missing parent folders itself.
    const auto root = TestHome::path() / "tmp" / "nested";
    std::filesystem::path folder;
    {
        LiveAudioFeed feed(root);
        folder = feed.directory();
        EXPECT_EQ(folder.parent_path(), root);
        EXPECT_TRUE(folder.filename().string().starts_with("ostrel-live-audio-"));
        EXPECT_EQ(feed.path(), (folder / "microphone.fifo").string());
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        // Only the owner may enter the folder or open the pipe, which carries microphone sound.
        EXPECT_EQ(info.st_mode & 0777, 0700U);
        ASSERT_EQ(::stat(feed.path().c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600U);
        feed.stop();
        EXPECT_FALSE(std::filesystem::exists(folder));
    }
    {
        // This feed is never started or stopped, so the removal has to come from its destructor.
        LiveAudioFeed dropped(root);
        folder = dropped.directory();
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(LiveAudioFeed, TheStartSweepsOnlyFoldersNoRunningStudioHolds)
{
    const auto root = TestHome::path() / "tmp";
    // Process 1 always runs; no process has an id near the largest a pid_t holds.
    const struct {
        const char* label;
        std::string name;
        bool stays;
    } cases[] = {
        {"another studio that runs", "ostrel-live-audio-1-0A2B", true},
        {"a studio that ended", "ostrel-live-audio-2147483000-0A2B", false},
        {"this process's id, left by an earlier one", "ostrel-live-audio-" + std::to_string(::getpid()) + "-0A2B", false},
        {"a name without a process id", "ostrel-live-audio-0A2B3C4D-left-by-a-kill", false},
        {"a process id and nothing after it", "ostrel-live-audio-1", false},
        {"not the studio's", "other-1-0A2B", true},
    };
    // The pipe's name is made as a directory inside each folder, so the sweep has to remove
    // folders that are not empty.
    for (const auto& entry : cases)
        std::filesystem::create_directories(root / entry.name / "microphone.fifo");
    LiveAudioFeed::sweepLeftovers(root);
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        EXPECT_EQ(std::filesystem::exists(root / entry.name), entry.stays);
    }
    // A feed's own folder names this process, so a studio starting beside it leaves it.
    const LiveAudioFeed feed(root);
    EXPECT_TRUE(feed.directory().filename().string().starts_with("ostrel-live-audio-" + std::to_string(::getpid()) + "-"));
}

TEST(LiveAudioFeed, ResamplesWithTheFractionCarriedToTheNextBlock)
{
    // The test keeps its own handle on the ring to read how far the feed has written, without a
    // reader or a start.
    auto ring = std::make_shared<LiveAudioRing>(1 << 20);
    LiveAudioFeed feed(TestHome::path(), ring);
    feed.append({std::vector<float>(441, 0.1f), 44100, std::nullopt, {}});
    // 441 samples at 44,100 Hz last 10 ms, which is 480 frames at 48,000 Hz. They land behind a
    // lead of 2,880 frames, or 60 ms.
    EXPECT_EQ(ring->writeIndex(), 2880 + 480);
    const auto start = ring->writeIndex();
    std::int64_t previous = start;
    for (int block = 1; block <= 100; ++block) {
        feed.append({std::vector<float>(1024, 0.1f), 44100, std::nullopt, {}});
        const auto added = ring->writeIndex() - previous;
        // 1,024 samples become 1,114.56 frames, so the blocks alternate between the two whole
        // counts.
        EXPECT_TRUE(added == 1114 || added == 1115) << added;
        previous = ring->writeIndex();
        // The totals run 1115, 2229, 3344. Rounding each block alone would give 111,500 frames
        // after 100 blocks instead of 111,456 and drift away from the microphone.
        EXPECT_EQ(previous - start, std::llround(block * 1024 * 48000.0 / 44100)) << block;
    }
    // Nothing to place: empty blocks and unusable rates.
    feed.append({{}, 48000, std::nullopt, {}});
    feed.append({{0.5f}, 0, std::nullopt, {}});
    feed.append({{0.5f}, NAN, std::nullopt, {}});
    // A rate of zero or NAN must not reach the division, and the position stays where it was.
    EXPECT_EQ(ring->writeIndex(), previous);
}

TEST(LiveAudioFeed, FailsOnceWhenTheCaptureClockJumps)
{
    LiveAudioFeed feed(TestHome::path());
    std::atomic<int> calls = 0;
    feed.start(5, [&] { ++calls; });
    feed.append({std::vector<float>(480, 0.1f), 48000, 10.0, {}});
    // The first block lasts 10 ms, so the next was due at about 10.01 seconds; 20.0 is far outside
    // that.
    feed.append({std::vector<float>(480, 0.1f), 48000, 20.0, {}});
    EXPECT_EQ(feed.failure(), "The live microphone clock changed. Reconnecting the encoder.");
    // Another jump, another start and a stop follow, and none of them may call back again or
    // change the sentence.
    feed.append({std::vector<float>(480, 0.1f), 48000, 40.0, {}});
    feed.start(5, [&] { ++calls; });
    feed.stop();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(feed.failure(), "The live microphone clock changed. Reconnecting the encoder.");
}

TEST(LiveAudioFeed, FailsWhenNoReaderConnectsBeforeTheDeadlineAndKeepsItsFolder)
{
    FakeClock clock;
    LiveAudioFeed feed(TestHome::path(), nullptr, clock);
    std::atomic<int> calls = 0;
    feed.start(5, [&] { ++calls; });
    // Real time alone must not trip the deadline, since the feed counts on the fake clock.
    EXPECT_TRUE(testing::stillFalseAfter([&] { return !feed.failure().empty(); }, 20ms));
    EXPECT_EQ(feed.failure(), "");
    // Moves exactly to the five seconds given to start.
    clock.advance(5s);
    ASSERT_TRUE(testing::until([&] { return calls == 1; }, 3s));
    EXPECT_EQ(feed.failure(), "The live microphone pipe did not connect within 5 seconds.");
    // A failure leaves the pipe in place; only the stop below removes it.
    EXPECT_TRUE(std::filesystem::exists(feed.path()));
    feed.stop();
    EXPECT_FALSE(std::filesystem::exists(feed.directory()));
    EXPECT_EQ(calls, 1);
}

// A feed on a fake clock with a reader (this process) holding the pipe open, started and
// connected; `failures` counts the failure callbacks.
struct ConnectedFeed {
    // Declared before the feed, which uses it from construction on and is destroyed before it.
    FakeClock clock;
    LiveAudioFeed feed{TestHome::path(), nullptr, clock};
    // Opening without blocking returns at once although nobody writes yet; a blocking open would
    // wait here for a writer that starts only in the constructor body. It needs the feed's path,
    // so it comes after the feed.
    int reader = ::open(feed.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::atomic<int> failures = 0;

    ConnectedFeed()
    {
        feed.start(5, [this] { ++failures; });
        // Waits in real time for the feed to find the reader, so that a test's first clock step
        // does not count towards connecting.
        EXPECT_TRUE(testing::until([this] { return feed.connected(); }, 3s));
    }
    ~ConnectedFeed()
    {
        // The feed stops before the reader closes, so teardown does not look like a reader that
        // went away. The failure counter still exists at this point.
        feed.stop();
        if (reader >= 0)
            ::close(reader);
    }
    void closeReader()
    {
        ::close(reader);
        // Keeps the destructor from closing the same descriptor twice.
        reader = -1;
    }
};

TEST(LiveAudioFeed, WritesOneChunkEveryTenMillisecondsOfItsClock)
{
    ConnectedFeed connected;
    auto& feed = connected.feed;
    const int reader = connected.reader;
    // The first chunk is due at once; the writer catches up ten more after 100 ms.
    EXPECT_EQ(readAvailable(reader, 1920), std::string(1920, '\0'));
    // The first chunk has been read by now, so the reader's position is fixed at 480 and the block
    // goes to frame 3,360, which is frame 2,880 of the bytes read next.
    feed.append({std::vector<float>(480, 0.5f), 48000, std::nullopt, {}});
    connected.clock.advance(100ms);
    const auto bytes = readAvailable(reader, 10 * 1920);
    // 19,200 bytes are 4,800 frames, enough to hold the silence, the block and the silence after
    // it.
    ASSERT_EQ(bytes.size(), 10U * 1920);
    // The block lands 2,880 frames after the reader's position when it arrived (480 frames read).
    const std::string silence(2880 * 4, '\0');
    // 16384 as a little-endian 16-bit value, once for each channel.
    const std::string quarter("\x00\x40\x00\x40", 4);
    EXPECT_EQ(bytes.substr(0, silence.size()), silence);
    EXPECT_EQ(bytes.substr(2880 * 4, 4), quarter);
    // The block covers frames 2,880 to 3,359; checking its last frame and the one after it pins
    // down the length.
    EXPECT_EQ(bytes.substr((2880 + 479) * 4, 4), quarter);
    EXPECT_EQ(bytes.substr((2880 + 480) * 4, 4), std::string(4, '\0'));
    feed.stop();
    EXPECT_EQ(feed.failure(), "");
    EXPECT_EQ(connected.failures, 0);
}

TEST(LiveAudioFeed, FailsWhenTheReaderFallsMoreThanOneSecondBehind)
{
    ConnectedFeed connected;
    // Never read: once the pipe's buffer is full the backlog grows 1,920 bytes a tick.
    connected.clock.advance(3s);
    // Three seconds are 576,000 bytes and the limit is 192,000, so what the pipe's own buffer
    // takes does not hide the backlog.
    ASSERT_TRUE(testing::until([&] { return connected.failures == 1; }, 3s));
    EXPECT_EQ(connected.feed.failure(),
        "The live microphone pipe is more than one second behind. Reconnecting the encoder.");
    // Capture never waits for the pipe.
    connected.feed.append({std::vector<float>(480, 0.5f), 48000, std::nullopt, {}});
}

TEST(LiveAudioFeed, ReportsAReaderThatGoesAway)
{
    ConnectedFeed connected;
    connected.closeReader();
    // The writer notices the missing reader only when it has something to write, so the clock has
    // to make new chunks due.
    connected.clock.advance(20ms);
    ASSERT_TRUE(testing::until([&] { return connected.failures == 1; }, 3s));
    EXPECT_EQ(connected.feed.failure(), "The live microphone pipe stopped. Restart Go Live to reconnect.");
    connected.feed.stop();
    // The stop after a failure does not count as a second one.
    EXPECT_EQ(connected.failures, 1);
}

class RecordingPipe final : public PublishPipe {
public:
    bool write(std::string_view bytes) override
    {
        written += bytes;
        return true;
    }
    bool isRunning() override { return running; }
    void terminate() override { running = false; }
    std::string written;
    bool running = true;
};

TEST(AudioEncoderPipe, StopsWritingOnceTheFeedHasFailed)
{
    auto encoder = std::make_shared<RecordingPipe>();
    auto feed = std::make_shared<LiveAudioFeed>(TestHome::path());
    AudioEncoderPipe pipe(encoder, feed);
    EXPECT_TRUE(pipe.isRunning());
    EXPECT_TRUE(pipe.write("frame"));
    // The feed was never started, yet it checks the capture times and can fail.
    feed->append({std::vector<float>(480, 0.1f), 48000, 10.0, {}});
    feed->append({std::vector<float>(480, 0.1f), 48000, 20.0, {}}); // the clock jumps
    // The combined pipe reports its end while the encoder itself still runs, so the failed feed
    // alone decides this.
    EXPECT_FALSE(pipe.isRunning());
    EXPECT_TRUE(encoder->isRunning());
    EXPECT_FALSE(pipe.write("frame"));
    EXPECT_EQ(encoder->written, "frame");
    // Ending the combined pipe ends both halves: the encoder stops and the feed's folder goes.
    pipe.terminate();
    EXPECT_FALSE(encoder->running);
    EXPECT_FALSE(std::filesystem::exists(feed->directory()));
}

TEST(LiveAudioSource, ReplacesItsFeedAndKeepsTheLastFailure)
{
    LiveAudioSource source;
    source.appendMicrophone({{0.5f}, 48000, std::nullopt, {}}); // no feed yet: nothing happens
    const auto first = source.replace();
    const auto second = source.replace();
    // The test still holds the first feed, so its folder is gone because replace stopped it and
    // not because it was destroyed.
    EXPECT_FALSE(std::filesystem::exists(first->directory()));
    EXPECT_TRUE(std::filesystem::exists(second->path()));
    source.appendMicrophone({std::vector<float>(480, 0.1f), 48000, 1.0, {}});
    // Eight seconds between two 10 ms blocks is a clock jump for the second feed.
    source.appendMicrophone({std::vector<float>(480, 0.1f), 48000, 9.0, {}});
    const std::string jumped = "The live microphone clock changed. Reconnecting the encoder.";
    EXPECT_EQ(source.failure(), jumped);
    source.stop();
    EXPECT_FALSE(std::filesystem::exists(second->directory()));
    // The sentence outlives the feed, so it can still be shown after the stop; the next replace
    // clears it.
    EXPECT_EQ(source.failure(), jumped);
    (void)source.replace();
    EXPECT_EQ(source.failure(), "");
    source.stop();
}

TEST(LiveAudioSource, ReportsAPipeThatCannotBeCreated)
{
    const auto blocker = TestHome::path() / "not-a-folder";
    // A plain file stands where a folder is needed, so creating anything beneath it fails.
    testing::writeText(blocker, "x");
    const char* saved = std::getenv("TMPDIR");
    // Copied before the variable changes, because setenv may invalidate the pointer that getenv
    // returned.
    const std::string previous = saved ? saved : "";
    ::setenv("TMPDIR", (blocker / "inside").c_str(), 1);
    LiveAudioSource source;
    EXPECT_THROW((void)source.replace(), std::filesystem::filesystem_error);
    // The environment belongs to the whole test process, so it is put back; a variable that was
    // unset is removed again rather than left empty.
    if (saved)
        ::setenv("TMPDIR", previous.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    // The caller gets the exception, and the source keeps a readable sentence as well.
    EXPECT_EQ(source.failure(), "The live microphone pipe could not be created.");
}

} // namespace
} // namespace ostrel
