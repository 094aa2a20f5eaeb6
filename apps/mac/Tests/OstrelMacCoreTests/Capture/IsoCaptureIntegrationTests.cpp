#include "Capture/IsoCapture.hpp"

#include "Capture/CaptureFeedServices.hpp"
#include "Platform/AudioCapture/AudioCapture.hpp"
#include "Platform/CameraCapture/CameraCapture.hpp"
#include "Platform/CameraCapture/FakeCameraCapture.hpp"
#include "Platform/CaptureDevices/FakeCaptureDevices.hpp"
#include "Platform/CaptureDevices/LinuxCaptureDevices.hpp"
#include "Platform/Displays/MainDisplay.hpp"
#include "Platform/Media/MonoSampleReader.hpp"
#include "Platform/Media/MovieSalvage.hpp"
#include "Platform/Permissions/Permissions.hpp"
#include "Platform/ScreenCapture/ScreenCapture.hpp"
#include "Platform/ShareableContent/ShareableContent.hpp"
#include "OwnPlayback.hpp"
#include "ProbedMovie.hpp"
#include "ReferenceEar.hpp"
#include "RunQueueWatch.hpp"
#include "Shortfalls.hpp"
#include "SinkRecording.hpp"
#include "SoundPulse.hpp"
#include "SourceNote.hpp"
#include "TestTone.hpp"
#include "ToneLevel.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FileManager.hpp"
#include "Takes/IsoPlan.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"
#include "XPainter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Kind = ProjectSourceKind;
using Feed = ResolvedSource::Feed;
namespace fs = std::filesystem;

constexpr const char* toneSink = "ostrel_tone";
constexpr int sessionSeconds = 5;

// Three 720p encoders at once on a machine that starves this process drop frames, end files short
// and put a flash away from its beep; on two processors alone two HEVC encodes cannot keep up at
// all, and the studio says so of the file that fell behind. That is what it should do only when,
// over the session, this process's threads spent more than half of the time they wanted a
// processor waiting for one (an idle 15-processor machine keeps it under a tenth; two processors
// and three HEVC encoders took it to 71 %), or when the hypervisor withheld more than 45 % of the
// processor time the machine wanted: on an overcommitted host (10 to 67 % withheld while a test
// recorded) the studio's threads lose their processors for tens of milliseconds at a time, which
// nothing in the process can see or make up for.
constexpr testing::StarvedMachine starvedMachine {.waitShare = 0.50, .stolen = 0.45};

std::string pactl(std::vector<std::string> arguments)
{
    const auto result = runProcess({.program = "/usr/bin/pactl", .arguments = std::move(arguments)}, std::chrono::seconds(10));
    auto output = result.output;
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

// The machine a person records on, as the tests' Xvfb and PulseAudio give it: a dark screen with
// one application window, a sound output of the test's own (the system sound is its monitor), a
// second one whose monitor serves as the microphone (a 440 Hz tone plays into it), and the real
// capture, device and writer backends.
struct Studio {
    testing::PrivateSink output {testing::SinkUse::asTheDefault};
    std::unique_ptr<AudioCapture> audio = AudioCapture::makeStandard();
    std::unique_ptr<CameraCapture> noCameras = CameraCapture::makeStandard();
    std::unique_ptr<Permissions> permissions = Permissions::makeStandard();
    LinuxCaptureDevices devices{{"", ""}};
    FakeMainExecutor main;
    testing::XPainter painter;
    std::uint32_t windowID = 0;
    std::string toneModule;

    Studio()
    {
        painter.window({.x = 0, .y = 0, .width = 1920, .height = 1080, .colour = 0x101010});
        windowID = painter.window({.x = 200, .y = 150, .width = 640, .height = 360, .colour = 0x3366CC, .processID = 4242,
            .appClass = "Notes", .title = "Notes"});
        toneModule = pactl({"load-module", "module-null-sink", std::string("sink_name=") + toneSink});
    }
    ~Studio()
    {
        if (!toneModule.empty())
            pactl({"unload-module", toneModule});
    }

    ExtraFeedServices feeds(CameraCapture& cameras, CaptureDevices& deviceList)
    {
        return {ScreenCapture::standard(), ShareableContent::standard(), MainDisplay::standard(), cameras, *audio, deviceList,
            *permissions, main, BackgroundTasks::detached()};
    }
    std::uint32_t displayID() const { return ShareableContent::standard().screens().at(0).displayID; }
};

// The compositor's part in a project session: the program camera's frames at 30 a second and the
// microphone's blocks, routed into the capture as the compositor's drawing and microphone paths do.
class StudioHarness {
public:
    StudioHarness(IsoCapture& capture, AudioCapture& audio, const std::string& microphone) : m_capture(capture)
    {
        m_camera = std::jthread([this](std::stop_token stop) {
            std::vector<std::uint8_t> frame(1280 * 720 * 4, 200);
            auto next = std::chrono::steady_clock::now();
            for (int index = 0; !stop.stop_requested(); ++index) {
                std::fill(frame.begin(), frame.begin() + 1280 * 4 * 40, static_cast<std::uint8_t>(index * 7));
                if (const auto source = m_capture.routeStudio(ProjectStudioRole::camera, "fake-cam"))
                    m_capture.appendVideo(*source, frame, 1280, 720, m_capture.hostNow());
                ++m_frames;
                next += std::chrono::microseconds(33'333);
                std::this_thread::sleep_until(next);
            }
        });
        auto opened = audio.open({AudioCaptureKind::microphone, microphone}, {48000, 1},
            {[this, microphone](AudioBlock&& block) {
                 // The compositor's microphone filter hands on whole 10 ms frames; the sound server's
                 // monitor delivers much smaller blocks.
                 if (m_gathered.empty())
                     m_gatheredAt = MediaTime::fromSteady(block.capturedAt);
                 m_gathered.insert(m_gathered.end(), block.samples.begin(), block.samples.end());
                 if (m_gathered.size() < 480)
                     return;
                 if (const auto source = m_capture.routeStudio(ProjectStudioRole::microphone, microphone))
                     m_capture.appendAudio(*source, m_gathered, block.sampleRate, m_gatheredAt);
                 m_gathered.clear();
             },
                {}});
        m_microphone = std::move(opened.session);
        if (m_microphone)
            m_microphone->start();
    }
    ~StudioHarness() { stop(); }

    [[nodiscard]] bool hasMicrophone() const { return m_microphone != nullptr; }
    // The camera's frames so far: about 30 a second while the machine gives this process the time
    // it asks for.
    [[nodiscard]] std::int64_t frames() const { return m_frames; }
    void stop()
    {
        m_camera.request_stop();
        if (m_camera.joinable())
            m_camera.join();
        if (m_microphone)
            m_microphone->stop();
    }

private:
    IsoCapture& m_capture;
    std::atomic<std::int64_t> m_frames = 0;
    std::jthread m_camera;
    std::unique_ptr<AudioCaptureSession> m_microphone;
    // The microphone session's thread only.
    std::vector<float> m_gathered;
    MediaTime m_gatheredAt;
};

std::vector<ResolvedSource> sessionSources(std::uint32_t displayID, std::uint32_t windowID)
{
    const std::string microphone = std::string(toneSink) + ".monitor";
    return {{{"p1", Kind::display, std::to_string(displayID), "Screen"}, Feed::extra()},
        {{"p2", Kind::window, std::to_string(windowID), "Notes"}, Feed::extra()},
        {{"p3", Kind::systemAudio, "system", "System audio"}, Feed::extra()},
        {{"p4", Kind::camera, "fake-cam", "Camera"}, Feed::studio(ProjectStudioRole::camera)},
        {{"p5", Kind::microphone, microphone, "Tone"}, Feed::studio(ProjectStudioRole::microphone)}};
}

// Where the display's picture turns bright, from ffprobe's picture statistics: the time of the
// last dark frame and of the first bright one, as the file samples the picture 30 times a second.
std::vector<std::pair<double, double>> brightOnsets(const fs::path& movie)
{
    const auto result = runProcess({.program = "/usr/bin/ffprobe",
                                       .arguments = {"-v", "error", "-f", "lavfi", "-i", "movie=" + movie.string() + ",signalstats",
                                           "-show_entries", "frame=pts_time:frame_tags=lavfi.signalstats.YAVG", "-of", "csv=p=0"}},
        std::chrono::seconds(60));
    std::vector<std::pair<double, double>> onsets;
    bool bright = false;
    double previous = 0;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        const auto comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        const double time = std::stod(line.substr(0, comma));
        const double luma = std::stod(line.substr(comma + 1));
        if (!bright && luma > 128)
            onsets.emplace_back(previous, time);
        bright = luma > 128;
        previous = time;
    }
    return onsets;
}

// The times at which the sound turns loud (after 50 ms of quiet), on the file's clock as a player
// has them: the decoded samples start at the stream's own start time, as the pictures' times do.
std::vector<double> loudOnsets(const fs::path& sound)
{
    const auto probed = testing::probe(sound);
    const double start = probed && !probed->streams.empty() ? probed->streams[0].startTime : 0;
    const auto samples = MonoSampleReader::read(sound, 48000);
    std::vector<double> onsets;
    std::size_t quiet = 0;
    for (std::size_t index = 0; index < samples.size(); ++index) {
        if (std::abs(samples[index]) > 0.4F) {
            if (quiet >= 2400)
                onsets.push_back(start + static_cast<double>(index) / 48000);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

// A video file of the session, the source `source`'s: 30 frames a second from its first frame (the
// feeds of their own start a moment after the session; the studio's camera at once) to the stop.
void expectMovie(const std::string& source, const fs::path& file, const std::string& codec, int width, int height,
    bool countFrames, testing::Shortfalls& figures)
{
    SCOPED_TRACE(file.filename().string());
    const auto probed = testing::probe(file);
    ASSERT_TRUE(probed);
    const auto video = probed->first("video");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, codec);
    EXPECT_EQ(video->width, width);
    EXPECT_EQ(video->height, height);
    EXPECT_TRUE(testing::indexComesFirst(file));
    EXPECT_EQ(testing::decodeErrors(file), "");
    const std::string name = file.filename().string();
    if (countFrames) {
        const double expected = 30 * (sessionSeconds - video->startTime);
        figures.noteFrames(source, name, double(video->packets), expected, 2);
    }
    figures.note(source, std::abs(probed->duration - sessionSeconds) <= 0.1,
        name + " lasts " + std::to_string(probed->duration) + " s");
}

// A sound file of the session, the source `label`'s, carrying the tone of its source (as `source`
// heard it from `origin` on) from its opening to its end whatever the load.
void expectSound(const std::string& label, const fs::path& file, const testing::ReferenceEar& source,
    std::chrono::steady_clock::time_point origin, testing::Shortfalls& figures)
{
    SCOPED_TRACE(file.filename().string());
    const auto probed = testing::probe(file);
    ASSERT_TRUE(probed);
    ASSERT_EQ(probed->streams.size(), 1U);
    const auto& sound = probed->streams[0];
    EXPECT_EQ(sound.codec, "aac");
    EXPECT_EQ(sound.sampleRate, 48000);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_TRUE(testing::indexComesFirst(file));
    EXPECT_EQ(testing::decodeErrors(file), "");
    // The encoder is asked for 128 kb/s; a pure tone takes it far fewer bits than speech would.
    EXPECT_NEAR(static_cast<double>(sound.bitRate), 128'000, 50'000);
    const auto samples = MonoSampleReader::read(file, 48000);
    const double end = sound.startTime + double(samples.size()) / 48000;
    const double from = sound.startTime + testing::soundOpening;
    const auto quiet = testing::notAtSource(testing::silences(samples, sound.startTime, from, end), source.silences(origin, from, end));
    EXPECT_TRUE(quiet.empty()) << "silent from " << testing::describeSilences(quiet) << " while its source carried the tone";
    const std::string name = file.filename().string();
    figures.note(label, std::abs(probed->duration - sessionSeconds) <= 0.021,
        name + " lasts " + std::to_string(probed->duration) + " s");
}

TEST(IsoCaptureRealTime, RecordsEverySourceOfAFiveSecondSessionInStepInH264AndHEVC)
{
    Studio studio;
    ASSERT_TRUE(studio.painter.usable());
    ASSERT_TRUE(studio.output.usable()) << "the sound server loads a null sink";
    const auto toneReader = testing::keepAwake(toneSink);
    // When each beep really reached the system sound: the sound server can take a moment to play
    // it while a session starts (70 to 500 ms have been seen for the first one), and the file is
    // held to what was heard, not to when the beep was asked for.
    testing::ReferenceEar ear(studio.output.monitor(), 0.4F);
    ASSERT_TRUE(ear.listening());
    for (const RecordCodec codec : {RecordCodec::h264, RecordCodec::hevc}) {
        const bool hevc = codec == RecordCodec::hevc;
        SCOPED_TRACE(hevc ? "HEVC" : "H.264");
        const fs::path folder = testing::TestHome::path() / (hevc ? "hevc" : "h264");
        // The desktop's sound, played as another application's: the system sound leaves ours out.
        testing::SoundPulse output(studio.output.name(), 0.3F, testing::SoundClient::anotherProcess);
        testing::SoundPulse microphoneTone(toneSink, 0.5F);
        ASSERT_TRUE(output.isPlaying() && microphoneTone.isPlaying());
        // What the microphone's sink really carried. The session starts once the tone reaches it: a
        // sink still asleep (its keep-awake reader not yet connected) holds it back for up to two
        // seconds.
        const testing::ReferenceEar microphoneEar(std::string(toneSink) + ".monitor", 0.3F);
        const auto toneAsked = std::chrono::steady_clock::now();
        ASSERT_TRUE(testing::until([&] { return microphoneEar.beepAfter(toneAsked).has_value(); }, 10s))
            << "the tone reaches " << toneSink;

        const auto selection = sessionSources(studio.displayID(), studio.windowID);
        const auto tracks = IsoPlan::tracks(folder, ProjectSourcePlan::isoSources(selection));
        ASSERT_TRUE(tracks && tracks->size() == 5);
        auto capture = IsoCapture::make(folder, 1'700'000'000'000, *tracks, codec, 30, false, 1280, selection, {},
            {studio.feeds(*studio.noCameras, studio.devices), {}, FileManager::standard()});
        const auto origin = std::chrono::steady_clock::now();
        testing::RunQueueWatch load;
        capture->startExtras();
        StudioHarness harness(*capture, *studio.audio, std::string(toneSink) + ".monitor");
        ASSERT_TRUE(harness.hasMicrophone());

        // A white flash over the whole screen and a beep on the system sound, at 1 s and at 4 s.
        std::vector<std::chrono::steady_clock::time_point> shown;
        for (const auto at : {1s, 4s}) {
            std::this_thread::sleep_until(origin + at);
            testing::XPainter flash;
            flash.window({.width = 1920, .height = 1080, .colour = 0xFFFFFF, .overrideRedirect = true});
            shown.push_back(std::chrono::steady_clock::now());
            output.beep();
            std::this_thread::sleep_until(origin + at + 300ms);
        }
        std::this_thread::sleep_until(origin + std::chrono::seconds(sessionSeconds));
        capture->seal();
        const testing::RunQueueFigures loadFigures = load.stop();
        const double cameraRate = double(harness.frames()) / std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
        harness.stop();
        capture->finish();
        EXPECT_EQ(capture->failure(), "");
        const testing::SourceNote note = testing::splitSourceNote(capture->note());
        EXPECT_EQ(note.rest, "");

        const std::string name = hevc ? "hevc" : "h264";
        // Frame counts, lengths and the flash against the beep, and no file whose encoder fell so
        // far behind that the finish dropped what was queued.
        testing::Shortfalls figures;
        for (const std::string& behind : note.behind)
            figures.said(behind);
        for (const auto& [source, seconds] : note.held)
            figures.held(source, seconds, 30);
        const auto display = folder / ("display-" + std::to_string(studio.displayID()) + ".mp4");
        expectMovie("Screen", display, name, 1280, 720, true, figures);
        expectMovie("Camera", folder / "camera-fake-cam.mp4", name, 1280, 720, true, figures);
        // A window at its own pixels: X11 has no backing scale.
        expectMovie("Notes", folder / ("window-" + std::to_string(studio.windowID) + ".mp4"), name, 640, 360, false, figures);
        expectSound("System audio", folder / "system-audio.m4a", ear, origin, figures);
        expectSound("Tone", folder / "microphone-ostrel_tone_monitor.m4a", microphoneEar, origin, figures);

        const auto manifest = testing::readText(folder / "session.json");
        EXPECT_LT(manifest.find("\"started_unix_ms\""), manifest.find("\"tracks\""));
        const auto session = IsoPlan::readSession(folder, FileManager::standard());
        ASSERT_TRUE(session);
        EXPECT_EQ(session->tracks, *tracks);
        for (const auto& track : session->tracks)
            EXPECT_TRUE(IsoPlan::isSourceMovie(track.path, FileManager::standard())) << track.path;

        // The files keep the flash and its beep as far apart as they really were (within 40 ms):
        // the display file puts the flash between its last dark frame and its first bright one,
        // and the system sound file the beep where the reference capture heard it. A display file
        // that fell behind ends early and may miss the second flash; what it holds stays in step.
        const auto flashes = brightOnsets(display);
        const auto beeps = loudOnsets(folder / "system-audio.m4a");
        figures.note("Screen", flashes.size() == 2, std::to_string(flashes.size()) + " flashes in " + display.filename().string());
        figures.note("System audio", beeps.size() == 2, std::to_string(beeps.size()) + " beeps in system-audio.m4a");
        for (std::size_t index = 0; index < std::min({flashes.size(), beeps.size(), std::size_t {2}}); ++index) {
            const auto [dark, bright] = flashes[index];
            EXPECT_NEAR(bright, index == 0 ? 1.0 : 4.0, 0.2);
            const auto heard = ear.beepAfter(shown[index] - 50ms);
            ASSERT_TRUE(heard) << "the reference capture heard beep " << index + 1;
            const double apart = std::chrono::duration<double>(*heard - shown[index]).count();
            const double drift = std::max({dark + apart - beeps[index], beeps[index] - (bright + apart), 0.0});
            figures.note(drift < 0.040, "flash " + std::to_string(dark) + " to " + std::to_string(bright) + " s, beep "
                    + std::to_string(beeps[index]) + " s, heard " + std::to_string(apart) + " s after the flash");
        }
        figures.judge(loadFigures, starvedMachine,
            std::string(hevc ? "HEVC" : "H.264") + ", camera " + std::to_string(cameraRate) + " frames a second");
    }
}

TEST(IsoCaptureIntegration, ACameraDisconnectedAtTwoSecondsEndsItsFileThere)
{
    Studio studio;
    FakeCameraCapture cameras;
    cameras.setCameras({{"usb-cam-2", "Camera 2", 640, 480}});
    FakeCaptureDevices devices;
    devices.setDevices(CaptureMedia::video, {{"usb-cam-2", "Camera 2"}});
    const std::vector<ResolvedSource> selection{{{"p1", Kind::camera, "usb-cam-2", "Camera 2"}, Feed::extra()}};
    const fs::path folder = testing::TestHome::path() / "session";
    const auto tracks = IsoPlan::tracks(folder, ProjectSourcePlan::isoSources(selection));
    auto capture = IsoCapture::make(folder, 1, *tracks, RecordCodec::h264, 30, false, 1280, selection, {},
        {studio.feeds(cameras, devices), {}, FileManager::standard()});
    capture->startExtras();
    ASSERT_TRUE(testing::until([&] { return cameras.lastFeed() && cameras.lastFeed()->isStarted(); }, 5s));
    const auto origin = capture->hostNow();
    const auto at = [&](double seconds) {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds((origin + MediaTime::fromSeconds(seconds, 1'000'000'000)).value));
    };
    // Two seconds of pictures in a tenth of the time: the capture goes by the frames' own stamps.
    for (int frame = 0; frame < 60; ++frame)
        cameras.lastFeed()->deliver(at(frame / 30.0), static_cast<std::uint8_t>(frame));
    ASSERT_TRUE(testing::until([&] { return capture->sessionNow() >= MediaTime{2, 1}; }, 5s));
    devices.unplug("usb-cam-2");
    cameras.lastFeed()->loseDevice();
    capture->seal();
    capture->finish();
    EXPECT_EQ(capture->note(), "Camera 2 · disconnected at 00:02; its file ends there.");
    const auto probed = testing::probe(folder / "camera-usb-cam-2.mp4");
    ASSERT_TRUE(probed);
    EXPECT_NEAR(probed->duration, 2.0, 0.05);
    EXPECT_EQ(testing::decodeErrors(folder / "camera-usb-cam-2.mp4"), "");
    EXPECT_TRUE(fs::exists(folder / "session.json"));
}

TEST(IsoCaptureIntegration, TheSystemSoundFileHoldsWhatOtherApplicationsPlayAndNotTheStudiosOwnPlayback)
{
    Studio studio;
    const fs::path otherTone = testing::TestHome::path() / "1khz.wav";
    const ProcessResult made
        = testing::writeTone(otherTone, /*sampleRate=*/48000, /*channels=*/1, /*seconds=*/60, /*hertz=*/1000);
    ASSERT_EQ(made.exit, (ProcessExit {0, false})) << made.error;
    const auto player = testing::playSound(otherTone);
    const testing::OwnPlayback own;
    ASSERT_TRUE(own.isPlaying());
    // Both tones on the output before the session starts, as a person would hear them.
    ASSERT_TRUE(studio.output.usable()) << "the sound server loads a null sink";
    testing::ReferenceEar ear(studio.output.monitor(), 0.75F);
    ASSERT_TRUE(ear.listening());
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(testing::until([&] { return ear.beepAfter(asked).has_value(); }, 20s)) << "both tones play";

    const std::vector<ResolvedSource> selection {{{"p1", Kind::systemAudio, "system", "System audio"}, Feed::extra()}};
    const fs::path folder = testing::TestHome::path() / "session";
    const auto tracks = IsoPlan::tracks(folder, ProjectSourcePlan::isoSources(selection));
    ASSERT_TRUE(tracks);
    auto capture = IsoCapture::make(folder, 1, *tracks, RecordCodec::h264, 30, false, 1280, selection, {},
        {studio.feeds(*studio.noCameras, studio.devices), {}, FileManager::standard()});
    capture->startExtras();
    ASSERT_TRUE(testing::until([&] { return capture->sessionNow() >= MediaTime {3, 1}; }, 20s));
    capture->seal();
    capture->finish();
    EXPECT_EQ(capture->failure(), "");

    const std::vector<float> samples = MonoSampleReader::read(folder / "system-audio.m4a", 48000);
    ASSERT_GE(samples.size(), 2U * 48000U);
    // Past the file's first half second, where the sound may open late.
    const std::span<const float> heard(samples.begin() + 24000, samples.end());
    // The file's sound dips to about 0.3 for a few tenths of a second now and then, with the whole
    // output's sound as well: the tone is held to be there throughout, not to its full level.
    EXPECT_GT(testing::steadyToneLevel(heard, 48000, 1000), 0.2) << "the other application's tone, throughout";
    EXPECT_LT(testing::toneLevel(heard, 48000, 440), 0.02) << "the studio's own playback";
}

// The child side of the crash test: records a session until the parent kills it. Disabled, so
// that only the parent runs it, in a program of its own, with OSTREL_TEST_KILLED_SESSION naming
// the folder.
TEST(IsoCaptureIntegration, DISABLED_RecordsUntilKilled)
{
    const char* folderText = std::getenv("OSTREL_TEST_KILLED_SESSION");
    ASSERT_TRUE(folderText) << "OSTREL_TEST_KILLED_SESSION names the session folder";
    const fs::path folder = folderText;
    Studio studio;
    testing::SoundPulse microphoneTone(toneSink, 0.5F);
    const auto selection = sessionSources(studio.displayID(), studio.windowID);
    const auto tracks = IsoPlan::tracks(folder, ProjectSourcePlan::isoSources(selection));
    auto capture = IsoCapture::make(folder, 1, *tracks, RecordCodec::h264, 30, false, 1280, selection, {},
        {studio.feeds(*studio.noCameras, studio.devices), {}, FileManager::standard()});
    capture->startExtras();
    StudioHarness harness(*capture, *studio.audio, std::string(toneSink) + ".monitor");
    std::ofstream(folder / "recording") << "started\n";
    std::this_thread::sleep_for(60s);
}

TEST(IsoCaptureIntegration, KilledSessionLeavesPartFilesThatFinalize)
{
    const fs::path folder = testing::TestHome::path() / "killed";
    fs::create_directories(folder);
    auto child = ChildProcess::launch({.program = "/proc/self/exe",
        .arguments = {"--gtest_filter=IsoCaptureIntegration.DISABLED_RecordsUntilKilled", "--gtest_also_run_disabled_tests"},
        .environment = {{"OSTREL_TEST_KILLED_SESSION", folder.string()}}});
    ASSERT_TRUE(testing::until([&] { return fs::exists(folder / "recording"); }, 20s));
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(started + std::chrono::seconds(sessionSeconds));
    child->kill();
    (void)child->wait();
    // The child's studio made its own sound output the server's default, and a kill leaves it so.
    testing::removeSinkLeftBy(child->pid());

    std::vector<fs::path> parts;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".part")
            parts.push_back(entry.path());
    ASSERT_EQ(parts.size(), 5U) << "every source was being written";
    for (const auto& part : parts) {
        SCOPED_TRACE(part.filename().string());
        const auto probed = testing::probe(part);
        ASSERT_TRUE(probed);
        EXPECT_GE(probed->duration, 3.0);
        EXPECT_EQ(MovieSalvage::finalize(part), std::nullopt);
        const auto finished = *MovieSalvage::finishedPath(part);
        const auto salvaged = testing::probe(finished);
        ASSERT_TRUE(salvaged);
        EXPECT_GE(salvaged->duration, 3.0);
        EXPECT_TRUE(testing::indexComesFirst(finished));
        EXPECT_EQ(testing::decodeErrors(finished), "");
    }
}

} // namespace
} // namespace ostrel
