/*
 * Streams through real FFmpeg processes to an RTMP ingest and reads the result back from there.
 * Each test builds a plan from what the installed FFmpeg reports, starts a session on it, feeds
 * pictures and sound from a helper, and waits for the destinations to turn live before probing the
 * ingest. The feeder lives in an inner scope, so it has stopped by the time the session is
 * stopped. The ingest's port comes from the environment, and without it the tests skip. The last
 * test takes its sound from a PulseAudio monitor by way of the compositor instead of from the
 * feeder.
 */
#include "Live/SimulcastSession.hpp"

#include "Capture/CameraMicSink.hpp"
#include "Composite/Compositor.hpp"
#include "Platform/AudioCapture/PulseAudioCapture.hpp"

#include "ColourBars.hpp"
#include "FakePipes.hpp"
#include "LoopbackProxy.hpp"
#include "ProgramFeeder.hpp"
#include "TestIngest.hpp"
#include "ProbedMovie.hpp"
#include "Support/ChildProcess.hpp"
#include "SinkRecording.hpp"
#include "TestHome.hpp"
#include "TestTone.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ostrel {
namespace {

using ostrel::testing::ingestPort;
using ostrel::testing::ProgramFeeder;
using ostrel::testing::TestHome;
using namespace std::chrono_literals;

// Gives one line for each stream the ingest serves, such as "video" and "audio". The read timeout
// is in microseconds, so 5000000 is five seconds; the ten seconds on the process bound the whole
// call. An address that serves nothing yields text without those words, which the callers then
// report.
std::string probe(const std::string& url)
{
    ProcessOptions options;
    options.program = "/usr/bin/ffprobe";
    options.arguments = {"-v", "error", "-rw_timeout", "5000000", "-analyzeduration", "2500000", "-probesize", "200000", "-show_entries", "stream=codec_type", "-of", "csv=p=0", url};
    return runProcess(options, std::chrono::seconds(10)).output;
}

// Finds direct children of the test by reading /proc. Entries that are no process, or that vanish
// during the scan, give no parent line and leave the parent at 0, which matches nothing.
std::vector<pid_t> childrenNamed(const std::string& name)
{
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream status(entry.path() / "status");
        std::string line, command;
        pid_t parent = 0;
        while (std::getline(status, line)) {
            // "Name:" and its tab take six characters. The parent's number is cut after five, as
            // stoi skips the tab itself.
            if (line.starts_with("Name:"))
                command = line.substr(6);
            if (line.starts_with("PPid:"))
                parent = std::stoi(line.substr(5));
        }
        // The parent is checked before the folder name is turned into a number. That keeps names
        // such as "self" away from stoi, which would throw.
        if (parent == ::getpid() && command.find(name) != std::string::npos)
            found.push_back(std::stoi(entry.path().filename().string()));
    }
    return found;
}

TEST(SimulcastIntegration, TwoDestinationsStreamAndOneDroppingLeavesTheOtherLive)
{
    const auto port = ingestPort();
    if (!port)
        GTEST_SKIP() << "OSTREL_TEST_RTMP_PORT is not set; run through scripts/test";
    // Only the dropping destination goes through the proxy, so cutting it leaves the steady one's
    // road to the ingest untouched.
    fakes::LoopbackProxy proxy(*port);
    const std::string ffmpeg = "/usr/bin/ffmpeg";
    const std::string direct = "rtmp://127.0.0.1:" + std::to_string(*port) + "/live/";
    const std::string viaProxy = "rtmp://127.0.0.1:" + std::to_string(proxy.port()) + "/live/";
    // The process number keeps stream names apart when several runs share an ingest.
    const std::string suffix = std::to_string(::getpid());
    const DestinationTarget steady("steady", "Steady", StreamPlatform::custom, direct + "steady" + suffix,
        direct + "steady" + suffix, DestinationTarget::Kind::rtmp);
    const DestinationTarget dropping("dropping", "Dropping", StreamPlatform::custom, viaProxy + "dropping" + suffix,
        viaProxy + "dropping" + suffix, DestinationTarget::Kind::rtmp);
    // The audio input is a token and not a path, since no pipe exists yet when the plan is made.
    const auto plan = Publisher::planSimulcast({steady, dropping}, 320, 240, 30, false, ffmpeg,
        Publisher::commandText(ffmpeg, {"-hide_banner", "-protocols"}), Publisher::commandText(ffmpeg, {"-hide_banner", "-version"}),
        Publisher::commandText(ffmpeg, {"-hide_banner", "-encoders"}), std::string(LiveAudioFeed::inputToken),
        Publisher::commandText(ffmpeg, {"-hide_banner", "-muxers"}));
    ASSERT_EQ(plan.targets.size(), 2U) << plan.refusal;

    // Guards the list between the session, which calls the sleep function, and the test, which
    // reads it. Both are declared before the session because the function holds references to
    // them.
    std::mutex delaysMutex;
    std::vector<double> delays;
    SimulcastSession::Options options;
    options.width = 320;
    options.height = 240;
    // Two retries are allowed, which the delays and the "after 2 retries" text below depend on.
    options.settings = LiveWatchdogSettings(2);
    options.healthFile = std::make_shared<LiveHealthFile>(TestHome::path());
    // Notes the wait that was asked for but sleeps a tenth of a second, so the two retries cost
    // 0.2 seconds of waiting and not three.
    options.sleep = [&](double seconds) {
        {
            std::lock_guard lock(delaysMutex);
            delays.push_back(seconds);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    auto session = std::make_shared<SimulcastSession>(plan, options);
    session->start();
    {
        ProgramFeeder feeder(*session, 320, 240);
        const auto bothLive = [&] {
            const auto health = session->health();
            return health.at("steady").state == DestinationHealth::State::live
                && health.at("dropping").state == DestinationHealth::State::live;
        };
        ASSERT_TRUE(testing::until(bothLive, std::chrono::seconds(5))) << session->label() << " " << session->message();
        EXPECT_EQ(session->label(), "LIVE \u00B7 2 of 2");
        for (const auto& name : {"steady", "dropping"}) {
            SCOPED_TRACE(name);
            // Read straight from the ingest and not through the proxy, so it shows what arrived
            // there.
            const auto streams = probe(direct + name + suffix);
            EXPECT_NE(streams.find("video"), std::string::npos) << streams;
            EXPECT_NE(streams.find("audio"), std::string::npos) << streams;
        }

        proxy.cut();
        // Each retry rejoins at the next key frame, one every two seconds.
        ASSERT_TRUE(testing::until([&] { return session->health().at("dropping").state == DestinationHealth::State::down; }, std::chrono::seconds(15)));
        EXPECT_EQ(session->health().at("dropping").reason, "Destination stopped after 2 retries.");
        {
            std::lock_guard lock(delaysMutex);
            // The first retry waits one second and the second two. A third entry would mean the
            // limit was passed.
            EXPECT_EQ(delays, (std::vector<double>{1, 2}));
        }
        // The other destination must not have noticed: still live, counted in the label, and still
        // serving video.
        EXPECT_EQ(session->health().at("steady"), DestinationHealth::live());
        EXPECT_EQ(session->label(), "LIVE \u00B7 1 of 2");
        EXPECT_NE(probe(direct + "steady" + suffix).find("video"), std::string::npos);

        const auto healthFile = TestHome::path() / ".ostrel" / "live-health.json";
        // The file is written apart from the state in memory, so the test waits for its text
        // before parsing it.
        ASSERT_TRUE(testing::until([&] {
            const auto text = ostrel::testing::readText(healthFile);
            return text.find("Dropping") != std::string::npos && text.find("Down") != std::string::npos;
        }, std::chrono::seconds(5)));
        const auto written = LiveHealthSnapshot::fromJSON(nlohmann::json::parse(ostrel::testing::readText(healthFile)));
        ASSERT_EQ(written.destinations.size(), 2U);
        // Destinations keep the plan's order: steady first, dropping second.
        EXPECT_TRUE(written.destinations[0].state.starts_with("Live"));
        EXPECT_EQ(written.destinations[1].state, "Down \u00B7 Destination stopped after 2 retries.");
        EXPECT_EQ(written.destinations[1].retries, 2);
        // The file hides the whole path, as the stream name in it is the key.
        EXPECT_EQ(written.destinations[1].url, "rtmp://127.0.0.1:" + std::to_string(proxy.port()) + "/***");
        EXPECT_EQ(written.alerts().front().id, "down:dropping");
        // The monitor is polled by hand here, and one poll is enough to raise the alert.
        LiveWatchdogMonitor watchdog;
        EXPECT_TRUE(watchdog.poll(*session, false, ProgramWatch::uptime(), nullptr));
        ASSERT_FALSE(watchdog.state().alerts().empty());
        EXPECT_TRUE(watchdog.state().alerts().front().message.starts_with("Dropping is down. "));
        // Readable and writable by the owner alone.
        EXPECT_EQ(std::filesystem::status(healthFile).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    session->stop();
    // Stopping removes the file, so a reader cannot take an ended session for a live one.
    EXPECT_FALSE(std::filesystem::exists(TestHome::path() / ".ostrel" / "live-health.json"));
    EXPECT_FALSE(session->isRunning());
    // The children may need a moment to end, so this waits up to five seconds for the last FFmpeg
    // to go.
    EXPECT_TRUE(testing::until([] { return childrenNamed("ffmpeg").empty(); }, std::chrono::seconds(5)));
}

// The program picture reaches the ingest converted with the matrix it is tagged with.
TEST(SimulcastIntegration, TheStreamCarriesTheColoursOfTheProgramTaggedAsBT709)
{
    const auto port = ingestPort();
    if (!port)
        GTEST_SKIP() << "OSTREL_TEST_RTMP_PORT is not set; run through scripts/test";
    constexpr int width = 1280;
    constexpr int height = 720;
    const std::string ffmpeg = "/usr/bin/ffmpeg";
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(*port) + "/live/colours" + std::to_string(::getpid());
    const DestinationTarget only("only", "Only", StreamPlatform::custom, url, url, DestinationTarget::Kind::rtmp);
    const auto plan = Publisher::planSimulcast({only}, width, height, 30, false, ffmpeg,
        Publisher::commandText(ffmpeg, {"-hide_banner", "-protocols"}), Publisher::commandText(ffmpeg, {"-hide_banner", "-version"}),
        Publisher::commandText(ffmpeg, {"-hide_banner", "-encoders"}), std::string(LiveAudioFeed::inputToken),
        Publisher::commandText(ffmpeg, {"-hide_banner", "-muxers"}));
    ASSERT_EQ(plan.targets.size(), 1U) << plan.refusal;
    SimulcastSession::Options options;
    options.width = width;
    options.height = height;
    options.settings = LiveWatchdogSettings(2);
    options.healthFile = std::make_shared<LiveHealthFile>(TestHome::path());
    auto session = std::make_shared<SimulcastSession>(plan, options);
    session->start();
    {
        const std::string bars = testing::colourBarsBGRA(width, height);
        // Declared after the bars it reads, so on leaving the scope, also through a failed
        // assertion, the thread is stopped and joined before they are freed.
        std::jthread feeder([&session, &bars](std::stop_token stop) {
            // 1600 samples at 48000 a second last a thirtieth of a second, about the 33
            // milliseconds between pictures, so sound and picture advance together.
            std::vector<float> silence(1600);
            while (!stop.stop_requested()) {
                session->appendMicrophone({silence, 48000, std::nullopt, {}});
                (void)session->append(bars, width, height);
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
            }
        });
        ASSERT_TRUE(testing::until([&] { return session->health().at("only").state == DestinationHealth::State::live; }, 10s))
            << session->message();
        ProcessOptions tags;
        tags.program = "/usr/bin/ffprobe";
        // Looks at the first video stream only and prints bare key=value lines.
        tags.arguments = {"-v", "error", "-rw_timeout", "5000000", "-select_streams", "v:0", "-show_entries",
            "stream=color_space,color_primaries,color_transfer,color_range", "-of", "default=noprint_wrappers=1", url};
        const auto probed = runProcess(tags, std::chrono::seconds(15)).output;
        // The whole output is compared, so a missing tag fails as well as a wrong one.
        EXPECT_EQ(probed, "color_range=tv\ncolor_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709\n");
        // The tags only say how the colours should be read. This looks at the picture too, as
        // right tags on wrongly converted pixels would pass the check above.
        testing::expectBT709ColourBars(url, width, height);
    }
    session->stop();
}

TEST(SimulcastIntegration, DestinationSwitchedOnMidStreamJoinsAtAKeyFrameWithVideoAndAudio)
{
    const auto port = ingestPort();
    if (!port)
        GTEST_SKIP() << "OSTREL_TEST_RTMP_PORT is not set; run through scripts/test";
    const std::string ffmpeg = "/usr/bin/ffmpeg";
    const std::string base = "rtmp://127.0.0.1:" + std::to_string(*port) + "/live/";
    const std::string suffix = std::to_string(::getpid());
    const DestinationTarget first("first", "First", StreamPlatform::custom, base + "first" + suffix, base + "first" + suffix,
        DestinationTarget::Kind::rtmp);
    const DestinationTarget late("late", "Late", StreamPlatform::custom, base + "late" + suffix, base + "late" + suffix,
        DestinationTarget::Kind::rtmp);
    // The muxer list is left empty because RTMP destinations do not need the WHIP muxer.
    const auto plan = Publisher::planSimulcast({first, late}, 320, 240, 30, false, ffmpeg,
        Publisher::commandText(ffmpeg, {"-hide_banner", "-protocols"}), Publisher::commandText(ffmpeg, {"-hide_banner", "-version"}),
        Publisher::commandText(ffmpeg, {"-hide_banner", "-encoders"}), std::string(LiveAudioFeed::inputToken), "");
    SimulcastSession::Options options;
    options.width = 320;
    options.height = 240;
    // Both destinations are in the plan, but only this one starts with the session.
    options.enabledIDs = std::set<std::string>{"first"};
    auto session = std::make_shared<SimulcastSession>(plan, options);
    session->start();
    {
        ProgramFeeder feeder(*session, 320, 240);
        ASSERT_TRUE(testing::until([&] { return session->health().at("first") == DestinationHealth::live(); }, std::chrono::seconds(10)));
        // A destination that is switched off is idle and not down, so it raises no failure.
        EXPECT_EQ(session->health().at("late"), DestinationHealth::idle());
        // The late destination joins a program that has run for a while (some 20 frames on).
        const std::int64_t before = session->frames();
        ASSERT_TRUE(testing::until([&] { return session->frames() >= before + 20; }, std::chrono::seconds(10)));
        // An empty answer means the change was accepted; a refusal is a sentence, as for the
        // unknown name below.
        EXPECT_EQ(session->setEnabled("late", true), "");
        // Key frames come every two seconds, so ten seconds leave room for several chances to
        // join.
        ASSERT_TRUE(testing::until([&] { return session->health().at("late") == DestinationHealth::live(); }, std::chrono::seconds(10)));
        // Both streams must be there: a late joiner also needs the stream headers sent before it
        // came.
        const auto streams = probe(base + "late" + suffix);
        EXPECT_NE(streams.find("video"), std::string::npos) << streams;
        EXPECT_NE(streams.find("audio"), std::string::npos) << streams;
        EXPECT_EQ(session->setEnabled("missing", true), "Save this destination before starting the session.");
    }
    session->stop();
}


// The studio's microphone road on real PulseAudio: this process's null sink's monitor captured by
// PulseAudioCapture, each block handed to the compositor as the camera and microphone feed does,
// and the compositor's filtered buffers on to the live session of the moment.
class MonitorMicrophone {
public:
    // Keeps a reference, so the compositor must outlive this object.
    explicit MonitorMicrophone(Compositor& compositor) : m_compositor(compositor) {}

    void open()
    {
        // Ends the earlier capture before a new one opens, so two never feed the compositor at
        // once.
        m_session.reset();
        AudioCaptureOpened opened = m_capture.open({AudioCaptureKind::microphone, testing::ownSink() + ".monitor"}, {48000, 1},
            {[this](AudioBlock&& block) {
                 // The samples are scanned for sound first, because they are moved into the
                 // compositor right after.
                 auto samples = CameraMicSink::samples(block);
                 // A level of 0.1 lies above silence, so blocks from before the tone starts do not
                 // count as heard.
                 if (std::any_of(samples.begin(), samples.end(), [](float x) { return std::abs(x) > 0.1f; }))
                     m_heard = true;
                 m_compositor.ingestMicrophone(std::move(samples), block.sampleRate,
                     CameraMicSink::seconds(block.capturedAt), std::nullopt, "Monitor of Null Output");
                 m_frames += block.frameCount();
             },
                {}});
        // The failure is read only when there is no session. The assertion leaves this method
        // alone and not the test that called it.
        ASSERT_TRUE(opened.session) << audioCaptureFailureText(*opened.failure);
        m_session = std::move(opened.session);
        m_session->start();
    }

    // Mono frames at 48000 a second. The count runs on across reopening, so it is the total
    // captured so far.
    [[nodiscard]] double seconds() const { return double(m_frames.load()) / 48000; }
    // The tone has reached the monitor: the player of the tone is under way.
    [[nodiscard]] bool heard() const { return m_heard; }

private:
    Compositor& m_compositor;
    PulseAudioCapture m_capture;
    // Declared after the capture that opened it, so it is destroyed first.
    std::unique_ptr<AudioCaptureSession> m_session;
    // Atomic because the capture's callback writes it while the test polls it.
    std::atomic<std::size_t> m_frames = 0;
    std::atomic<bool> m_heard = false;
};

TEST(SimulcastIntegration, EverySessionCarriesTheRealMicrophonesToneToTheIngest)
{
    const auto port = ingestPort();
    if (!port)
        GTEST_SKIP() << "OSTREL_TEST_RTMP_PORT is not set; run through scripts/test";
    const std::filesystem::path tone = TestHome::path() / "tone.wav";
    // The tone has to outlast all ten sessions, since it is played once from a single player.
    const ProcessResult made = testing::writeTone(tone, /*sampleRate=*/48000, /*channels=*/1, /*seconds=*/150);
    ASSERT_EQ(made.exit, (ProcessExit {0, false})) << made.error;
    // Set up before the player, so that the tone goes to the null sink whose monitor is recorded.
    const testing::PrivateSink sink;
    ASSERT_TRUE(sink.usable()) << "the sound server loads a null sink";
    const auto player = testing::playSound(tone);

    const std::string ffmpeg = "/usr/bin/ffmpeg";
    const std::string base = "rtmp://127.0.0.1:" + std::to_string(*port) + "/live/";
    std::vector<DestinationTarget> targets;
    std::vector<std::string> ingests;
    for (const std::string name : {"one", "two", "three"}) {
        ingests.push_back(base + "tone-" + name + std::to_string(::getpid()));
        targets.emplace_back(name, name, StreamPlatform::custom, ingests.back(), ingests.back(), DestinationTarget::Kind::rtmp);
    }
    const auto plan = Publisher::planSimulcast(targets, 320, 240, 30, false, ffmpeg,
        Publisher::commandText(ffmpeg, {"-hide_banner", "-protocols"}), Publisher::commandText(ffmpeg, {"-hide_banner", "-version"}),
        Publisher::commandText(ffmpeg, {"-hide_banner", "-encoders"}), std::string(LiveAudioFeed::inputToken),
        Publisher::commandText(ffmpeg, {"-hide_banner", "-muxers"}));
    ASSERT_EQ(plan.targets.size(), 3U) << plan.refusal;

    // The usual studio case first: the microphone has been running for five seconds when the
    // presenter goes live. Every other session opens it again as it goes live.
    Compositor compositor;
    MonitorMicrophone microphone(compositor);
    microphone.open();
    // Waits for both: five seconds of capture could still be silence if the player were slow to
    // start.
    ASSERT_TRUE(testing::until([&] { return microphone.seconds() >= 5 && microphone.heard(); }, 15s));
    for (int index = 0; index < 10; ++index) {
        SCOPED_TRACE("session " + std::to_string(index + 1));
        // Odd indexes are sessions 2, 4, 6, 8 and 10. The others go on with a capture that is
        // already running.
        if (index % 2 == 1)
            microphone.open();
        SimulcastSession::Options options;
        options.width = 320;
        options.height = 240;
        auto session = std::make_shared<SimulcastSession>(plan, options);
        // The compositor starts the session itself, so there is no start call here as in the other
        // tests.
        ASSERT_EQ(compositor.startPublishing(session), "") << "the compositor starts the session";
        {
            // The feeder sends no tone of its own; otherwise it could hide a microphone that never
            // reaches the stream.
            ProgramFeeder feeder(*session, 320, 240, /*withTone=*/false);
            const auto allLive = [&] {
                const auto health = session->health();
                return std::all_of(health.begin(), health.end(),
                    [](const auto& entry) { return entry.second.state == DestinationHealth::State::live; });
            };
            ASSERT_TRUE(testing::until(allLive, 15s)) << session->label() << " " << session->message();
            // Takes the three destinations in turn. Indexes 0, 3, 6 and 9 listen to "one", so over
            // ten sessions each is heard at least three times.
            const std::string& heard = ingests[std::size_t(index) % ingests.size()];
            const auto volume = testing::meanVolume(heard, 2);
            ASSERT_TRUE(volume) << heard << " gave no audio";
            // Kept in the test report for passing sessions too, so a slow loss of level can be
            // seen.
            RecordProperty("mean_volume_session_" + std::to_string(index + 1), std::to_string(*volume));
            // The level is in decibels, where silence lies far below -30 and a louder sound is
            // nearer to zero.
            EXPECT_GT(*volume, -30.0) << heard << " " << session->failure();
        }
        // Ends this session through the compositor that started it, so the next round can publish
        // a new one.
        compositor.stopPublishing();
    }
    // The tone may have time left to run, so the player is ended and not waited for.
    player->kill();
}

} // namespace
} // namespace ostrel
