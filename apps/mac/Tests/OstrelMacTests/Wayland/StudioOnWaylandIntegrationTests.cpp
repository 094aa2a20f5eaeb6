// The built OstrelMac on the headless Wayland session of the test services, started as scripts/run
// starts it inside a person's Wayland desktop (sway with Xwayland, the desktop portal, the test
// services' sound server): Qt runs it as a Wayland client, and its record chord typed into its
// window records a take that shows the desktop's colour and a window the test placed, where sway
// put them, with the microphone's tone. The next start shares the screen again without asking the
// desktop's chooser, and a cast the desktop takes away mid-take leaves a finished take whose
// picture and sound last to the Stop, and a stage and a screen card that say the display is lost.
// Clicks made there never enter a take, and the permissions row that gates them says why.
#include "App/PermissionProbe.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/CrashRecovery.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Platform/Permissions/LinuxPermissions.hpp"
#include "PortalScreenCastStandIn.hpp"
#include "PortalShortcutsStandIn.hpp"
#include "ProbedMovie.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "TakeFixtures.hpp"
#include "Takes/TakePaths.hpp"
#include "TestHome.hpp"
#include "SinkRecording.hpp"
#include "TestTone.hpp"
#include "Wait.hpp"
#include "WaylandSession.hpp"
#include "XTestInput.hpp"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
namespace Session = testing::WaylandSession;

constexpr std::uint32_t probeColour = 0x20C040;
// Where sway floats the studio's window (its own size, 1440 × 900) and the probe, side by side so
// the desktop's colour shows around both.
constexpr int studioX = 440;
constexpr int studioY = 140;
constexpr int probeX = 40;
constexpr int probeY = 300;
constexpr int probeWidth = 360;
constexpr int probeHeight = 400;

const std::filesystem::path& shots()
{
    static const std::filesystem::path folder = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    return folder;
}

// A take's frame at `seconds`, a quarter of the screen's size in each direction (each pixel taken
// from the screen's, not blended), as packed RGB.
constexpr int quarterWidth = 1920 / 4;
constexpr int quarterHeight = 1080 / 4;

std::string quarterFrame(const std::filesystem::path& movie, double seconds)
{
    return testing::rgbFrame(movie, seconds,
        "scale=" + std::to_string(quarterWidth) + ":" + std::to_string(quarterHeight) + ":flags=neighbor");
}

// The colour at the screen's (x, y) in a quarter frame.
std::uint32_t colourAt(const std::string& frame, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y / 4) * quarterWidth + static_cast<std::size_t>(x / 4)) * 3;
    return (std::uint32_t {static_cast<unsigned char>(frame[at])} << 16)
        | (std::uint32_t {static_cast<unsigned char>(frame[at + 1])} << 8) | static_cast<unsigned char>(frame[at + 2]);
}

bool near(std::uint32_t colour, std::uint32_t expected)
{
    for (const int shift : {16, 8, 0})
        if (std::abs(static_cast<int>((colour >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 16)
            return false;
    return true;
}

// What libwayland's log of a client's requests and events ("WAYLAND_DEBUG=client") says of its
// surfaces' frames: how many it asked for, and each surface destroyed while a frame it asked for
// was still unanswered ("wl_surface@21 owed wl_callback@39 (asked at 1234.567 ms, destroyed at
// 1235.120 ms)", on libwayland's clock).
struct FrameLog {
    int asked = 0;
    std::vector<std::string> owedAtDestroy;
};

FrameLog framesIn(const std::string& log)
{
    static const std::regex frame(R"(-> wl_surface@(\d+)\.frame\(new id wl_callback@(\d+)\))");
    static const std::regex done(R"(\] wl_callback@(\d+)\.done\()");
    static const std::regex destroyed(R"(-> wl_surface@(\d+)\.destroy\(\))");
    static const std::regex stamp(R"(^\[ *([0-9.]+)\])");
    FrameLog read;
    // Each surface's unanswered callbacks, with the time of their request.
    std::map<std::string, std::map<std::string, std::string>> owed;
    std::istringstream lines(log);
    std::smatch match;
    std::smatch at;
    for (std::string line; std::getline(lines, line);) {
        const std::string when = std::regex_search(line, at, stamp) ? at[1].str() : std::string("?");
        if (std::regex_search(line, match, frame)) {
            ++read.asked;
            owed[match[1]][match[2]] = when;
        } else if (std::regex_search(line, match, done)) {
            for (auto& [surface, callbacks] : owed)
                callbacks.erase(match[1]);
        } else if (std::regex_search(line, match, destroyed)) {
            for (const auto& [callback, asked] : owed[match[1]])
                read.owedAtDestroy.push_back("wl_surface@" + match[1].str() + " owed wl_callback@" + callback
                    + " (asked at " + asked + " ms, destroyed at " + when + " ms)");
            owed.erase(match[1]);
        }
    }
    return read;
}

// Where a decoded frame differs from the desktop's colour with the probe in place: the probe's
// corners and middle, and the desktop just outside each of its edges and far from it.
std::vector<std::string> sceneMisses(const std::string& frame)
{
    if (frame.size() != static_cast<std::size_t>(quarterWidth) * quarterHeight * 3)
        return {"a frame of " + std::to_string(frame.size()) + " bytes"};
    std::vector<std::string> misses;
    const auto expect = [&](int x, int y, std::uint32_t colour) {
        if (!near(colourAt(frame, x, y), colour))
            misses.push_back(std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(colourAt(frame, x, y)));
    };
    const int right = probeX + probeWidth;
    const int bottom = probeY + probeHeight;
    for (const auto& [x, y] : {std::pair {20, 20}, {1200, 60}, {200, 1060}, {probeX - 12, 500}, {right + 12, 500},
             {220, probeY - 12}, {220, bottom + 12}})
        expect(x, y, Session::background);
    // The terminal's cursor sits in its top left corner.
    for (const auto& [x, y] : {std::pair {probeX + 40, probeY + 40}, {right - 12, probeY + 12},
             {probeX + 12, bottom - 12}, {right - 12, bottom - 12}, {220, 500}})
        expect(x, y, probeColour);
    return misses;
}

class StudioOnWaylandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = Session::missing();
        ASSERT_TRUE(missing.empty()) << missing;
        ASSERT_TRUE(Session::sway({"for_window [app_id=\"ostrel\"] \"floating enable, move position "
            + std::to_string(studioX) + " " + std::to_string(studioY) + "\""}));
    }

    void TearDown() override
    {
        if (m_studio && !m_studio->waitFor(0ms)) {
            m_studio->terminate();
            if (!m_studio->waitFor(60s))
                m_studio->kill();
        }
        if (m_backendStopped) {
            EXPECT_TRUE(Session::services("start-portal-backend"));
        }
        if (m_stoppedPortal > 0)
            ::kill(m_stoppedPortal, SIGCONT);
    }

    // A person's Wayland session: the session's display, Xwayland's, runtime folder and bus.
    static std::map<std::string, std::string> sessionEnvironment()
    {
        std::map<std::string, std::string> environment = Session::environment();
        environment.insert({{"DISPLAY", Session::variable("OSTREL_TEST_WAYLAND_X_DISPLAY")},
            {"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "sway"}});
        return environment;
    }

    // The studio in that session, with a home of the test's own and any `more` of its environment.
    void startStudio(const std::map<std::string, std::string>& more = {})
    {
        const std::string home = testing::TestHome::path().string();
        std::map<std::string, std::string> environment = sessionEnvironment();
        environment.insert({{"OSTREL_HOME", home}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_HOME", home + "/.local/share"}});
        environment.insert(more.begin(), more.end());
        ProcessOptions options;
        options.program = testing::builtProgram("OstrelMac");
        options.environment = std::move(environment);
        // Qt picks its platform from the session, as in a person's desktop, not the tests' own.
        options.removedEnvironment = {"QT_QPA_PLATFORM"};
        m_studio = ChildProcess::launch(std::move(options));
        ASSERT_TRUE(testing::until([&] { return m_studio->standardOutput().find("first frame") != std::string::npos; }, 30s))
            << m_studio->standardOutput() << m_studio->standardError();
        // The chord goes to the window that has the focus.
        ASSERT_TRUE(testing::until([] { return Session::sway({"[app_id=\"ostrel\"] focus"}); }, 10s));
    }

    // The studio in that session, its session bus the one a stand-in portal serves.
    void startStudioOnBus(const std::string& busAddress)
    {
        const std::string home = testing::TestHome::path().string();
        std::map<std::string, std::string> environment = sessionEnvironment();
        environment.insert({{"OSTREL_HOME", home}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_HOME", home + "/.local/share"}});
        environment["DBUS_SESSION_BUS_ADDRESS"] = busAddress;
        ProcessOptions options;
        options.program = testing::builtProgram("OstrelMac");
        options.environment = std::move(environment);
        options.removedEnvironment = {"QT_QPA_PLATFORM"};
        m_studio = ChildProcess::launch(std::move(options));
    }

    void quitStudio()
    {
        m_studio->terminate();
        const auto ended = m_studio->waitFor(60s);
        ASSERT_TRUE(ended) << "the studio did not quit";
        EXPECT_EQ(*ended, (ProcessExit {0, false})) << m_studio->standardError();
        m_studio.reset();
    }

    static void pressRecordChord() { ASSERT_TRUE(Session::typeChord({"ctrl", "shift"}, "r")); }

    // The take being written (its ".part"), once the count-down is over.
    [[nodiscard]] std::filesystem::path recordingPart() const
    {
        std::optional<std::filesystem::path> found;
        EXPECT_TRUE(testing::until([&] {
            std::error_code error;
            for (auto entry = std::filesystem::recursive_directory_iterator(testing::TestHome::path(), error);
                 !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
                if (entry->path().string().ends_with(".mp4.part"))
                    found = entry->path();
            return found.has_value();
        }, 15s)) << m_studio->standardError();
        return found.value_or(std::filesystem::path());
    }

    // Waits until the take at `part` holds `seconds` of sound and picture.
    static bool recordedFor(const std::filesystem::path& part, double seconds)
    {
        return testing::until([&] {
            const auto growing = testing::probe(part);
            return growing && growing->duration >= seconds;
        }, 30s);
    }

    // Starts the studio beside a window that keeps the screen changing, and a take from its chord;
    // `part` is the take being written, once it holds `seconds`.
    void recordOnAMovingScreen(double seconds, std::filesystem::path& part,
        const std::map<std::string, std::string>& environment = {})
    {
        m_windows.push_back(Session::keepScreenMoving());
        ASSERT_NO_FATAL_FAILURE(startStudio(environment));
        pressRecordChord();
        part = recordingPart();
        ASSERT_FALSE(part.empty());
        ASSERT_TRUE(recordedFor(part, seconds));
    }

    // Stops the take with the chord and waits for its movie.
    static std::filesystem::path stopTake(const std::filesystem::path& part)
    {
        pressRecordChord();
        const std::filesystem::path movie = part.parent_path() / part.stem();
        EXPECT_TRUE(testing::until([&] { return std::filesystem::exists(movie) && !std::filesystem::exists(part); }, 60s));
        return movie;
    }

    // The desktop's portal backend goes away, and the studio says the display is lost.
    void loseTheDisplay()
    {
        ASSERT_TRUE(Session::services("stop-portal-backend"));
        m_backendStopped = true;
        ASSERT_TRUE(testing::until([&] {
            return m_studio->standardOutput().find("Display preview stopped. The display is not available.")
                != std::string::npos;
        }, 10s)) << m_studio->standardOutput();
    }

    // A refused press leaves nothing behind: no take folder or movie, catalog row or recovery
    // entry; the desktop, with the studio's words for the refusal, is kept as `shot`.
    static void expectNoTakeBehind(const char* shot)
    {
        const LegacyPaths paths {testing::TestHome::path()};
        const auto takeMade = [&] {
            std::error_code error;
            for (auto entry = std::filesystem::recursive_directory_iterator(paths.dotOstrel(), error);
                 !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
                if (entry->path().filename().string().starts_with("take-"))
                    return true;
            return false;
        };
        EXPECT_TRUE(testing::stillFalseAfter(takeMade, 5s)) << "no take folder or movie is made";
        ASSERT_TRUE(Session::screenshot(shots() / shot));
        EXPECT_TRUE(LibraryDesk::load(paths, FileManager::standard()).takes.empty()) << "no catalog row";
        EXPECT_TRUE(CrashRecovery::read(paths.dotOstrel(), FileManager::standard()).empty()) << "no recovery entry";
    }

    // The green pixels of the screen card's icon in a screenshot of the desktop, saved for the record.
    static int screenCardGreen()
    {
        const std::filesystem::path file = shots() / "wayland-display-lost.png";
        const QImage shot = Session::screenshot(file) ? QImage(QString::fromStdString(file.string())) : QImage();
        int green = 0;
        for (int y = studioY + 815; y < studioY + 860 && y < shot.height(); ++y)
            for (int x = studioX + 120; x < studioX + 165 && x < shot.width(); ++x) {
                const QColor colour = shot.pixelColor(x, y);
                green += colour.green() > colour.red() + 40 && colour.green() > colour.blue() + 40 ? 1 : 0;
            }
        return green;
    }

    // The light pixels of the stage in a screenshot of the desktop saved as `shot`: those of the band
    // across its middle, where it writes why it has no picture, and those elsewhere on it.
    struct StageInk {
        int words = 0;
        int elsewhere = 0;
    };
    static StageInk stageInk(const char* shot)
    {
        const std::filesystem::path file = shots() / shot;
        const QImage image = Session::screenshot(file) ? QImage(QString::fromStdString(file.string())) : QImage();
        constexpr int left = studioX + 153;
        constexpr int right = studioX + 1050;
        constexpr int top = studioY + 189;
        constexpr int bottom = studioY + 683;
        constexpr int middle = (top + bottom) / 2;
        StageInk ink;
        for (int y = top; y < bottom && y < image.height(); ++y)
            for (int x = left; x < right && x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                if (colour.red() + colour.green() + colour.blue() <= 150)
                    continue;
                ++(std::abs(y - middle) <= 16 ? ink.words : ink.elsewhere);
            }
        return ink;
    }

    std::unique_ptr<ChildProcess> m_studio;
    std::vector<std::unique_ptr<ChildProcess>> m_windows;
    bool m_backendStopped = false;
    int m_stoppedPortal = 0;
};

// A desktop whose portal frontend hangs (stopped here, as a busy or misconfigured one holds its
// callers): the studio's window shows as soon as on a desktop that answers, and SIGTERM ends the
// studio within two seconds, though its hot keys and permission rows are still waiting for an answer.
TEST_F(StudioOnWaylandTest, APortalThatDoesNotAnswerHoldsNeitherTheWindowNorTheQuit)
{
    using Clock = std::chrono::steady_clock;
    const int portal = Session::portalFrontend();
    ASSERT_GT(portal, 0) << "the session's portal frontend";
    ASSERT_EQ(::kill(portal, SIGSTOP), 0);
    m_stoppedPortal = portal;

    const auto started = Clock::now();
    startStudioOnBus(Session::bus());
    ASSERT_TRUE(testing::until([] { return Session::sway({"[app_id=\"ostrel\"] focus"}); }, 60s))
        << m_studio->standardError();
    const auto shown = Clock::now() - started;
    ::testing::Test::RecordProperty("window_shown_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(shown).count()));
    // Some 0.4 s on an idle machine with a portal that answers; a portal call's time-out is 10 s.
    EXPECT_LT(shown, 5s);

    // A while later, as a person waits for a window that then seems stuck.
    (void)testing::until([] { return false; }, 3s);
    const auto asked = Clock::now();
    m_studio->terminate();
    const auto ended = m_studio->waitFor(20s);
    const auto ending = Clock::now() - asked;
    ::testing::Test::RecordProperty("sigterm_ended_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(ending).count()));
    ASSERT_TRUE(ended) << "the studio did not end";
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << m_studio->standardError();
    EXPECT_LT(ending, 2s);
    m_studio.reset();
}

TEST_F(StudioOnWaylandTest, RecordsATakeFromItsChordWithTheDesktopThePlacedWindowAndTheMicrophone)
{
    // The studio's microphone is the default input: the monitor of an output of the test's own.
    const testing::PrivateSink sink(testing::SinkUse::asTheDefault);
    ASSERT_TRUE(sink.usable()) << "the sound server loads a null sink";
    auto probe = Session::placeWindow("ostrel-take-probe", probeColour, {"sleep", "600"}, probeX, probeY, probeWidth,
        probeHeight);
    ASSERT_TRUE(probe);
    m_windows.push_back(std::move(probe));
    const std::filesystem::path tone = testing::TestHome::path() / "tone.wav";
    ASSERT_EQ(testing::writeTone(tone, 48000, 1, 8).exit.status, 0);
    const int asked = Session::chooserAsks();
    ASSERT_NO_FATAL_FAILURE(startStudio());
    EXPECT_EQ(Session::chooserAsks(), asked + 1) << "the first start asks the desktop which screen to share";

    pressRecordChord();
    const std::filesystem::path part = recordingPart();
    ASSERT_FALSE(part.empty());
    {
        const auto player = testing::playSound(tone);
        ASSERT_TRUE(recordedFor(part, 5.0));
        ASSERT_TRUE(Session::screenshot(shots() / "wayland-record-page-recording.png"));
    }
    const std::filesystem::path movie = stopTake(part);
    const auto probed = testing::probe(movie);
    ASSERT_TRUE(probed) << "ffprobe reads the take";
    const auto video = probed->first("video");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->width, 1920);
    EXPECT_EQ(video->height, 1080);
    EXPECT_GE(video->duration, 5.0);
    EXPECT_NEAR(video->frameRate, 30, 2);
    for (const double at : {1.0, 4.0}) {
        const std::vector<std::string> misses = sceneMisses(quarterFrame(movie, at));
        EXPECT_TRUE(misses.empty()) << "at " << at << " s: " << ::testing::PrintToString(misses);
    }
    const auto volume = testing::meanVolume(movie.string());
    ASSERT_TRUE(volume) << "the take has sound";
    EXPECT_GT(*volume, -40) << "the tone reached the microphone";

    // The desktop's token is kept owner-only with the settings, and the next start shares the
    // screen with it, without asking again.
    const std::filesystem::path settings = testing::TestHome::path() / ".config" / "ostrel" / "user-defaults.json";
    EXPECT_EQ(std::filesystem::status(settings).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const nlohmann::json tokens = nlohmann::json::parse(testing::readText(settings)).value("ostrel.screenCast.restoreTokens",
        nlohmann::json::object());
    ASSERT_EQ(tokens.size(), 1u) << tokens.dump();
    const std::string token = tokens.begin()->value("token", std::string());
    ASSERT_FALSE(token.empty()) << tokens.dump();
    EXPECT_TRUE(m_studio->standardError().find(token) == std::string::npos) << "the token is never logged";
    EXPECT_TRUE(m_studio->standardOutput().find(token) == std::string::npos) << "the token is never logged";
    ASSERT_NO_FATAL_FAILURE(quitStudio());
    ASSERT_NO_FATAL_FAILURE(startStudio());
    EXPECT_EQ(Session::chooserAsks(), asked + 1) << "the second start shares the screen without asking";
}

// A cast the desktop takes away 3 s into a take, Stop pressed 8 s after: the stage and the screen
// card say at once that the display is lost, the log says so too, and the take, finished, holds
// picture and sound to the Stop, the picture standing still on its last frame. The take's clock is
// read from outside, between the test's own look at the take's first picture and its Stop press,
// and from its record press, past the count-down, to the saved movie.
TEST_F(StudioOnWaylandTest, ACastTheDesktopClosesMidTakeLeavesATakeWhosePictureAndSoundLastToTheStop)
{
    using Clock = std::chrono::steady_clock;
    constexpr double frame = 1.0 / 30;
    constexpr auto countDown = 3s;
    m_windows.push_back(Session::keepScreenMoving());
    ASSERT_NO_FATAL_FAILURE(startStudio());
    const auto pressed = Clock::now();
    pressRecordChord();
    const std::filesystem::path part = recordingPart();
    ASSERT_FALSE(part.empty());
    const auto begun = Clock::now();
    ASSERT_TRUE(recordedFor(part, 3.0));
    // The card lights once the window has drawn the streaming state, a while after on a busy desktop.
    EXPECT_TRUE(testing::until([&] { return screenCardGreen() > 20; }, 10s))
        << screenCardGreen() << " green pixels: the screen card is lit while the screen streams";

    ASSERT_NO_FATAL_FAILURE(loseTheDisplay());
    // The screen card under the stage goes dim (its icon loses its green) and says so in place of
    // the screen's name; the stage says it in place of the last picture.
    EXPECT_TRUE(testing::until([&] { return screenCardGreen() == 0; }, 10s)) << screenCardGreen() << " green pixels";
    const StageInk stage = stageInk("wayland-display-lost-mid-take.png");
    EXPECT_GT(stage.words, 200) << "a line of words in the middle of the stage";
    EXPECT_EQ(stage.elsewhere, 0) << "no picture around it";
    const auto atLoss = testing::probe(part);
    ASSERT_TRUE(atLoss);
    ASSERT_TRUE(recordedFor(part, atLoss->duration + 8.0));

    const auto stopping = Clock::now();
    const std::filesystem::path movie = stopTake(part);
    const auto saved = Clock::now();
    const auto probed = testing::probe(movie);
    ASSERT_TRUE(probed) << "ffprobe reads the take";
    const auto video = probed->first("video");
    const auto audio = probed->first("audio");
    ASSERT_TRUE(video);
    ASSERT_TRUE(audio);
    const auto seconds = [](Clock::duration span) { return std::chrono::duration<double>(span).count(); };
    EXPECT_GE(video->duration, seconds(stopping - begun) - frame) << "the picture lasts to the Stop";
    EXPECT_LE(video->duration, seconds(saved - pressed - countDown) + frame);
    EXPECT_NEAR(audio->duration, video->duration, frame) << "the sound lasts as long as the picture";
    EXPECT_EQ(testing::decodeErrors(movie), "");
    EXPECT_TRUE(testing::indexComesFirst(movie)) << "the take was finished";
    EXPECT_EQ(quarterFrame(movie, video->duration - 0.2).size(), std::size_t {quarterWidth * quarterHeight * 3})
        << "its last picture decodes";
    const std::string log = testing::readText(LegacyPaths {testing::TestHome::path()}.logFile());
    EXPECT_NE(log.find("Recording: the screen stopped during the take (The display is not available.)"),
        std::string::npos)
        << log;
}

// With the display lost there is nothing to record: the record chord is refused at once, and no
// take folder, catalog row or recovery entry is ever written for a movie that was never made.
TEST_F(StudioOnWaylandTest, ARecordPressWithTheDisplayLostIsRefusedAndLeavesNoTakeBehind)
{
    m_windows.push_back(Session::keepScreenMoving());
    ASSERT_NO_FATAL_FAILURE(startStudio());
    ASSERT_NO_FATAL_FAILURE(loseTheDisplay());
    EXPECT_TRUE(testing::until([&] { return screenCardGreen() == 0; }, 10s));

    pressRecordChord();
    ASSERT_NO_FATAL_FAILURE(expectNoTakeBehind("wayland-record-refused-display-lost.png"));
    ASSERT_NO_FATAL_FAILURE(quitStudio());
}

// A desktop whose portal frontend hangs from before the start: the screen waits for it, then says
// it does not answer, and a record press meanwhile is refused with that reason, leaving no take
// folder, movie, catalog row or recovery entry (so no banner of a take that did not finish). The
// studio goes on asking, and once the frontend answers the screen is shared and a press records a
// take that shows the desktop.
TEST_F(StudioOnWaylandTest, ARecordPressBeforeTheDesktopAnswersIsRefusedAndThePressAfterItRecordsTheDesktop)
{
    m_windows.push_back(Session::keepScreenMoving());
    const int portal = Session::portalFrontend();
    ASSERT_GT(portal, 0) << "the session's portal frontend";
    ASSERT_EQ(::kill(portal, SIGSTOP), 0);
    m_stoppedPortal = portal;
    startStudioOnBus(Session::bus());
    ASSERT_TRUE(testing::until([] { return Session::sway({"[app_id=\"ostrel\"] focus"}); }, 60s))
        << m_studio->standardError();
    const auto says = [&](const std::string& line) {
        return testing::until([&] { return m_studio->standardOutput().find(line) != std::string::npos; }, 90s);
    };
    ASSERT_TRUE(says("The desktop does not answer.")) << m_studio->standardOutput();

    pressRecordChord();
    ASSERT_NO_FATAL_FAILURE(expectNoTakeBehind("wayland-record-refused-desktop-unanswered.png"));

    ASSERT_EQ(::kill(portal, SIGCONT), 0);
    m_stoppedPortal = 0;
    ASSERT_TRUE(says("OstrelMac preview: first frame")) << m_studio->standardOutput();
    pressRecordChord();
    const std::filesystem::path part = recordingPart();
    ASSERT_FALSE(part.empty());
    ASSERT_TRUE(recordedFor(part, 2.0));
    const std::filesystem::path movie = stopTake(part);
    const auto probed = testing::probe(movie);
    ASSERT_TRUE(probed) << "ffprobe reads the take";
    const std::string frame = quarterFrame(movie, 1.0);
    ASSERT_EQ(frame.size(), std::size_t {quarterWidth * quarterHeight * 3});
    EXPECT_TRUE(near(colourAt(frame, 1200, 60), Session::background)) << colourAt(frame, 1200, 60);
    ASSERT_NO_FATAL_FAILURE(quitStudio());
}

// A desktop whose portal binds global shortcuts but offers no screen casting (a stand-in on a bus
// of its own): the stage and the header say that the desktop shares no screen, the record hot key
// is refused with that reason and leaves no take folder, catalog row or recovery entry, and nothing
// the studio prints or logs speaks of another platform's words.
TEST_F(StudioOnWaylandTest, ADesktopWithoutScreenSharingRefusesARecordPressAndSaysWhy)
{
    fakes::PortalShortcutsStandIn portal;
    startStudioOnBus(portal.busAddress());
    const auto printed = [&](const std::string& line) {
        return testing::until([&] { return m_studio->standardOutput().find(line) != std::string::npos; }, 60s);
    };
    ASSERT_TRUE(printed("OstrelMac preview: The desktop offers no screen sharing.\n")) << m_studio->standardOutput();
    ASSERT_TRUE(testing::until([&] { return !portal.bindings().empty(); }, 30s)) << "the hot keys are bound";
    ASSERT_TRUE(testing::until([] { return Session::sway({"[app_id=\"ostrel\"] focus"}); }, 10s));

    portal.press("record");
    ASSERT_NO_FATAL_FAILURE(expectNoTakeBehind("wayland-record-refused-no-screen-sharing.png"));
    m_studio->terminate();
    const auto ended = m_studio->waitFor(60s);
    ASSERT_TRUE(ended) << "the studio did not quit";
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << m_studio->standardError();
    const std::string printedAndLogged
        = m_studio->standardOutput() + m_studio->standardError()
        + testing::readText(LegacyPaths {testing::TestHome::path()}.logFile());
    // Nothing in General could give the desktop what it lacks: no line says there is access to change.
    EXPECT_EQ(printedAndLogged.find("Screen Recording is off"), std::string::npos) << printedAndLogged;
    for (const char* theirs : {"macOS", "this Mac", "Finder", "Keychain"})
        EXPECT_EQ(printedAndLogged.find(theirs), std::string::npos) << theirs << " in:\n" << printedAndLogged;
    m_studio.reset();
}

// A desktop busy with its screen chooser answers a Close only once the chooser is done (a stand-in
// on a bus of its own, 15 s late, serving nothing else meanwhile): the studio, asked to quit while
// the chooser is open, ends within three seconds all the same.
TEST_F(StudioOnWaylandTest, AQuitWhileTheDesktopsChooserIsOpenEndsWithinThreeSeconds)
{
    fakes::PortalScreenCastStandIn portal(fakes::PortalScreenCastStandIn::Dialog::leftOpen, 15s);
    startStudioOnBus(portal.busAddress());
    ASSERT_TRUE(testing::until([&] { return portal.dialogs() >= 1; }, 30s)) << m_studio->standardError();
    const auto asked = std::chrono::steady_clock::now();
    m_studio->terminate();
    const auto ended = m_studio->waitFor(20s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    ASSERT_TRUE(ended) << "the studio did not quit";
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << m_studio->standardError();
    EXPECT_LT(took, 3000ms) << "the quit waited for the desktop";
    EXPECT_TRUE(testing::until([&] { return portal.closedRequests().size() == 1; }, 20s)) << "the chooser is closed";
    m_studio.reset();
}

// Qt's Wayland plugin and its frame thread both free a frame callback the compositor answers as the
// window hides, and the process aborts when the two meet. A studio quit while its window paints (a
// take recording, the stage moving) hides no window that still waits for a frame: the compositor
// has answered every frame the window asked for before its surface goes.
TEST_F(StudioOnWaylandTest, AQuitWhileTheWindowPaintsHidesNoWindowThatStillWaitsForAFrame)
{
    std::filesystem::path part;
    ASSERT_NO_FATAL_FAILURE(recordOnAMovingScreen(1.0, part, {{"WAYLAND_DEBUG", "client"}}));
    m_studio->terminate();
    const auto ended = m_studio->waitFor(60s);
    ASSERT_TRUE(ended) << "the studio did not quit";
    const FrameLog frames = framesIn(m_studio->standardError());
    EXPECT_EQ(*ended, (ProcessExit {0, false}));
    EXPECT_GT(frames.asked, 10) << "the window painted while the take recorded";
    EXPECT_TRUE(frames.owedAtDestroy.empty()) << ::testing::PrintToString(frames.owedAtDestroy);
    m_studio.reset();
}

// On a desktop whose portal binds global shortcuts (a stand-in on a bus of its own), the studio's
// window is exported through the compositor's xdg-foreign and named as the parent of the desktop's
// dialog, and the studio is named to the portal by its desktop entry's bind of the keys.
TEST_F(StudioOnWaylandTest, TheDesktopsShortcutsDialogIsGivenTheStudioWindowAsItsParent)
{
    fakes::PortalShortcutsStandIn portal;
    portal.chooseTriggers({{"record", "Ctrl+Alt+R"}});
    startStudioOnBus(portal.busAddress());
    ASSERT_TRUE(testing::until([&] {
        const auto bound = portal.bindings();
        return !bound.empty() && !bound.back().parentWindow.empty();
    }, 30s)) << (portal.bindings().empty() ? std::string("no binding") : "parent \"" + portal.bindings().back().parentWindow + "\"")
             << m_studio->standardError();
    const std::string parent = portal.bindings().back().parentWindow;
    EXPECT_TRUE(parent.starts_with("wayland:")) << parent;
    EXPECT_GT(parent.size(), std::string("wayland:").size()) << parent;
    ASSERT_NO_FATAL_FAILURE(quitStudio());
}

// Xwayland sees the clicks of its own clients and of XTest, and an X11 click recorder would take
// them with a pointer position that is stale over Wayland windows. Such clicks, sent while a take
// records, must not reach it; and the row that gates clicks says what this desktop lacks.
TEST_F(StudioOnWaylandTest, ClicksXwaylandSeesNeverEnterATakeAndTheClicksRowSaysWhy)
{
    std::filesystem::path part;
    ASSERT_NO_FATAL_FAILURE(recordOnAMovingScreen(1.0, part));

    const char* ownDisplay = std::getenv("DISPLAY");
    const std::string restore = ownDisplay ? ownDisplay : "";
    ::setenv("DISPLAY", Session::variable("OSTREL_TEST_WAYLAND_X_DISPLAY").c_str(), 1);
    testing::XTestInput xwayland;
    ::setenv("DISPLAY", restore.c_str(), 1);
    ASSERT_TRUE(xwayland.connected()) << "Xwayland answers";
    for (const auto& [x, y] : {std::pair {300, 300}, {900, 500}, {1500, 800}}) {
        xwayland.moveTo(x, y);
        xwayland.button(1, true);
        xwayland.sync();
        const auto sofar = testing::probe(part);
        ASSERT_TRUE(recordedFor(part, (sofar ? sofar->duration : 0) + 0.3)) << "the button is held a while";
        xwayland.button(1, false);
        xwayland.sync();
    }
    ASSERT_TRUE(recordedFor(part, 3.0));
    const std::filesystem::path movie = stopTake(part);
    ASSERT_TRUE(testing::probe(movie)) << "ffprobe reads the take";
    // A take with no clicks has no timeline of them.
    const std::filesystem::path timeline = TakePaths::sibling(movie, "timeline.json");
    EXPECT_FALSE(std::filesystem::exists(timeline)) << testing::readText(timeline);

    // The rows as the studio reads them in this session (it has no input devices).
    LinuxPermissions permissions("/dev", sessionEnvironment());
    const PermissionReading reading = PermissionProbe::read(permissions);
    ASSERT_EQ(reading.rows.size(), 5u);
    EXPECT_EQ(reading.rows[0].state, ConsentMark::granted) << "the portal shares the screen";
    EXPECT_EQ(reading.rows[3].id, "accessibility");
    EXPECT_EQ(reading.rows[3].state, ConsentMark::unsupported);
    EXPECT_EQ(reading.rows[4].state, ConsentMark::unsupported) << "the wlroots portal has no global shortcuts";
    std::error_code error;
    const bool noDevices = !std::filesystem::exists("/dev/input", error);
    EXPECT_EQ(reading.clicksDetail.value_or("").rfind("Clicks are not recorded: the desktop gives no pointer position", 0), 0u)
        << reading.clicksDetail.value_or("(none)");
    if (noDevices) {
        EXPECT_EQ(reading.clicksDetail.value_or(""),
            "Clicks are not recorded: the desktop gives no pointer position, and Ostrel finds no pointer device.");
    }
}

} // namespace
} // namespace ostrel
