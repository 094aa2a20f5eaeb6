#include "Platform/AudioCapture/PulseAudioCapture.hpp"
#include "Platform/AudioCapture/AudioCaptureClock.hpp"

#include "Support/ChildProcess.hpp"

#include "OwnPlayback.hpp"
#include "SinkRecording.hpp"
#include "SoundServer.hpp"
#include "TestHome.hpp"
#include "TestTone.hpp"
#include "ToneLevel.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace ostrel {
namespace {

using testing::TestHome;

// What a session delivered, for a test thread to wait on.
class Collector {
public:
    AudioCaptureHandlers handlers()
    {
        return {
            [this](AudioBlock&& block) {
                std::lock_guard lock(m_mutex);
                m_blocks.push_back(std::move(block));
                m_changed.notify_all();
            },
            [this](AudioCaptureFailure failure) {
                std::lock_guard lock(m_mutex);
                m_failures.push_back(failure);
                m_changed.notify_all();
            },
        };
    }

    // Waits (at most 5 s) until a block louder than `level` arrived.
    bool waitForLevel(float level)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return peakLocked() > level; });
    }

    bool waitForFailure()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return !m_failures.empty(); });
    }

    std::vector<AudioBlock> blocks() const
    {
        std::lock_guard lock(m_mutex);
        return m_blocks;
    }

    std::vector<AudioCaptureFailure> failures() const
    {
        std::lock_guard lock(m_mutex);
        return m_failures;
    }

    float peak() const
    {
        std::lock_guard lock(m_mutex);
        return peakLocked();
    }

    std::size_t frames() const
    {
        std::lock_guard lock(m_mutex);
        std::size_t count = 0;
        for (const AudioBlock& block : m_blocks)
            count += block.frameCount();
        return count;
    }

    // The last `count` samples of mono blocks, fewer when fewer came.
    std::vector<float> latest(std::size_t count) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<float> samples;
        for (auto block = m_blocks.rbegin(); block != m_blocks.rend() && samples.size() < count; ++block)
            samples.insert(samples.begin(), block->samples.begin(), block->samples.end());
        if (samples.size() > count)
            samples.erase(samples.begin(), samples.end() - static_cast<std::ptrdiff_t>(count));
        return samples;
    }

private:
    float peakLocked() const
    {
        float largest = 0;
        for (const AudioBlock& block : m_blocks) {
            for (float sample : block.samples)
                largest = std::max(largest, std::abs(sample));
        }
        return largest;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<AudioBlock> m_blocks;
    std::vector<AudioCaptureFailure> m_failures;
};

// A 440 Hz tone of amplitude 0.5, two seconds of stereo at 44.1 kHz.
fs::path toneFile()
{
    const fs::path path = TestHome::path() / "tone.wav";
    const ProcessResult made = testing::writeTone(path, /*sampleRate=*/44100, /*channels=*/2, /*seconds=*/2);
    EXPECT_EQ(made.exit, (ProcessExit {0, false})) << made.error;
    return path;
}

std::string pactl(const std::vector<std::string>& arguments)
{
    const ProcessResult result = runProcess({.program = "/usr/bin/pactl", .arguments = arguments}, 10s);
    EXPECT_EQ(result.exit, (ProcessExit {0, false})) << result.error;
    return result.output;
}

TEST(PulseAudioCapture, HearsAToneFromTheSystemSoundAndFromAMicrophoneSource)
{
    const testing::PrivateSink sink(testing::SinkUse::asTheDefault);
    ASSERT_TRUE(sink.usable()) << "the sound server loads a null sink";
    const fs::path tone = toneFile();
    const struct {
        const char* label;
        AudioCaptureSource source;
        AudioCaptureFormat format;
        int channels;
        int rate; // 0: the output's own
    } cases[] = {
        {"system sound in the output's own format", {AudioCaptureKind::systemSound, ""}, {}, 2, 0},
        {"the output's monitor as a microphone, mono at 48 kHz", {AudioCaptureKind::microphone, sink.monitor()},
            {48000, 1}, 1, 48000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Collector collector;
        PulseAudioCapture capture;
        AudioCaptureOpened opened = capture.open(c.source, c.format, collector.handlers());
        ASSERT_TRUE(opened.session) << audioCaptureFailureText(*opened.failure);
        EXPECT_EQ(opened.session->sourceName(), sink.monitor());
        EXPECT_FALSE(opened.session->description().empty());
        EXPECT_EQ(opened.session->channels(), c.channels);
        if (c.rate > 0) {
            EXPECT_EQ(opened.session->sampleRate(), c.rate);
        }
        EXPECT_GT(opened.session->sampleRate(), 0);

        const auto startedAt = std::chrono::steady_clock::now();
        opened.session->start();
        const auto player = testing::playSound(tone);
        ASSERT_TRUE(collector.waitForLevel(0.3F));
        // The block that first passes 0.3 may end within the tone's first quarter period, before
        // its peak: a tenth of a second more holds whole periods.
        const std::size_t heardWith = collector.frames();
        EXPECT_TRUE(testing::until([&] {
            return collector.frames() >= heardWith + static_cast<std::size_t>(opened.session->sampleRate() / 10);
        }, 5s));
        opened.session->stop();
        const std::size_t stoppedWith = collector.blocks().size();
        player->kill();

        EXPECT_NEAR(collector.peak(), 0.5, 0.1);
        const std::vector<AudioBlock> blocks = collector.blocks();
        ASSERT_FALSE(blocks.empty());
        for (std::size_t index = 0; index < blocks.size(); ++index) {
            EXPECT_EQ(blocks[index].channels, c.channels);
            EXPECT_EQ(blocks[index].sampleRate, opened.session->sampleRate());
            EXPECT_EQ(blocks[index].samples.size() % static_cast<std::size_t>(c.channels), 0U);
            EXPECT_GT(blocks[index].capturedAt, startedAt - 1s);
            // A first block read late leaves the stamps late until the clock has slewed them in,
            // never by more than its gap limit past what the block's arrival allows.
            EXPECT_LT(blocks[index].capturedAt, std::chrono::steady_clock::now() + AudioCaptureClock::gapLimit);
            if (index > 0) {
                EXPECT_GE(blocks[index].capturedAt, blocks[index - 1].capturedAt - 5ms);
            }
        }
        EXPECT_TRUE(testing::stillFalseAfter([&] { return collector.blocks().size() != stoppedWith; }, 100ms));
        EXPECT_EQ(collector.blocks().size(), stoppedWith) << "a block arrived after stop()";
        EXPECT_TRUE(collector.failures().empty());
    }
}

// A null sink of the tests' server, unloaded when it goes.
class AsideSink {
public:
    AsideSink()
    {
        const std::string output = pactl({"load-module", "module-null-sink", "sink_name=ostrel_aside"});
        std::from_chars(output.data(), output.data() + output.size(), m_module);
    }
    ~AsideSink()
    {
        if (m_module >= 0)
            (void)pactl({"unload-module", std::to_string(m_module)});
    }
    AsideSink(const AsideSink&) = delete;
    AsideSink& operator=(const AsideSink&) = delete;

    [[nodiscard]] bool isLoaded() const { return m_module >= 0; }

private:
    int m_module = -1;
};

// The playback stream (sink input) a process plays, as the server lists it; none yet: -1.
int sinkInputOf(pid_t process)
{
    std::istringstream listing(pactl({"list", "sink-inputs"}));
    const std::string owner = "application.process.id = \"" + std::to_string(process) + "\"";
    int input = -1;
    for (std::string line; std::getline(listing, line);) {
        if (line.starts_with("Sink Input #"))
            input = std::stoi(line.substr(12));
        else if (line.find(owner) != std::string::npos)
            return input;
    }
    return -1;
}

// The 440 Hz and 1 kHz levels of the last half second a collector holds.
struct HalfSecond {
    double own = 0;
    double other = 0;
    double loudest = 0;
};

HalfSecond lastHalfSecond(const Collector& collector)
{
    const std::vector<float> samples = collector.latest(24000);
    HalfSecond heard {testing::toneLevel(samples, 48000, 440), testing::steadyToneLevel(samples, 48000, 1000), 0};
    for (float sample : samples)
        heard.loudest = std::max(heard.loudest, double(std::abs(sample)));
    return heard;
}

// When, by the blocks' stamps, mono sound first passed `level`; none if never.
std::optional<std::chrono::steady_clock::time_point> firstPast(const Collector& collector, float level)
{
    for (const AudioBlock& block : collector.blocks()) {
        for (std::size_t index = 0; index < block.samples.size(); ++index) {
            if (std::abs(block.samples[index]) > level)
                return block.capturedAt + std::chrono::microseconds(index * 1'000'000 / 48000);
        }
    }
    return std::nullopt;
}

// Waits for half a second more of sound than the collector holds now.
bool halfASecondMore(const Collector& collector)
{
    const std::size_t now = collector.frames();
    return testing::until([&] { return collector.frames() >= now + 24000; }, 20s);
}

TEST(PulseAudioCapture, SystemSoundWithoutTheStudiosOwnPlaybackHoldsTheOtherClientsAsTheyComeAndGo)
{
    const fs::path otherTone = TestHome::path() / "1khz.wav";
    const ProcessResult made
        = testing::writeTone(otherTone, /*sampleRate=*/48000, /*channels=*/1, /*seconds=*/60, /*hertz=*/1000);
    ASSERT_EQ(made.exit, (ProcessExit {0, false})) << made.error;

    const testing::PrivateSink sink(testing::SinkUse::asTheDefault);
    ASSERT_TRUE(sink.usable()) << "the sound server loads a null sink";
    Collector everything;
    Collector others;
    PulseAudioCapture capture;
    AudioCaptureOpened whole = capture.open({AudioCaptureKind::systemSound, ""}, {48000, 1}, everything.handlers());
    AudioCaptureOpened withoutOurs = capture.open(
        {.kind = AudioCaptureKind::systemSound, .excludesCurrentProcessAudio = true}, {48000, 1}, others.handlers());
    ASSERT_TRUE(whole.session && withoutOurs.session);
    EXPECT_EQ(withoutOurs.session->sourceName(), sink.monitor());
    whole.session->start();
    withoutOurs.session->start();
    const testing::OwnPlayback own;
    ASSERT_TRUE(own.isPlaying());

    // Our tone reaches the output, as the whole monitor shows, and stays out of the other capture,
    // which goes on at the output's pace with silence.
    ASSERT_TRUE(testing::until([&] { return lastHalfSecond(everything).own > 0.4; }, 20s));
    ASSERT_TRUE(halfASecondMore(others));
    EXPECT_LT(lastHalfSecond(others).loudest, 0.01) << "the studio's own tone was captured";

    // Another client arrives mid-capture: its tone is there, ours still is not.
    const auto player = testing::playSound(otherTone);
    ASSERT_TRUE(testing::until([&] { return lastHalfSecond(others).other > 0.4; }, 20s));
    ASSERT_TRUE(halfASecondMore(others));
    const HalfSecond both = lastHalfSecond(others);
    EXPECT_GT(both.other, 0.4);
    EXPECT_LT(both.own, 0.01);
    EXPECT_LT(both.loudest, 0.6) << "only one tone of amplitude 0.5 belongs in it";
    // Its start sits where the whole monitor has it (there, on top of our tone, the two pass 0.75).
    const auto started = firstPast(others, 0.35F);
    const auto startedInWhole = firstPast(everything, 0.75F);
    ASSERT_TRUE(started && startedInWhole);
    EXPECT_NEAR(std::chrono::duration<double>(*started - *startedInWhole).count(), 0, 0.03);

    // It moves to another output and back: it leaves and comes again.
    const AsideSink aside;
    ASSERT_TRUE(aside.isLoaded());
    int input = -1;
    ASSERT_TRUE(testing::until([&] { return (input = sinkInputOf(player->pid())) >= 0; }, 20s));
    (void)pactl({"move-sink-input", std::to_string(input), "ostrel_aside"});
    EXPECT_TRUE(testing::until([&] { return lastHalfSecond(others).loudest < 0.01; }, 20s));
    (void)pactl({"move-sink-input", std::to_string(input), sink.name()});
    EXPECT_TRUE(testing::until([&] { return lastHalfSecond(others).other > 0.4; }, 20s));

    // It leaves for good: silence again, at the same pace.
    player->kill();
    EXPECT_TRUE(testing::until([&] { return lastHalfSecond(others).loudest < 0.01; }, 20s));
    const std::size_t silentFrom = others.frames();
    EXPECT_TRUE(testing::until([&] { return others.frames() >= silentFrom + 48000; }, 20s))
        << "no block came with no other client playing";
    withoutOurs.session->stop();
    whole.session->stop();

    const std::vector<AudioBlock> blocks = others.blocks();
    std::size_t counted = 0;
    for (std::size_t index = 0; index + 1 < blocks.size(); ++index)
        counted += blocks[index].frameCount();
    const double stamped = std::chrono::duration<double>(blocks.back().capturedAt - blocks.front().capturedAt).count();
    EXPECT_NEAR(stamped, double(counted) / 48000, 0.1) << "the blocks' times hold a gap or overlap";
    EXPECT_TRUE(others.failures().empty());
}

TEST(PulseAudioCapture, KeepsCaptureTimesSteadyOnTheSampleCountForAMinute)
{
    const fs::path tone = TestHome::path() / "minute.wav";
    const ProcessResult made = testing::writeTone(tone, /*sampleRate=*/48000, /*channels=*/1, /*seconds=*/75);
    ASSERT_EQ(made.exit, (ProcessExit {0, false})) << made.error;
    const testing::PrivateSink sink;
    ASSERT_TRUE(sink.usable()) << "the sound server loads a null sink";
    const auto player = testing::playSound(tone);

    Collector collector;
    PulseAudioCapture capture;
    AudioCaptureOpened opened = capture.open({AudioCaptureKind::microphone, sink.monitor()}, {48000, 1}, collector.handlers());
    ASSERT_TRUE(opened.session) << audioCaptureFailureText(*opened.failure);
    opened.session->start();
    const auto frames = [&] {
        std::size_t count = 0;
        for (const AudioBlock& block : collector.blocks())
            count += block.frameCount();
        return count;
    };
    ASSERT_TRUE(testing::until([&] { return frames() >= 60U * 48000U; }, 80s));
    opened.session->stop();
    player->kill();

    // Against the clock the sample count keeps from the first block: never a step back, never
    // more than 50 ms apart.
    const std::vector<AudioBlock> blocks = collector.blocks();
    const auto first = blocks.front().capturedAt;
    std::size_t counted = 0;
    double furthest = 0;
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        if (index > 0) {
            EXPECT_GE(blocks[index].capturedAt, blocks[index - 1].capturedAt) << "block " << index;
        }
        const double bySamples = double(counted) / 48000;
        const double stamped = std::chrono::duration<double>(blocks[index].capturedAt - first).count();
        furthest = std::max(furthest, std::abs(stamped - bySamples));
        counted += blocks[index].frameCount();
    }
    EXPECT_LE(furthest, 0.05);
    EXPECT_TRUE(collector.failures().empty());
}

TEST(PulseAudioCapture, AReceiverSlowerThanTheSoundForASecondLeavesTheCaptureTimesOnTheSampleCount)
{
    const testing::PrivateSink sink;
    ASSERT_TRUE(sink.usable()) << "the sound server loads a null sink";
    const auto player = testing::playSound(toneFile());
    // A receiver that takes 30 ms over each 20 ms block for a second of sound, then keeps up: it
    // falls half a second behind, and nothing was lost.
    std::mutex mutex;
    std::vector<AudioBlock> blocks;
    AudioCaptureHandlers handlers;
    handlers.onBlock = [&](AudioBlock&& block) {
        std::size_t count = 0;
        {
            std::lock_guard lock(mutex);
            blocks.push_back(std::move(block));
            count = blocks.size();
        }
        if (count > 10 && count <= 60)
            std::this_thread::sleep_for(30ms);
    };
    PulseAudioCapture capture;
    AudioCaptureOpened opened = capture.open({AudioCaptureKind::microphone, sink.monitor()}, {48000, 1}, handlers);
    ASSERT_TRUE(opened.session) << audioCaptureFailureText(*opened.failure);
    opened.session->start();
    const auto frames = [&] {
        std::lock_guard lock(mutex);
        std::size_t count = 0;
        for (const AudioBlock& block : blocks)
            count += block.frameCount();
        return count;
    };
    ASSERT_TRUE(testing::until([&] { return frames() >= 3U * 48000U; }, 20s));
    opened.session->stop();
    player->kill();

    std::lock_guard lock(mutex);
    const auto first = blocks.front().capturedAt;
    std::size_t counted = 0;
    double furthest = 0;
    for (const AudioBlock& block : blocks) {
        const double bySamples = double(counted) / 48000;
        furthest = std::max(furthest, std::abs(std::chrono::duration<double>(block.capturedAt - first).count() - bySamples));
        counted += block.frameCount();
    }
    EXPECT_LE(furthest, 0.05) << "a held-up receiver is no lost audio";
}

// How often the threads of this process named `name` went to sleep so far.
std::int64_t sleepsOf(const std::string& name)
{
    std::int64_t sleeps = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string named;
        std::getline(comm, named);
        if (named != name)
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                sleeps += std::stoll(line.substr(line.find(':') + 1));
    }
    return sleeps;
}

// The server hands the sound over in pieces of its own cycle (the null sink runs at the short
// latency of the services' keep-alive stream); the receiver gets the 20 ms blocks asked for, on the
// thread that read them: a receiver that keeps up wakes no second thread.
TEST(PulseAudioCapture, TakesTheMicrophoneInTheBlocksAskedForWithOneWakeEach)
{
    Collector collector;
    PulseAudioCapture capture;
    AudioCaptureOpened opened
        = capture.open({AudioCaptureKind::microphone, "ostrel_null.monitor"}, {48000, 1}, collector.handlers());
    ASSERT_TRUE(opened.session) << audioCaptureFailureText(*opened.failure);
    opened.session->start();
    ASSERT_TRUE(testing::until([&] { return !collector.blocks().empty(); }, 5s));
    const std::size_t before = collector.blocks().size();
    const std::int64_t readerSleptBefore = sleepsOf("threaded-ml");
    const std::int64_t deliverySleptBefore = sleepsOf("ostrel.audio");
    ASSERT_TRUE(testing::until([&] { return collector.blocks().size() >= before + 50; }, 10s));
    const std::int64_t readerSlept = sleepsOf("threaded-ml") - readerSleptBefore;
    const std::int64_t deliverySlept = sleepsOf("ostrel.audio") - deliverySleptBefore;
    const std::size_t after = collector.blocks().size();
    opened.session->stop();

    const std::vector<AudioBlock> blocks = collector.blocks();
    for (std::size_t index = 0; index < blocks.size(); ++index)
        ASSERT_EQ(blocks[index].frameCount(), 960u) << "block " << index << " of " << blocks.size();
    EXPECT_LE(deliverySlept, 1) << "the delivery thread woke for a receiver that keeps up";
    EXPECT_LE(readerSlept, 2 * static_cast<std::int64_t>(after - before) + 3) << "wakes for " << after - before << " blocks";
    EXPECT_TRUE(collector.failures().empty());
}

TEST(PulseAudioCapture, NamesWhatCannotBeOpened)
{
    const struct {
        const char* label;
        std::string server;
        AudioCaptureSource source;
        AudioCaptureFailure failure;
    } cases[] = {
        {"a source that is not connected", "", {AudioCaptureKind::microphone, "ostrel_no_such_source"},
            AudioCaptureFailure::sourceMissing},
        {"no server at the address", "unix:" + (TestHome::path() / "no-server").string(), {},
            AudioCaptureFailure::serverUnavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Collector collector;
        PulseAudioCapture capture(c.server);
        const AudioCaptureOpened opened = capture.open(c.source, {}, collector.handlers());
        EXPECT_FALSE(opened.session);
        EXPECT_EQ(opened.failure, c.failure);
    }
}

// A device that goes away while recording is told apart from the server that goes away with every
// device: only the server may bring the same source back.
TEST(PulseAudioCapture, ReportsASourceOrTheServerThatGoesAwayWhileRecording)
{
    const testing::SoundServer::Restore restore;
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server ? "the server" : "the source");
        const std::string output = pactl({"load-module", "module-null-sink", "sink_name=ostrel_vanishing"});
        int module = -1;
        std::from_chars(output.data(), output.data() + output.size(), module);
        ASSERT_GE(module, 0) << output;

        Collector collector;
        PulseAudioCapture capture;
        AudioCaptureOpened opened
            = capture.open({AudioCaptureKind::microphone, "ostrel_vanishing.monitor"}, {48000, 1}, collector.handlers());
        ASSERT_TRUE(opened.session);
        opened.session->start();
        if (server)
            ASSERT_TRUE(testing::SoundServer::stop());
        else
            pactl({"unload-module", std::to_string(module)});

        ASSERT_TRUE(collector.waitForFailure());
        EXPECT_EQ(collector.failures(),
            std::vector {server ? AudioCaptureFailure::serverLost : AudioCaptureFailure::sourceLost});
        opened.session->stop();
    }
    ASSERT_TRUE(testing::SoundServer::start());
}

} // namespace
} // namespace ostrel
