/*
 * Checks the microphone monitor alone, then the player that drives it, with fake audio players and
 * a main executor drained by hand. A test starts listening with hear, collects samples, opens the
 * gate that stands in for the five seconds, and drains the executor to run the step the waiting
 * thread posted. Opening the gate before collecting would race the samples against the end of
 * listening. Most endings are also checked for test files left in the home folder.
 */
#include "Audio/MicMonitorPlayer.hpp"

#include "Audio/MicrophoneMonitor.hpp"
#include "ErrorMatchers.hpp"
#include "Live/Publisher.hpp"
#include "Platform/AudioPlayback/FakeAudioPlayers.hpp"
#include "Platform/Media/MonoSampleReader.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::TestHome;
using testing::ThrowsError;

// Shared by two tests, since the error finish throws must reach the player's message word for
// word.
const std::string nothingArrived = "No microphone audio arrived. Choose a microphone and try again.";

// Matches on the name prefix, so the emptiness checks below mean something only while the monitor
// names its files this way; WritesWhatItCollectedToACAFFile pins that prefix.
std::vector<std::filesystem::path> testFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("ostrel-hear-mic-"))
            files.push_back(entry.path());
    return files;
}

TEST(MicrophoneMonitor, CollectsFiveSecondsAt48kOnlyWhileRecording)
{
    MicrophoneMonitor monitor(TestHome::path());
    monitor.collect(std::vector<float>(480, 0.1f), 48000);
    EXPECT_EQ(monitor.collected(), 0U);
    monitor.begin();
    // 441 samples at 44.1 kHz last 10 ms, which is 480 samples at 48 kHz: the count is taken after
    // resampling.
    monitor.collect(std::vector<float>(441, 0.1f), 44100);
    EXPECT_EQ(monitor.collected(), 480U);
    // With the 480 already held, this offers 288480 samples, so the last block or blocks must be
    // cut for the count to stop exactly at the limit.
    for (int second = 0; second < 6; ++second)
        monitor.collect(std::vector<float>(48000, 0.1f), 48000);
    EXPECT_EQ(monitor.collected(), MicrophoneMonitor::sampleLimit);
    monitor.cancel();
    EXPECT_EQ(monitor.collected(), 0U);
    EXPECT_FALSE(monitor.isRecording());
}

TEST(MicrophoneMonitor, WritesWhatItCollectedToACAFFile)
{
    MicrophoneMonitor monitor(TestHome::path());
    monitor.begin();
    // A ramp gives each position its own value, so a shifted, repeated or missing sample shows up.
    std::vector<float> ramp(4800);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 4800.0f - 0.5f;
    monitor.collect(ramp, 48000);
    const auto file = monitor.finish();
    EXPECT_EQ(file.parent_path(), TestHome::path());
    EXPECT_TRUE(file.filename().string().starts_with("ostrel-hear-mic-"));
    EXPECT_EQ(file.extension(), ".caf");
    EXPECT_FALSE(monitor.isRecording());
    const auto read = MonoSampleReader::read(file, 48000);
    ASSERT_EQ(read.size(), ramp.size());
    // The tolerance is far below one 16-bit step (about 0.00003), so storing the samples as 16-bit
    // integers would fail here.
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ASSERT_NEAR(read[i], ramp[i], 1e-6) << i;
}

TEST(MicrophoneMonitor, RefusesToFinishWithNothingCollected)
{
    MicrophoneMonitor monitor(TestHome::path());
    monitor.begin();
    EXPECT_THAT([&] { (void)monitor.finish(); }, ThrowsError<PublishError>(nothingArrived));
    EXPECT_TRUE(testFiles(TestHome::path()).empty());
}

// A wait the test opens by hand; a stop opens it too.
class Gate {
public:
    // The returned function keeps a pointer to this gate, so the gate must outlive every wait that
    // uses it.
    MicMonitorPlayer::Wait wait()
    {
        return [this](double seconds, std::stop_token stop) {
            std::unique_lock held(m_lock);
            m_asked = seconds;
            // Returns at once if the gate is already open, so it does not matter whether open
            // comes before or after the thread gets here. The gate never closes again.
            m_wake.wait(held, stop, [this] { return m_open; });
            // False tells the caller that listening was stopped, even if the gate was opened as
            // well.
            return !stop.stop_requested();
        };
    }
    void open()
    {
        std::lock_guard held(m_lock);
        m_open = true;
        m_wake.notify_all();
    }
    double asked()
    {
        std::lock_guard held(m_lock);
        return m_asked;
    }

private:
    std::mutex m_lock;
    std::condition_variable_any m_wake;
    bool m_open = false;
    double m_asked = 0;
};

// Drains the main executor once the waiting thread has posted its step.
void drainWhenPosted(FakeMainExecutor& main)
{
    (void)testing::until([&] { return main.pending() > 0; }, 3s);
    // Runs even when nothing was posted within 3 s; the caller's expectations then report the
    // failure.
    main.drain();
}

// Member order matters: the player is made from the executor, the fake players and the gate, so
// they are declared first and destroyed after it.
struct Rig {
    FakeMainExecutor main;
    FakeAudioPlayers players;
    Gate gate;
    std::shared_ptr<MicMonitorPlayer> player = MicMonitorPlayer::make(main, players, gate.wait());
    std::shared_ptr<MicrophoneMonitor> monitor = std::make_shared<MicrophoneMonitor>(TestHome::path());
};

TEST(MicMonitorPlayer, ListensFiveSecondsPlaysAndCleansUp)
{
    Rig rig;
    int changes = 0;
    rig.player->setObserver([&] { ++changes; });
    rig.player->hear(rig.monitor);
    EXPECT_TRUE(rig.player->busy());
    EXPECT_EQ(rig.player->message(), "Listening for 5 seconds\u2026");
    EXPECT_TRUE(rig.monitor->isRecording());
    // 4800 samples are a tenth of a second: the test ends on the gate, not on a full buffer.
    rig.monitor->collect(std::vector<float>(4800, 0.2f), 48000);

    // A second hear while listening changes nothing.
    auto other = std::make_shared<MicrophoneMonitor>(TestHome::path());
    rig.player->hear(other);
    EXPECT_FALSE(other->isRecording());

    rig.gate.open();
    drainWhenPosted(rig.main);
    EXPECT_EQ(rig.gate.asked(), 5);
    EXPECT_EQ(rig.player->message(), "Playing the microphone test.");
    EXPECT_TRUE(rig.player->busy());
    ASSERT_EQ(rig.players.opened().size(), 1U);
    // Kept now so that the same path can be checked for deletion once playback ends.
    const auto file = rig.players.opened()[0];
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(rig.players.playing(), 1);

    rig.players.finishLatest(true);
    // The end of playback takes effect through the main executor, so the state is checked only
    // after this drain.
    rig.main.drain();
    EXPECT_FALSE(rig.player->busy());
    EXPECT_EQ(rig.player->message(), "");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(rig.players.playing(), 0);
    // One change each for listening, playing and finishing; the ignored second hear must not add a
    // fourth.
    EXPECT_EQ(changes, 3);
}

TEST(MicMonitorPlayer, StopWhileListeningWritesNothing)
{
    Rig rig;
    rig.player->hear(rig.monitor);
    rig.monitor->collect(std::vector<float>(4800, 0.2f), 48000);
    // The gate stays shut in this test, so only the stop token can wake the waiting thread.
    rig.player->stop();
    EXPECT_FALSE(rig.player->busy());
    EXPECT_EQ(rig.player->message(), "");
    EXPECT_FALSE(rig.monitor->isRecording());
    // Runs whatever was posted up to now, to show that it neither opens a player nor writes a
    // file.
    rig.main.drain();
    EXPECT_TRUE(rig.players.opened().empty());
    EXPECT_TRUE(testFiles(TestHome::path()).empty());
}

TEST(MicMonitorPlayer, EndsWithTheSentenceOfWhatWentWrong)
{
    struct Case {
        const char* label;
        bool collect;
        bool refuseOpen;
        bool refusePlay;
        std::string message;
    };
    // The two refusals end in different sentences: refusing to play gives "could not play", while
    // failing to open gives "could not be played", as a decoding error does.
    const Case cases[] = {
        {"no microphone audio", false, false, false, nothingArrived},
        {"the player refuses to play", true, false, true, "The microphone test could not play."},
        {"the file cannot be opened", true, true, false, "The microphone test could not be played."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Rig rig;
        // Set before the gate opens, because the fake players are used in the step that follows
        // the wait.
        rig.players.refuseOpen = c.refuseOpen;
        rig.players.refusePlay = c.refusePlay;
        rig.player->hear(rig.monitor);
        if (c.collect)
            rig.monitor->collect(std::vector<float>(480, 0.2f), 48000);
        rig.gate.open();
        drainWhenPosted(rig.main);
        EXPECT_FALSE(rig.player->busy());
        EXPECT_EQ(rig.player->message(), c.message);
        EXPECT_TRUE(testFiles(TestHome::path()).empty());
    }
}

TEST(MicMonitorPlayer, ADecodingErrorEndsTheTestWithItsSentence)
{
    Rig rig;
    rig.player->hear(rig.monitor);
    rig.monitor->collect(std::vector<float>(480, 0.2f), 48000);
    rig.gate.open();
    drainWhenPosted(rig.main);
    // Playback has already started here, unlike in the refusals above, so the error arrives as an
    // event and needs its own drain.
    rig.players.failLatestDecoding();
    rig.main.drain();
    EXPECT_FALSE(rig.player->busy());
    EXPECT_EQ(rig.player->message(), "The microphone test could not be played.");
    EXPECT_TRUE(testFiles(TestHome::path()).empty());
    // Late events of a finished test change nothing.
    rig.players.finishLatest(true);
    rig.main.drain();
    EXPECT_EQ(rig.player->message(), "The microphone test could not be played.");
}

} // namespace
} // namespace ostrel
