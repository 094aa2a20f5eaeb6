// A five-second take as the studio makes one on the X server and sound server of the test
// services: the screen through the X11 capture and the display preview, a circle bubble with an
// outline from a fake camera, a quiet tone on the real microphone road (the null sink's monitor,
// captured by PulseAudio with its capture stamps) and clicks sent through XTest and sampled by the
// click poller. The movie is read back with ffprobe. A white flash on the screen with a beep on the
// microphone, at 1 s and at 4 s, shows that picture and sound stay together.
#include "Composite/Compositor.hpp"

#include "App/ClickPoller.hpp"
#include "Capture/CameraMicFeed.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/IsoCapture.hpp"
#include "Capture/IsoRequest.hpp"
#include "Platform/AudioCapture/PulseAudioCapture.hpp"
#include "Platform/CameraCapture/FakeCameraCapture.hpp"
#include "Platform/CaptureDevices/FakeCaptureDevices.hpp"
#include "Platform/Displays/MainDisplay.hpp"
#include "Platform/InputState/XcbInputState.hpp"
#include "Platform/Permissions/FakePermissions.hpp"
#include "Platform/ScreenCapture/ScreenCapture.hpp"
#include "Platform/ScreenCapture/XcbScreenCapture.hpp"
#include "Platform/ShareableContent/ShareableContent.hpp"
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Clock.hpp"
#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FakeMainTimer.hpp"
#include "Support/FileManager.hpp"
#include "Takes/BubbleSidecar.hpp"
#include "Takes/IsoPlan.hpp"

#include "ProbedMovie.hpp"
#include "ReferenceEar.hpp"
#include "RunQueueWatch.hpp"
#include "Shortfalls.hpp"
#include "SinkRecording.hpp"
#include "SourceNote.hpp"
#include "TestHome.hpp"
#include "TestTone.hpp"
#include "Wait.hpp"
#include "XPainter.hpp"
#include "XTestInput.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TestHome;

// A take's figures fall short on a machine that starves this process: at load 6 to 16 a frame,
// timed when the compositor draws it, has landed 75 to 135 ms after its sound, a flash has missed
// the movie altogether and an encoder has fallen behind. A file the studio says fell behind is what
// it should do only when, over the take, this process's threads spent more than half of the time
// they wanted a processor waiting for one, or when the hypervisor withheld more than 45 % of the
// processor time the machine wanted: on an overcommitted host the takes kept their figures up to
// about that share, and a flash went 40 ms out of step at 49 %.
constexpr testing::StarvedMachine starvedMachine {.waitShare = 0.50, .stolen = 0.45};

// A sound made by ffmpeg from an expression of t, as 16-bit mono WAV at 48 kHz.
fs::path sound(const std::string& name, const std::string& expression, double seconds)
{
    const fs::path path = TestHome::path() / name;
    char length[32];
    const auto end = std::to_chars(length, length + sizeof length, seconds).ptr;
    const ProcessResult made = runProcess({.program = "/usr/bin/ffmpeg",
                                              .arguments = {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                  "aevalsrc=" + expression + ":s=48000:d=" + std::string(length, end),
                                                  "-c:a", "pcm_s16le", path.string()}},
        30s);
    EXPECT_EQ(made.exit, (ProcessExit {0, false})) << made.error;
    return path;
}

// Plays the quiet tone into this process's sink and returns once the sound server plays it: a sound
// server just started can take over a second to play its first sound, and that silence is not
// the studio's.
std::unique_ptr<ChildProcess> playHeardTone()
{
    const auto asked = std::chrono::steady_clock::now();
    auto player = testing::playSound(sound("tone.wav", "0.1*sin(2*PI*440*t)", 12));
    const testing::ReferenceEar ear(testing::ownSink() + ".monitor", 0.05F);
    EXPECT_TRUE(testing::until([&] { return ear.beepAfter(asked).has_value(); }, 10s))
        << "the sound server never played the tone";
    return player;
}

// The movie's frame count and span, and the mean brightness of its frames from a little before
// `milliseconds` on, as "time:mean" pairs, for a flash that cannot be found.
std::string framesAround(const std::vector<std::pair<double, double>>& frames, double zero, std::uint64_t milliseconds)
{
    std::ostringstream text;
    text << frames.size() << " frames from " << frames.front().first - zero << " to " << frames.back().first - zero
         << " s;";
    for (const auto& [time, mean] : frames)
        if (time - zero >= double(milliseconds) / 1000 - 0.2 && time - zero <= double(milliseconds) / 1000 + 0.8)
            text << ' ' << time - zero << ':' << int(mean);
    return text.str();
}

// The studio's capture road on the test services, with a sound output of its own whose monitor is
// both the microphone and the system sound.
struct LiveTake {
    testing::PrivateSink output {testing::SinkUse::asTheDefault};
    testing::XPainter painter;
    XcbScreenCapture capture;
    XcbShareableContent content;
    FakePermissions permissions;
    FakeMainExecutor main;
    FakeMainTimer timer;
    FakeBackgroundTasks background;
    FakeCaptureDevices devices;
    FakeCameraCapture cameras;
    PulseAudioCapture microphones;
    std::shared_ptr<Compositor> compositor = std::make_shared<Compositor>(TestHome::path(), nullptr);
    std::shared_ptr<DisplayPreview> preview;
    std::shared_ptr<CameraMicFeed> feed;
    // Frames the camera thread delivered, for the report.
    std::shared_ptr<std::atomic<std::int64_t>> cameraFrames = std::make_shared<std::atomic<std::int64_t>>(0);
    std::jthread camera;

    LiveTake()
    {
        permissions.setStates({AccessState::granted, AccessState::granted, AccessState::granted});
        devices.setDevices(CaptureMedia::video, {{"fake-camera", "Desk Camera"}});
        devices.setDevices(CaptureMedia::audio, {{output.monitor(), "Monitor of Null Output"}});
        cameras.setCameras({{"fake-camera", "Desk Camera", 640, 480}});
        preview = std::make_shared<DisplayPreview>(compositor,
            DisplayPreview::Services {capture, content, MainDisplay::standard(), permissions, main, timer,
                Clock::system(), {}, {}});
        feed = std::make_shared<CameraMicFeed>(CaptureFeedServices {permissions, devices, cameras, microphones, main,
            background, Clock::system(), [](const std::string&) {}});
    }

    ~LiveTake()
    {
        camera = {};
        feed->stop();
        preview->stop();
        background.runAll();
        main.drain();
    }

    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = 10s)
    {
        return testing::until(
            [&] {
                background.runAll();
                return done();
            },
            deadline, &main);
    }

    // The camera delivers a plain picture at 30 frames a second from a thread of its own.
    void startCamera()
    {
        const std::shared_ptr<FakeCameraCaptureFeed> session = cameras.lastFeed();
        ASSERT_TRUE(session);
        camera = std::jthread([session, frames = cameraFrames](std::stop_token stop) {
            auto next = std::chrono::steady_clock::now();
            while (!stop.stop_requested()) {
                (void)session->deliver(std::chrono::steady_clock::now(), /*blue=*/200);
                ++*frames;
                next += 33'333us;
                std::this_thread::sleep_until(next);
            }
        });
    }

    // The screen preview, the camera and microphone feed and a circle bubble with an outline, with
    // the capture at full size and the record rate, as the studio has them before it claims.
    void startStudio()
    {
        CaptureChoice choice;
        choice.hidesSelf = false;
        preview->use(choice);
        ASSERT_TRUE(preview->isCapturing()) << preview->status();
        bool started = false;
        feed->use("fake-camera", output.monitor(), compositor, preview, [&started] { started = true; });
        ASSERT_TRUE(runUntil([&] { return started; }));
        ASSERT_TRUE(feed->isRunning()) << feed->cameraStatus() << " / " << feed->microphoneStatus();
        startCamera();

        compositor->setBubbleShape(BubbleShape::circle);
        CutoutLook look;
        look.border = true;
        look.outlineWidth = 8;
        compositor->setCutout(look);
        preview->engageCaptureDelivery();
        ASSERT_TRUE(runUntil([&] { return compositor->canvasSize() == OutputFrame {1920, 1080}; }))
            << compositor->canvasSize().width << "x" << compositor->canvasSize().height;
    }

    // The camera's frames a second since `from` (its count then) to now: about 30 while the
    // machine gives this process the time it asks for.
    double cameraRate(std::int64_t framesThen, std::chrono::steady_clock::time_point from) const
    {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        return seconds > 0 ? double(*cameraFrames - framesThen) / seconds : 0;
    }

    // The picture clock of the recording, once it runs.
    std::optional<std::uint64_t> pictureMs() { return compositor->pictureMilliseconds(std::chrono::steady_clock::now()); }
    bool runUntilPicture(std::uint64_t milliseconds)
    {
        return runUntil([&] { return pictureMs().value_or(0) >= milliseconds; });
    }
};

struct Flash {
    std::uint64_t shownMs = 0; // picture clock just after the X server showed the white window
    std::chrono::steady_clock::time_point beepStarted;
    std::chrono::steady_clock::time_point pictureZero; // the picture clock's zero, on the monotonic clock
};

// The poller's samples on their way to the compositor, watched for whether a button is down.
class PressWatch final : public ClickSink {
public:
    explicit PressWatch(ClickSink& next) : m_next(next) {}

    std::optional<std::uint64_t> pictureMilliseconds(std::chrono::steady_clock::time_point now) override
    {
        return m_next.pictureMilliseconds(now);
    }
    void notePointer(const ClickPointer& pointer, const std::vector<ClickDisplay>& displays, std::uint64_t milliseconds) override
    {
        m_pressed = pointer.buttons != 0;
        m_next.notePointer(pointer, displays, milliseconds);
    }
    [[nodiscard]] bool pressed() const { return m_pressed; }

private:
    ClickSink& m_next;
    std::atomic<bool> m_pressed = false;
};

TEST(CompositorTakeRealTime, RecordsFiveSecondsOfScreenBubbleAndMicrophoneInStep)
{
    LiveTake take;
    ASSERT_TRUE(take.painter.usable()) << "needs the X server of scripts/test-services";
    ASSERT_TRUE(take.output.usable()) << "the sound server loads a null sink";
    take.painter.window({.x = 0, .y = 0, .width = 1920, .height = 1080, .colour = 0x202020, .overrideRedirect = true});
    const fs::path beep = sound("beep.wav", "0.8*sin(2*PI*1000*t)", 0.15);
    const auto player = playHeardTone();

    ASSERT_NO_FATAL_FAILURE(take.startStudio());
    testing::ReferenceEar ear;
    ASSERT_TRUE(ear.listening());

    const fs::path movie = TestHome::path() / "take-2026-03-02-1015.mp4";
    const std::int64_t screenFramesBefore = take.preview->frameCount();
    const std::int64_t cameraFramesBefore = *take.cameraFrames;
    const auto claimed = std::chrono::steady_clock::now();
    testing::RunQueueWatch load;
    ASSERT_TRUE(take.compositor->claimEmptyRecording(movie, RecordCodec::h264));
    XcbInputState input;
    ASSERT_TRUE(input.connected());
    PressWatch watch(*take.compositor);
    ClickPoller poller(watch, input, Clock::system());
    poller.start();
    testing::XTestInput pointer;
    ASSERT_TRUE(pointer.connected());

    std::vector<Flash> flashes;
    std::vector<std::unique_ptr<ChildProcess>> beeps;
    const auto flashAt = [&](std::uint64_t milliseconds) {
        ASSERT_TRUE(take.runUntilPicture(milliseconds));
        Flash flash;
        flash.beepStarted = std::chrono::steady_clock::now();
        beeps.push_back(testing::playSound(beep));
        take.painter.window({.x = 0, .y = 0, .width = 1920, .height = 1080, .colour = 0xFFFFFF, .overrideRedirect = true});
        const auto now = std::chrono::steady_clock::now();
        flash.shownMs = take.compositor->pictureMilliseconds(now).value_or(0);
        flash.pictureZero = now - std::chrono::milliseconds(flash.shownMs);
        flashes.push_back(flash);
        ASSERT_TRUE(take.runUntilPicture(flash.shownMs + 300));
        take.painter.window({.x = 0, .y = 0, .width = 1920, .height = 1080, .colour = 0x202020, .overrideRedirect = true});
    };
    flashAt(1000);
    // A click in the middle of the screen, held for a fifth of a second and until the poller saw
    // it (a starved X server can take longer to answer it), then let go until the poller saw that.
    ASSERT_TRUE(take.runUntilPicture(2000));
    pointer.moveTo(960, 540);
    pointer.button(1, true);
    pointer.sync();
    ASSERT_TRUE(take.runUntilPicture(take.pictureMs().value_or(0) + 200));
    ASSERT_TRUE(testing::until([&] { return watch.pressed(); }, 5s)) << "the poller never saw the press";
    pointer.button(1, false);
    pointer.sync();
    ASSERT_TRUE(testing::until([&] { return !watch.pressed(); }, 5s)) << "the poller never saw the release";
    flashAt(3500);
    ASSERT_TRUE(take.runUntilPicture(4985));
    poller.stop();
    const double screenRate = double(take.preview->frameCount() - screenFramesBefore) / 4.985;
    const double cameraRate = take.cameraRate(cameraFramesBefore, claimed);
    // The take ends where the stop is asked: on the picture clock just after 4,985 ms, or later
    // when this thread waited for a processor past it.
    const double stopAsked = double(take.pictureMs().value_or(0)) / 1000;
    const auto stopped = take.compositor->stopRecording();
    const testing::RunQueueFigures loadFigures = load.stop();
    ear.stop();
    ASSERT_EQ(stopped, movie);
    EXPECT_EQ(take.compositor->lastRecordingFailure(), "");

    const auto probed = testing::probe(movie);
    ASSERT_TRUE(probed);
    EXPECT_EQ(testing::decodeErrors(movie), "");
    const auto video = probed->first("video");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->width, 1920);
    EXPECT_EQ(video->height, 1080);
    const auto audio = probed->first("audio");
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codec, "aac");
    EXPECT_EQ(audio->sampleRate, 48000);
    EXPECT_EQ(audio->channels, 1);
    EXPECT_TRUE(testing::indexComesFirst(movie));

    // The bubble track and the click beside the movie.
    const auto segments = BubbleSidecar::read(movie, FileManager::standard());
    ASSERT_TRUE(segments);
    ASSERT_FALSE(segments->empty());
    EXPECT_EQ(segments->front().shape, "circle");
    const std::string document = testing::readText(movie.parent_path() / "take-2026-03-02-1015.timeline.json");
    EXPECT_NE(document.find("\"single\""), std::string::npos) << document;
    player->kill();

    // The pace and the flashes against their beeps.
    testing::Shortfalls off;
    const auto note = [&off](bool held, const std::string& figure) { off.note(held, figure); };
    note(std::abs(probed->duration - stopAsked) <= 1.0 / 30,
        "lasts " + std::to_string(probed->duration) + " s, stopped at " + std::to_string(stopAsked) + " s");
    off.noteFrames("", "the movie", double(video->packets), 30 * stopAsked, 2);
    // Each flash against its beep: where the movie shows them, against when they really happened.
    const auto frames = testing::brightness(movie);
    const std::vector<float> heard = testing::decodedSound(movie);
    ASSERT_FALSE(frames.empty());
    const double zero = frames.front().first;
    // The microphone's tone all through the take, whatever the load: the sound server has it
    // playing before the claim.
    const double soundStart = audio->startTime - zero;
    const auto quiet = testing::silences(heard, soundStart, soundStart + testing::soundOpening, soundStart + double(heard.size()) / 48000);
    EXPECT_TRUE(quiet.empty()) << "the movie's sound is silent from " << testing::describeSilences(quiet);
    ASSERT_EQ(flashes.size(), 2U);
    for (const Flash& flash : flashes) {
        SCOPED_TRACE("flash at " + std::to_string(flash.shownMs) + " ms");
        const auto shown = std::find_if(frames.begin(), frames.end(), [&](const auto& frame) {
            return frame.first - zero >= double(flash.shownMs) / 1000 - 0.1 && frame.second > 200;
        });
        if (shown == frames.end() || shown == frames.begin()) {
            note(false, "flash at " + std::to_string(flash.shownMs) + " ms not in the movie: "
                    + framesAround(frames, zero, flash.shownMs));
            continue;
        }
        const auto beepHeard = ear.beepAfter(flash.beepStarted);
        ASSERT_TRUE(beepHeard) << "the beep reached the microphone";
        const double beepMs = std::chrono::duration<double, std::milli>(*beepHeard - flash.pictureZero).count();
        const auto beepInMovie = testing::firstLoud(heard, audio->startTime - zero, double(flash.shownMs) / 1000 - 0.1);
        if (!beepInMovie) {
            const double soundEndsMs = (audio->startTime - zero + double(heard.size()) / 48000) * 1000;
            note(false, "beep heard at " + std::to_string(beepMs) + " ms not in the movie, whose sound ends at "
                    + std::to_string(soundEndsMs) + " ms");
            continue;
        }
        // The movie samples the picture 30 times a second: the flash came after the last dark
        // frame and by the first bright one, and that span is where the picture puts it.
        const double pictureEarliest = (std::prev(shown)->first - zero) * 1000 - double(flash.shownMs);
        const double pictureLate = (shown->first - zero) * 1000 - double(flash.shownMs);
        const double soundLate = *beepInMovie * 1000 - beepMs;
        const double drift = std::max({pictureEarliest - soundLate, soundLate - pictureLate, 0.0});
        note(drift < 40, "flash at " + std::to_string(flash.shownMs) + " ms: picture " + std::to_string(pictureEarliest)
                + " to " + std::to_string(pictureLate) + " ms late, sound " + std::to_string(soundLate) + " ms");
    }
    off.judge(loadFigures, starvedMachine,
        "camera " + std::to_string(cameraRate) + " frames a second, screen " + std::to_string(screenRate) + " pictures a second");
}

// A project session recorded through the compositor: the screen, the camera and the microphone
// that the studio carries reach their own files through the compositor's routing, a window and the
// system sound that it does not carry through feeds the per-source capture opens itself. Each file
// is read back with ffprobe and lasts as long as the session.
TEST(CompositorTakeRealTime, RecordsEverySourceOfAProjectSessionInItsOwnFileBesideTheMovie)
{
    LiveTake take;
    ASSERT_TRUE(take.painter.usable()) << "needs the X server of scripts/test-services";
    ASSERT_TRUE(take.output.usable()) << "the sound server loads a null sink";
    take.painter.window({.x = 0, .y = 0, .width = 1920, .height = 1080, .colour = 0x202020});
    const std::uint32_t windowID = take.painter.window({.x = 200, .y = 150, .width = 640, .height = 360,
        .colour = 0x3366CC, .processID = 4242, .appClass = "Notes", .title = "Notes"});
    const auto player = playHeardTone();
    ASSERT_NO_FATAL_FAILURE(take.startStudio());

    using Kind = ProjectSourceKind;
    using Feed = ResolvedSource::Feed;
    const std::uint32_t displayID = ShareableContent::standard().screens().at(0).displayID;
    const std::vector<ResolvedSource> selection {
        {{"p1", Kind::display, std::to_string(displayID), "Screen"}, Feed::studio(ProjectStudioRole::picture)},
        {{"p2", Kind::camera, "fake-camera", "Desk Camera"}, Feed::studio(ProjectStudioRole::camera)},
        {{"p3", Kind::microphone, take.output.monitor(), "Monitor"}, Feed::studio(ProjectStudioRole::microphone)},
        {{"p4", Kind::window, std::to_string(windowID), "Notes"}, Feed::extra()},
        {{"p5", Kind::systemAudio, "system", "System audio"}, Feed::extra()}};
    const fs::path folder = TestHome::path() / "session";
    const IsoRequest request {folder, ProjectSourcePlan::isoSources(selection), 1'700'000'000'000, selection, {}};
    const IsoCaptureServices services {{ScreenCapture::standard(), ShareableContent::standard(), MainDisplay::standard(),
                                           take.cameras, take.microphones, take.devices, take.permissions, take.main,
                                           BackgroundTasks::detached()},
        {}, FileManager::standard()};
    const fs::path movie = folder / "session.mp4";
    const std::int64_t cameraFramesBefore = *take.cameraFrames;
    const auto claimed = std::chrono::steady_clock::now();
    testing::RunQueueWatch load;
    ASSERT_TRUE(take.compositor->claimEmptyRecording(movie, RecordCodec::h264, IsoCapture::sinkFor(request, services)));
    ASSERT_TRUE(take.runUntilPicture(4985));
    const double cameraRate = take.cameraRate(cameraFramesBefore, claimed);
    ASSERT_EQ(take.compositor->stopRecording(), movie);
    const testing::RunQueueFigures loadFigures = load.stop();
    player->kill();
    // No source may lose its file; one whose encoder fell behind the session is a shortfall.
    const std::string note = take.compositor->isoSourceNote();
    const testing::SourceNote split = testing::splitSourceNote(note);
    EXPECT_EQ(split.rest.find("Other sources continue"), std::string::npos) << note;
    EXPECT_EQ(note.find("has no file"), std::string::npos) << note;

    const auto session = IsoPlan::readSession(folder, FileManager::standard());
    ASSERT_TRUE(session);
    ASSERT_EQ(session->tracks.size(), 5U);
    // Each file lasts as long as the session movie, whose picture clock starts with its first frame
    // and ends at the stop claim, and the studio's own screen, camera and microphone reach their
    // files through the routing all along: a studio source the routing misses is opened directly
    // after 3 s, a handover that only a late routing causes.
    const auto probedMovie = testing::probe(movie);
    ASSERT_TRUE(probedMovie);
    EXPECT_EQ(testing::decodeErrors(movie), "");
    const double length = probedMovie->duration;
    testing::Shortfalls off;
    for (const std::string& behind : split.behind)
        off.said(behind);
    for (const auto& [source, seconds] : split.held)
        off.held(source, seconds, 30);
    off.note(note.find("opened it directly") == std::string::npos, note);
    const std::map<std::string, std::pair<int, int>> sizes {{"display-" + std::to_string(displayID), {1920, 1080}},
        {"camera-fake-camera", {640, 480}}, {"window-" + std::to_string(windowID), {640, 360}}};
    for (const IsoTrack& track : session->tracks) {
        SCOPED_TRACE(track.path);
        EXPECT_TRUE(IsoPlan::isSourceMovie(track.path, FileManager::standard()));
        EXPECT_TRUE(testing::indexComesFirst(track.path));
        EXPECT_EQ(testing::decodeErrors(track.path), "");
        const auto probed = testing::probe(track.path);
        ASSERT_TRUE(probed);
        ASSERT_EQ(probed->streams.size(), 1U);
        const testing::ProbedStream& stream = probed->streams[0];
        if (const auto size = sizes.find(fs::path(track.path).stem().string()); size != sizes.end()) {
            EXPECT_EQ(stream.codec, "h264");
            EXPECT_EQ(std::pair(stream.width, stream.height), size->second);
            // 30 frames a second from the file's first frame to the stop. That frame comes with the
            // routing or the feed, 0.01 to 0.2 s in, and one stamped at either edge may fall on
            // either side, so this is looser than the program movie's count; it holds back a file
            // that loses frames.
            const double expected = 30 * (length - stream.startTime);
            off.noteFrames(track.label, fs::path(track.path).filename().string(), double(stream.packets), expected, 5);
        } else {
            EXPECT_EQ(stream.codec, "aac");
            EXPECT_EQ(stream.sampleRate, 48000);
            EXPECT_EQ(stream.channels, 1);
            // The microphone and the system sound both hear the tone playing into the null sink.
            const std::vector<float> heard = testing::decodedSound(track.path);
            const double end = stream.startTime + double(heard.size()) / 48000;
            const auto quiet = testing::silences(heard, stream.startTime, stream.startTime + testing::soundOpening, end);
            EXPECT_TRUE(quiet.empty()) << "silent from " << testing::describeSilences(quiet);
        }
        off.note(track.label, std::abs(probed->duration - length) <= 0.1,
            fs::path(track.path).filename().string() + " lasts " + std::to_string(probed->duration) + " s against the movie's "
                + std::to_string(length) + " s");
    }
    off.judge(loadFigures, starvedMachine, "camera " + std::to_string(cameraRate) + " frames a second");
}

} // namespace
} // namespace ostrel
