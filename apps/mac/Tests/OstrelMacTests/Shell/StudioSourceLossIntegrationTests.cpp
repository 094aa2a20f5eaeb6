// The studio application in this process, on the X server and sound server of the test services,
// while the sound server goes away in the middle of a take and comes back: the page in front of the
// presenter and the log say what went away, the microphone and the system sound are opened again
// once the server is back, and the saved take holds picture and sound to the same end, silent
// where the server was away. Its microphone is the server's default, the monitor of the shared
// null sink, where the test plays a tone. The moments a person would look at are saved as
// screenshots.
#include "StudioApplication.hpp"

#include "Capture/CameraMicFeed.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Home/LegacyPaths.hpp"
#include "KeyringDaemon.hpp"
#include "Live/DestinationDraft.hpp"
#include "Pages/Live/GoLiveButton.hpp"
#include "Pages/Live/GoLivePage.hpp"
#include "Pages/Live/GoLivePageModel.hpp"
#include "Pages/Record/RecordControl.hpp"
#include "Pages/Record/SourceStrip.hpp"
#include "Pages/Record/StudioPreview.hpp"
#include "Platform/Keychain/Keychain.hpp"
#include "ProbedMovie.hpp"
#include "QtTestApplication.hpp"
#include "QtWait.hpp"
#include "ShellView.hpp"
#include "ShellWindow.hpp"
#include "SoundServer.hpp"
#include "Support/Log.hpp"
#include "TestHome.hpp"
#include "TestTone.hpp"
#include "ToneLevel.hpp"
#include "Wait.hpp"
#include "XTestInput.hpp"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>

// Its own namespace: the files of this folder are compiled together.
namespace ostrel::studiosourceloss {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the studio says of a microphone whose sound server went away.
const QString gone = QStringLiteral("The sound device went away. Waiting for it to come back.");

bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 10s)
{
    return testing::untilHandled(condition, deadline);
}

void save(QWidget& window, const char* name)
{
    (void)testing::saveScreenshot(window.grab().toImage(), QString::fromUtf8(name));
}

// The page of `section` in `window`, once the window has the focus and shows it; null otherwise.
template<typename Page>
Page* shownPage(StudioMenu& menu, const ShellWindow& window, ShellSection section)
{
    const std::string id = window.view().windowID();
    if (!runUntil([&] { return menu.windows().isFocused(id); }))
        return nullptr;
    menu.open(section, id);
    Page* page = nullptr;
    (void)runUntil([&] { return (page = qobject_cast<Page*>(window.view().pageWidget())) != nullptr; });
    return page;
}

// Whether a label shown on `page` says `sentence`.
bool shows(const QWidget& page, const QString& sentence)
{
    const QList<QLabel*> labels = page.findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
        [&](const QLabel* label) { return label->isVisible() && label->text() == sentence; });
}

bool logSays(const std::string& text)
{
    std::error_code error;
    const std::filesystem::path file = LegacyPaths {testing::TestHome::path()}.logFile();
    return std::filesystem::exists(file, error) && testing::readText(file).find(text) != std::string::npos;
}

// The loudest sample of `sound` (48 kHz mono) between `from` and `to` seconds.
float peakBetween(const std::vector<float>& sound, double from, double to)
{
    const auto first = static_cast<std::size_t>(std::clamp(from, 0.0, 1e6) * 48000);
    const auto last = std::min(sound.size(), static_cast<std::size_t>(std::clamp(to, 0.0, 1e6) * 48000));
    float peak = 0;
    for (std::size_t index = first; index < last; ++index)
        peak = std::max(peak, std::fabs(sound[index]));
    return peak;
}

double toneBetween(const std::vector<float>& sound, double from, double to)
{
    const auto first = std::min(sound.size(), static_cast<std::size_t>(std::max(from, 0.0) * 48000));
    const auto last = std::min(sound.size(), static_cast<std::size_t>(std::max(to, 0.0) * 48000));
    return testing::steadyToneLevel(std::span<const float>(sound).subspan(first, last - first), 48000, 440);
}

// The loudest sample of each half second, for a failure's message.
std::string halfSecondPeaks(const std::vector<float>& sound)
{
    std::string peaks;
    for (double from = 0; from * 48000 < static_cast<double>(sound.size()); from += 0.5)
        peaks += fmt::format("{:.1f}: {:.3f}  ", from, peakBetween(sound, from, from + 0.5));
    return peaks;
}

double seconds(std::optional<std::uint64_t> milliseconds)
{
    return static_cast<double>(milliseconds.value_or(0)) / 1000.0;
}

// The level of the tone in three seconds of what the ingest relays of `stream` now.
double ingestToneLevel(const std::string& stream)
{
    const ProcessResult read = testing::runHandled({.program = "/usr/bin/ffmpeg", .arguments = {"-v", "error",
        "-rw_timeout", "5000000", "-i", stream, "-t", "3", "-vn", "-ac", "1", "-ar", "48000", "-f", "f32le", "-"}}, 20s);
    std::vector<float> sound(read.output.size() / sizeof(float));
    std::memcpy(sound.data(), read.output.data(), sound.size() * sizeof(float));
    return testing::steadyToneLevel(sound, 48000, 440);
}

// Killed three seconds into a take and back two seconds later, as the issue found it: the Mic card
// and the page's microphone line say that the sound device went away and that the studio waits
// for it, the log has the line, the microphone is open again within a few seconds of the server's
// return with its name on the card, and so is the system sound that was on. The take, stopped
// with the record button, lasts as long as the clock said at the stop, picture and sound alike
// within a frame, decodes without an error, and holds the tone before the loss, silence while the
// server was away and the tone again after.
TEST(StudioSourceLoss, TheSoundServerRestartedMidTakeIsToldAndTheTakeKeepsItsSoundToTheStop)
{
    const testing::SoundServer::Restore restore;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const std::filesystem::path tone = testing::TestHome::path() / "tone.wav";
    ASSERT_EQ(testing::writeTone(tone, /*sampleRate=*/48000, /*channels=*/2, /*seconds=*/60).exit, (ProcessExit {0, false}));
    // The log the studio's start opens in its data folder.
    ASSERT_TRUE(Log::openFile(LegacyPaths {testing::TestHome::path()}.logFile()));

    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    StudioMenu& menu = studio.menu();
    auto* page = shownPage<StudioPreview>(menu, window, ShellSection::studio);
    ASSERT_TRUE(page);
    const WindowStudio& feeds = window.view().studio();
    // System sound on, as its switch turns it on.
    feeds.sources->setSystemAudio(true);
    feeds.preview->use(feeds.sources->choice());
    Compositor& compositor = feeds.preview->compositor();
    SourceCard* card = page->strip()->microphoneCard();
    ASSERT_TRUE(runUntil([&] { return feeds.devices->microphoneName() && card->isOn(); }, 20s))
        << card->name().toStdString() << " / " << feeds.devices->microphoneStatus();
    const QString name = card->name();
    auto player = testing::playSound(tone);
    ASSERT_TRUE(runUntil([&] { return compositor.recentSystemAudioLevel(Clock::now()) > 0.2F; }, 10s))
        << "the system sound hears the tone: " << feeds.preview->audioStatus();

    input.chord({XK_Control_L, XK_Shift_L, XK_r});
    ASSERT_TRUE(runUntil([&] { return std::holds_alternative<CapturePhases::Recording>(menu.captures().capture()); }))
        << menu.captures().recordNote();
    const std::filesystem::path movie = std::get<CapturePhases::Recording>(menu.captures().capture()).movie;
    const auto clock = [&] { return seconds(compositor.pictureMilliseconds(Clock::now())); };
    ASSERT_TRUE(runUntil([&] { return clock() >= 3.0; }, 20s)) << "the take's clock runs";

    // The kill comes between these two readings of the clock.
    const double killedAfter = clock();
    ASSERT_TRUE(testing::SoundServer::stop());
    const double killedBy = clock();
    const auto lost = Clock::now();
    player.reset();
    EXPECT_TRUE(runUntil([&] { return card->name() == gone && !card->isOn(); }, 5s))
        << card->name().toStdString() << " / " << feeds.devices->microphoneStatus();
    EXPECT_TRUE(runUntil([&] { return shows(*page, gone); }, 5s)) << "the page's microphone line says it too";
    SystemAudioCard* system = page->strip()->systemAudioCard();
    EXPECT_TRUE(runUntil([&] { return system->stateText() == "Waiting"; }, 5s))
        << "the System audio card waits for its sound: " << system->stateText().toStdString();
    EXPECT_TRUE(runUntil([] { return logSays("The sound server went away."); }, 5s)) << "the log has a line";
    save(window, "sound-server-gone-mid-take");

    ASSERT_TRUE(runUntil([&] { return Clock::now() - lost >= 2s; }, 5s));
    ASSERT_TRUE(testing::SoundServer::start());
    const auto back = Clock::now();
    player = testing::playSound(tone);
    EXPECT_TRUE(runUntil([&] { return card->name() == name && card->isOn(); }, 5s))
        << "the microphone is open again within a few seconds: " << card->name().toStdString() << " / "
        << feeds.devices->microphoneStatus();
    const double reopenedAt = clock();
    RecordProperty("microphone_reopened_after_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - back).count()));
    // The tone plays on the new server once its player has connected: the take carries it from
    // the moment the microphone hears it.
    const auto heard = [&](float (Compositor::*recent)(Clock::time_point) const) {
        return runUntil([&] { return (compositor.*recent)(Clock::now()) > 0.2F; }, 10s);
    };
    EXPECT_TRUE(heard(&Compositor::recentMicrophoneLevel)) << "the microphone hears the tone again";
    const double hearsAgainAt = clock();
    EXPECT_TRUE(heard(&Compositor::recentSystemAudioLevel)) << "the system sound is heard again: " << feeds.preview->audioStatus();
    EXPECT_TRUE(runUntil([&] { return system->isOn(); }, 5s)) << "its card is on again: " << system->stateText().toStdString();
    EXPECT_TRUE(logSays("is back")) << "the log says it is back";
    save(window, "sound-server-back-mid-take");

    ASSERT_TRUE(runUntil([&] { return clock() >= hearsAgainAt + 5.0; }, 20s));
    // The stop comes between the press and the first look that finds the take's clock gone.
    const auto origin = Clock::now() - std::chrono::milliseconds(compositor.pictureMilliseconds(Clock::now()).value_or(0));
    const double stoppedAt = clock();
    QTest::mouseClick(page->strip()->recordControl()->button(), Qt::LeftButton);
    double stoppedBy = 0;
    ASSERT_TRUE(runUntil([&] {
        if (compositor.pictureMilliseconds(Clock::now()))
            return false;
        stoppedBy = std::chrono::duration<double>(Clock::now() - origin).count();
        return true;
    }));
    ASSERT_TRUE(runUntil([&] { return std::holds_alternative<CapturePhases::Idle>(menu.captures().capture()); }, 30s))
        << menu.captures().recordNote();
    player.reset();
    Log::closeFile();
    EXPECT_EQ(menu.captures().recordNote(), "Saved the recording.");

    const auto probed = testing::probe(movie);
    ASSERT_TRUE(probed) << "ffprobe reads " << movie;
    const auto picture = probed->first("video");
    const auto sound = probed->first("audio");
    ASSERT_TRUE(picture && sound);
    const double frame = 1.0 / picture->frameRate;
    RecordProperty("picture_seconds", std::to_string(picture->duration));
    RecordProperty("sound_seconds", std::to_string(sound->duration));
    RecordProperty("clock_at_stop_seconds", std::to_string(stoppedAt));
    RecordProperty("clock_gone_by_seconds", std::to_string(stoppedBy));
    // The movie holds its last picture to the stop, its last frame starting by it.
    EXPECT_GE(picture->duration, stoppedAt - 0.001) << "the picture lasts as long as the clock said at the press";
    EXPECT_LE(picture->duration, stoppedBy + frame) << "and ends within a frame of the stop";
    EXPECT_NEAR(sound->duration, picture->duration, frame) << "the sound ends with the picture";
    EXPECT_EQ(testing::decodeErrors(movie), "");
    const std::vector<float> kept = testing::decodedSound(movie);
    const std::string figures = fmt::format(
        "killed between {:.2f} and {:.2f} s, open again at {:.2f} s, heard again at {:.2f} s, stopped at {:.2f} s; peaks {}",
        killedAfter, killedBy, reopenedAt, hearsAgainAt, stoppedAt, halfSecondPeaks(kept));
    EXPECT_GT(toneBetween(kept, 1.0, killedAfter - 0.3), 0.2) << "the tone before the server went; " << figures;
    EXPECT_LT(peakBetween(kept, killedBy + 0.3, reopenedAt - 0.3), 0.01) << "silence while it was away; " << figures;
    EXPECT_GT(toneBetween(kept, hearsAgainAt + 0.3, stoppedAt - 0.3), 0.2) << "the tone once it was back; " << figures;
}

// Killed while live and back two seconds later: the live page says the stream has no microphone
// while the server is away and stops saying it once the microphone is open again, the stream at
// the ingest carries the microphone's tone again without a restart, and the live take saved at the
// Stop holds picture and sound to the same end, decoding without an error.
TEST(StudioSourceLoss, TheSoundServerRestartedWhileLiveComesBackOnTheStreamAndInTheLiveTake)
{
    const char* port = std::getenv("OSTREL_TEST_RTMP_PORT");
    ASSERT_TRUE(port && *port && std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        << "needs the ingest and the session bus of scripts/test-services";
    const testing::KeyringDaemon keyring;
    ASSERT_NO_THROW(testing::waitUntilWritable(Keychain::standard()));
    const std::string ingest = "rtmp://127.0.0.1:" + std::string(port) + "/live";
    const testing::SoundServer::Restore restore;
    const std::filesystem::path tone = testing::TestHome::path() / "tone.wav";
    ASSERT_EQ(testing::writeTone(tone, /*sampleRate=*/48000, /*channels=*/2, /*seconds=*/120).exit, (ProcessExit {0, false}));

    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    StudioMenu& menu = studio.menu();
    auto* page = shownPage<GoLivePage>(menu, window, ShellSection::goLive);
    ASSERT_TRUE(page);
    const WindowStudio& feeds = window.view().studio();
    Compositor& compositor = feeds.preview->compositor();
    ASSERT_TRUE(runUntil([&] { return feeds.preview->image() != nullptr && feeds.devices->microphoneName(); }, 20s))
        << feeds.devices->microphoneStatus();
    const std::optional<std::string> name = feeds.devices->microphoneName();
    auto player = testing::playSound(tone);

    GoLivePageModel& model = page->model();
    DestinationDraft destination(nullptr, {}, {});
    destination.choice = DestinationChoice::rtmp;
    destination.name = "A";
    destination.url = ingest;
    destination.key = "sound-server";
    ASSERT_NO_THROW(model.saveDestination(destination));
    model.toggleDestination(model.presets()[0], true);
    QTest::mouseClick(page->button(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return page->message() == "Started."; }, 30s)) << page->message().toStdString();
    const std::optional<std::filesystem::path> take = menu.captures().liveProgramURL();
    ASSERT_TRUE(take) << "the live take records while live";
    const auto clock = [&] { return seconds(compositor.pictureMilliseconds(Clock::now())); };
    ASSERT_TRUE(runUntil([&] { return clock() >= 3.0; }, 20s));

    ASSERT_TRUE(testing::SoundServer::stop());
    const auto lost = Clock::now();
    player.reset();
    const QString missing = "No microphone in this stream.";
    EXPECT_TRUE(runUntil([&] { return feeds.devices->microphoneStatus() == gone.toStdString(); }, 5s))
        << feeds.devices->microphoneStatus();
    EXPECT_TRUE(runUntil([&] { return shows(*page, missing); }, 5s)) << "the live page says the microphone is gone";
    save(window, "sound-server-gone-while-live");

    ASSERT_TRUE(runUntil([&] { return Clock::now() - lost >= 2s; }, 5s));
    ASSERT_TRUE(testing::SoundServer::start());
    player = testing::playSound(tone);
    EXPECT_TRUE(runUntil([&] { return feeds.devices->microphoneName() == name; }, 5s))
        << "the microphone is open again within a few seconds: " << feeds.devices->microphoneStatus();
    EXPECT_TRUE(runUntil([&] { return compositor.recentMicrophoneLevel(Clock::now()) > 0.2F; }, 10s))
        << "the microphone hears the tone again";
    EXPECT_TRUE(runUntil([&] { return !shows(*page, missing); }, 10s)) << "the live page no longer says it is gone";
    // What the ingest relays now was encoded a while ago, longer on a busy machine: listen until
    // the tone comes.
    double level = 0;
    EXPECT_TRUE(runUntil([&] { return (level = ingestToneLevel(ingest + "/sound-server")) > 0.1; }, 60s))
        << "the stream carries the tone again: " << level;
    EXPECT_TRUE(compositor.isPublishing()) << "the stream went on without a restart";
    save(window, "sound-server-back-while-live");

    QTest::mouseClick(page->button(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return page->message() == "Saved the live take."; }, 30s)) << page->message().toStdString();
    player.reset();
    const auto probed = testing::probe(*take);
    ASSERT_TRUE(probed) << "ffprobe reads " << *take;
    const auto picture = probed->first("video");
    const auto sound = probed->first("audio");
    ASSERT_TRUE(picture && sound);
    RecordProperty("live_picture_seconds", std::to_string(picture->duration));
    RecordProperty("live_sound_seconds", std::to_string(sound->duration));
    EXPECT_NEAR(sound->duration, picture->duration, 1.0 / picture->frameRate) << "the sound ends with the picture";
    EXPECT_EQ(testing::decodeErrors(*take), "");
}

} // namespace
} // namespace ostrel::studiosourceloss
