// The recording flow of the studio controller over fakes: the count-down on the fake timer, the
// start's claim on the window's compositor, the stop's background work, and the one capture
// phase that every window shares.
#include "Controllers/StudioMenu.hpp"

#include "App/StageReadings.hpp"
#include "Capture/IsoRequest.hpp"
#include "Capture/ProjectSourceList.hpp"
#include "Capture/ProjectSourcePreviews.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/CrashRecovery.hpp"
#include "Library/LibraryFiling.hpp"
#include "Library/LibraryFolders.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "PixelFixtures.hpp"
#include "StudioRig.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

struct Studio {
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    WindowStudio a = rig.window();
    WindowStudio b = rig.window();

    Studio()
    {
        menu.attach("A", a);
        menu.open(ShellSection::quick, "A");
    }

    std::vector<CrashRecovery::Item> journal() const
    {
        return CrashRecovery::read(LegacyPaths {SourceBoard::defaultHome()}.dotOstrel(), FileManager::standard());
    }
};

template<typename Phase>
bool is(const StudioMenu& menu)
{
    return std::holds_alternative<Phase>(menu.captures().capture());
}

TEST(StudioMenuRecordingTests, RecordCountsDownThreeSecondsThenRecordsAndStopsInTheOwningWindow)
{
    Studio studio;
    studio.menu.perform("record", LiveProgram::ExplicitStop::menu);
    ASSERT_EQ(studio.menu.captures().capture(), CapturePhase(CapturePhases::Counting {CaptureKind::quick, 3, 1}));
    for (const int left : {2, 1}) {
        studio.rig.timer.advance(1s);
        EXPECT_EQ(std::get<CapturePhases::Counting>(studio.menu.captures().capture()).secondsLeft, left);
    }
    studio.rig.timer.advance(1s);
    ASSERT_TRUE(is<CapturePhases::Starting>(studio.menu));
    studio.rig.settle(); // the take's place is made off the main thread
    ASSERT_TRUE(is<CapturePhases::Recording>(studio.menu)) << studio.menu.captures().recordNote();
    const std::filesystem::path movie = std::get<CapturePhases::Recording>(studio.menu.captures().capture()).movie;
    EXPECT_EQ(movie.filename().string().substr(0, 5), "take-");
    EXPECT_EQ(studio.menu.captures().recordNote(), "Recording.");
    EXPECT_TRUE(studio.a.preview->compositor().isRecording());
    EXPECT_EQ(studio.rig.pollersMade, 1) << "the poller is made only when the start is adopted";
    const auto journal = studio.journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].kind, "recording");
    EXPECT_EQ(journal[0].path, movie.string());

    // B takes focus; A records on, and Stop stops A.
    studio.menu.attach("B", studio.b);
    studio.menu.focus("B");
    EXPECT_TRUE(studio.a.preview->compositor().isRecording());
    studio.menu.toggleRecord();
    EXPECT_EQ(studio.menu.captures().recordNote(), "Saving the recording.");
    EXPECT_EQ(studio.menu.captures().captureNote(), "Saving the recording.");
    studio.rig.settle();
    EXPECT_FALSE(studio.a.preview->compositor().isRecording());
    EXPECT_TRUE(is<CapturePhases::Idle>(studio.menu));
    // No program recorder writes the movie yet, so the take reports that it did not save and its
    // recovery entry stays for the next start.
    EXPECT_EQ(studio.menu.captures().recordNote(), "Recording did not save.");
    EXPECT_EQ(studio.journal().size(), 1u);
}

// While a take records the banner offers nothing: not the take, whose entry is the one a crash
// now would leave, nor an older one. No answer of a banner drawn before the take began closes an
// entry. Once the take ends with its entry open (it did not save), both are offered again.
TEST(StudioMenuRecordingTests, WhileATakeRecordsNoOfferShowsAndNoAnswerClosesItsEntry)
{
    Studio studio;
    const std::string older = (testing::TestHome::path() / "older.mp4").string();
    studio.menu.recovery().note("recording", older);
    studio.menu.perform("record", LiveProgram::ExplicitStop::menu);
    studio.rig.timer.advance(3s);
    studio.rig.settle();
    ASSERT_TRUE(is<CapturePhases::Recording>(studio.menu)) << studio.menu.captures().recordNote();
    const std::string movie = std::get<CapturePhases::Recording>(studio.menu.captures().capture()).movie.string();
    const std::vector<LibraryRecovery> offers = studio.menu.recovery().offers();
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_TRUE(studio.menu.recovery().bannerOffers().empty());

    for (const LibraryRecovery& offer : offers) {
        SCOPED_TRACE(offer.path);
        studio.menu.recovery().dismiss(offer.id);
        studio.menu.recovery().open(offer.id, "A");
        EXPECT_EQ(studio.journal().size(), 2u) << "an answer closed an entry";
        EXPECT_EQ(studio.menu.windows().pages().page("A").section, ShellSection::quick);
    }
    EXPECT_EQ(LibraryDesk::load(LegacyPaths {SourceBoard::defaultHome()}, FileManager::standard()).recovery, offers);

    studio.menu.toggleRecord();
    studio.rig.settle();
    ASSERT_EQ(studio.menu.captures().recordNote(), "Recording did not save.");
    std::vector<std::string> offered;
    for (const LibraryRecovery& offer : studio.menu.recovery().bannerOffers())
        offered.push_back(offer.path);
    std::vector<std::string> both {older, movie};
    std::sort(offered.begin(), offered.end());
    std::sort(both.begin(), both.end());
    EXPECT_EQ(offered, both);
}

TEST(StudioMenuRecordingTests, OnTheStudioPageTheMenuStartsAtOnceAndTheHotKeyStopCancelsAStart)
{
    Studio studio;
    studio.menu.open(ShellSection::studio, "A");
    studio.menu.toggleRecord();
    ASSERT_TRUE(is<CapturePhases::Starting>(studio.menu));
    // Cancelled before the posted start ran: the start finds it no longer owns the phase.
    studio.menu.perform("stop", LiveProgram::ExplicitStop::shortcut);
    EXPECT_TRUE(is<CapturePhases::Idle>(studio.menu));
    studio.rig.settle();
    EXPECT_TRUE(is<CapturePhases::Idle>(studio.menu));
    EXPECT_FALSE(studio.a.preview->compositor().isRecording());
    EXPECT_EQ(studio.rig.pollersMade, 0);

    studio.menu.toggleRecord();
    studio.rig.settle();
    EXPECT_TRUE(is<CapturePhases::Recording>(studio.menu));
}

TEST(StudioMenuRecordingTests, ATakeStartsBeforeTheLayoutMigrationOfALargeHomeAndNeverOnTheMainThread)
{
    Studio studio;
    // Older takes loose in the recording folder (the data folder without a settings file): the
    // start's migration moves each of them into the dated layout.
    const std::filesystem::path root = LegacyPaths {SourceBoard::defaultHome()}.dotOstrel();
    std::vector<std::filesystem::path> loose;
    for (int minute = 0; minute < 300; ++minute) {
        char name[40];
        std::snprintf(name, sizeof name, "take-2024-03-07-%02d%02d.mp4", minute / 60, minute % 60);
        loose.push_back(root / name);
        testing::writeText(loose.back(), "older take");
    }
    studio.menu.open(ShellSection::studio, "A");
    studio.menu.toggleRecord();
    studio.rig.main.drain();
    ASSERT_TRUE(is<CapturePhases::Starting>(studio.menu));
    EXPECT_FALSE(std::filesystem::exists(root / "takes")) << "the main thread made no file of the start";
    ASSERT_EQ(studio.rig.background.pending(), 1U);

    // The take's place, then the claim on the main thread: the take records while every older
    // take still waits for the migration.
    ASSERT_TRUE(studio.rig.background.runNext());
    studio.rig.main.drain();
    ASSERT_TRUE(is<CapturePhases::Recording>(studio.menu)) << studio.menu.captures().recordNote();
    const std::filesystem::path movie = std::get<CapturePhases::Recording>(studio.menu.captures().capture()).movie;
    EXPECT_TRUE(std::filesystem::is_directory(movie.parent_path()));
    EXPECT_EQ(studio.journal().size(), 1U) << "the recording is noted before the migration runs";
    for (const std::filesystem::path& take : loose)
        ASSERT_TRUE(std::filesystem::exists(take)) << take;
    EXPECT_FALSE(std::filesystem::exists(root / "take-layout.json"));

    studio.rig.settle();
    EXPECT_TRUE(is<CapturePhases::Recording>(studio.menu));
    for (const std::filesystem::path& take : loose)
        EXPECT_FALSE(std::filesystem::exists(take)) << take;
    EXPECT_TRUE(std::filesystem::exists(root / "takes/2024/03/07/take-2024-03-07-0000/take-2024-03-07-0000.mp4"));
    EXPECT_TRUE(std::filesystem::is_directory(movie.parent_path())) << "the new take stays where it records";
    EXPECT_TRUE(std::filesystem::exists(root / "take-layout.json"));
}

// A window whose preview streams one screen through the fake screen capture, on the quick page.
struct ScreenStudio {
    testing::StudioRig rig;
    StudioMenu menu {services()};
    WindowStudio window = rig.window();
    // The preview's draw queue where the test runs it (runDraws); else the sink's own.
    std::vector<std::function<void()>> draws;

    explicit ScreenStudio(bool testRunsDraws = false)
    {
        DisplayPreview::Services previewServices = rig.previewServices();
        if (testRunsDraws)
            previewServices.drawQueue = [this](std::function<void()> draw) { draws.push_back(std::move(draw)); };
        window.preview = std::make_shared<DisplayPreview>(std::make_shared<Compositor>(), std::move(previewServices));
        menu.attach("A", window);
        menu.open(ShellSection::quick, "A");
    }

    // Runs the queued draws and what they hand the main thread.
    void runDraws()
    {
        while (!draws.empty()) {
            const std::function<void()> draw = std::move(draws.front());
            draws.erase(draws.begin());
            draw();
        }
        rig.settle();
    }

    StudioMenu::Services services()
    {
        rig.permissions.setStates({AccessState::granted});
        rig.content.setScreens({ShareableScreen {1, {0, 0, 1920, 1080}, "Built-in", "built-in"}});
        return rig.services();
    }
};

// A screen that stopped streaming by itself (its display lost, or the desktop shared nothing)
// leaves nothing to record: the start is refused with the reason, before any file, catalog row or
// recovery entry is made, whether the screen went before the press or during the count-down.
TEST(StudioMenuRecordingTests, AStartWithNoScreenSharedIsRefusedWithTheReasonAndLeavesNoTakeBehind)
{
    for (const bool duringCountDown : {false, true}) {
        SCOPED_TRACE(duringCountDown ? "lost during the count-down" : "lost before the press");
        ScreenStudio studio;
        testing::StudioRig& rig = studio.rig;
        StudioMenu& menu = studio.menu;
        WindowStudio& window = studio.window;
        window.preview->start();
        ASSERT_TRUE(rig.screenCapture.latest() && rig.screenCapture.latest()->isRunning()) << window.preview->status();
        const auto lose = [&] {
            rig.screenCapture.latest()->emitStop("The display is not available.");
            rig.settle();
        };
        if (!duringCountDown)
            lose();
        menu.perform("record", LiveProgram::ExplicitStop::menu);
        if (duringCountDown) {
            ASSERT_TRUE(is<CapturePhases::Counting>(menu));
            lose();
            rig.timer.advance(3s);
        }
        rig.settle();
        EXPECT_TRUE(is<CapturePhases::Idle>(menu));
        EXPECT_EQ(menu.captures().recordNote(), "Recording did not start: no screen is shared. The display is not available.");
        EXPECT_FALSE(window.preview->compositor().isRecording());
        const std::filesystem::path root = LegacyPaths {SourceBoard::defaultHome()}.dotOstrel();
        EXPECT_FALSE(std::filesystem::exists(root / "takes")) << "no take folder is made";
        EXPECT_TRUE(CrashRecovery::read(root, FileManager::standard()).empty()) << "no recovery entry is written";
        EXPECT_EQ(rig.pollersMade, 0);
    }
}

// The refusal stands while nothing is shared, and goes from the header, the side pane and the line
// under the timer once the screen is shared again and its picture shows.
TEST(StudioMenuRecordingTests, TheNoScreenRefusalGoesOnceAScreenIsSharedAndThePreviewIsLive)
{
    for (const bool duringCountDown : {false, true}) {
        SCOPED_TRACE(duringCountDown ? "refused at the count-down's end" : "refused at the press");
        ScreenStudio studio;
        testing::StudioRig& rig = studio.rig;
        StudioMenu& menu = studio.menu;
        WindowStudio& window = studio.window;
        window.preview->start();
        ASSERT_TRUE(rig.screenCapture.latest() && rig.screenCapture.latest()->isRunning()) << window.preview->status();
        if (!duringCountDown)
            rig.screenCapture.latest()->emitStop("The desktop did not share the screen.");
        rig.settle();
        menu.perform("record", LiveProgram::ExplicitStop::menu);
        if (duringCountDown) {
            rig.screenCapture.latest()->emitStop("The desktop did not share the screen.");
            rig.settle();
            rig.timer.advance(3s);
        }
        rig.settle();
        const std::string refusal = "Recording did not start: no screen is shared. The desktop did not share the screen.";
        ASSERT_EQ(menu.captures().recordNote(), refusal);
        ASSERT_EQ(menu.captures().captureNote(), refusal);

        window.preview->use(window.preview->choice());
        rig.settle();
        rig.timer.advance(1s);
        EXPECT_EQ(menu.captures().recordNote(), refusal) << "shared, but no picture yet";
        ASSERT_TRUE(rig.screenCapture.latest()->emitFrame(testing::greyPicture(960, 540, 90)));
        EXPECT_TRUE(testing::until([&] {
            rig.settle();
            return window.preview->image() != nullptr;
        }, 10s)) << "the preview is live";
        rig.timer.advance(1s);
        EXPECT_EQ(menu.captures().recordNote(), "Not recording.");
        EXPECT_EQ(menu.captures().captureNote(), "");
    }
}

// A screen whose stream waits for the desktop (still busy with an earlier request) shows no
// stale picture but the wait, and a take cannot start before its first picture: it would lack the
// sound from the press on. The press is refused with the reason until the picture shows.
TEST(StudioMenuRecordingTests, ARecordPressWhileTheScreenWaitsForTheDesktopIsRefusedUntilItsPictureShows)
{
    ScreenStudio studio;
    testing::StudioRig& rig = studio.rig;
    DisplayPreview& preview = *studio.window.preview;
    preview.start();
    const std::shared_ptr<FakeScreenStream> stream = rig.screenCapture.latest();
    ASSERT_TRUE(stream && stream->isRunning()) << preview.status();
    const auto pictureShows = [&] {
        return stream->emitFrame(testing::greyPicture(960, 540, 90)) && testing::until([&] {
            rig.settle();
            return preview.image() != nullptr;
        }, 10s);
    };
    ASSERT_TRUE(pictureShows());

    stream->emitWaiting("Waiting for the desktop…");
    rig.settle();
    EXPECT_EQ(preview.status(), "Waiting for the desktop…");
    EXPECT_EQ(preview.image(), nullptr) << "the stale picture goes";
    studio.menu.perform("record", LiveProgram::ExplicitStop::menu);
    rig.timer.advance(3s);
    rig.settle();
    EXPECT_TRUE(is<CapturePhases::Idle>(studio.menu));
    EXPECT_EQ(studio.menu.captures().recordNote(),
        "Recording did not start: no screen is shared yet. Waiting for the desktop…");
    EXPECT_FALSE(preview.compositor().isRecording());
    EXPECT_FALSE(std::filesystem::exists(LegacyPaths {SourceBoard::defaultHome()}.dotOstrel() / "takes"));

    ASSERT_TRUE(pictureShows());
    EXPECT_EQ(preview.streamWaiting(), std::nullopt);
    rig.timer.advance(1s);
    EXPECT_EQ(studio.menu.captures().recordNote(), "Not recording.");
}

// Each state in which the screen has no picture to record, met by a studio change, a record press
// (with its count-down) and the hot key: the stage never shows the last picture again, the stage,
// the screen card and the header all say the state's words, and a press is refused with them as
// its reason, leaving no take behind, until the screen's picture shows. A display stream that
// stops exists on X11 as on a desktop that shares whole monitors; the waits only there.
TEST(StudioMenuRecordingTests, EveryStateWithoutAPictureShowsItsWordsAndRefusesARecordPress)
{
    struct State {
        const char* name;
        bool wholeMonitors;
        std::string words;
        std::string refusal;
        bool stops;
    };
    const std::string waiting = "Waiting for the desktop…";
    const std::string unanswered = "The desktop does not answer.";
    const std::string lost = "The display is not available.";
    const std::vector<State> states {
        {"asked for, the chooser open, or earlier Closes unanswered", true, waiting,
            "Recording did not start: no screen is shared yet. " + waiting, false},
        {"the desktop does not answer", true, unanswered, "Recording did not start: no screen is shared yet. " + unanswered,
            false},
        {"lost on a desktop that shares monitors", true, lost, "Recording did not start: no screen is shared. " + lost, true},
        {"lost on X11", false, lost, "Recording did not start: no screen is shared. " + lost, true},
    };
    enum class Action { studioChange, recordPress, hotKey };
    for (const State& state : states) {
        for (const Action action : {Action::studioChange, Action::recordPress, Action::hotKey}) {
            SCOPED_TRACE(std::string(state.name) + ", " + std::to_string(static_cast<int>(action)));
            ScreenStudio studio(/*testRunsDraws=*/true);
            testing::StudioRig& rig = studio.rig;
            rig.screenCapture.setKeepsWindowsOut(!state.wholeMonitors);
            DisplayPreview& preview = *studio.window.preview;
            preview.start();
            const std::shared_ptr<FakeScreenStream> stream = rig.screenCapture.latest();
            ASSERT_TRUE(stream && stream->isRunning()) << preview.status();
            ASSERT_TRUE(stream->emitFrame(testing::greyPicture(960, 540, 90)));
            studio.runDraws();
            ASSERT_NE(preview.image(), nullptr);
            if (state.stops)
                stream->emitStop(state.words);
            else
                stream->emitWaiting(state.words);
            studio.runDraws();
            const auto header = [&] {
                return StageReadings::chip(false, false, "",
                    StageReadings::shownNote(studio.menu.captures().recordNote(), preview.missingPicture()), std::nullopt)
                    .text;
            };
            const auto saysTheState = [&](const std::string& headerWords) {
                EXPECT_EQ(preview.image(), nullptr) << "no stale picture";
                EXPECT_EQ(preview.missingPicture(), std::optional(state.words)) << "the stage and the screen card";
                EXPECT_EQ(header(), headerWords);
            };
            saysTheState(state.words);

            switch (action) {
            case Action::studioChange:
                preview.noteStudioChanged();
                break;
            case Action::recordPress:
                studio.menu.perform("record", LiveProgram::ExplicitStop::menu);
                break;
            case Action::hotKey:
                studio.menu.perform("record", LiveProgram::ExplicitStop::shortcut);
                break;
            }
            studio.runDraws();
            rig.timer.advance(3s);
            rig.settleOnWorkers();
            rig.timer.advance(1s);
            studio.runDraws();
            const bool pressed = action != Action::studioChange;
            saysTheState(pressed ? state.refusal : state.words);
            EXPECT_TRUE(is<CapturePhases::Idle>(studio.menu));
            EXPECT_EQ(studio.menu.captures().recordNote(), pressed ? state.refusal : "Not recording.");
            EXPECT_FALSE(preview.compositor().isRecording());
            EXPECT_FALSE(std::filesystem::exists(LegacyPaths {SourceBoard::defaultHome()}.dotOstrel() / "takes"));
        }
    }
}

// A platform that gives no screen capture (its access off, or a desktop portal without screen
// casting) opens no stream: the stage and the header say why, and a record press is refused with it
// before any file, catalog row or recovery entry is made, until the screen can be captured.
TEST(StudioMenuRecordingTests, AScreenWithNoCaptureToOpenSaysWhyAndRefusesARecordPress)
{
    struct Case {
        AccessState screen;
        std::string words;
        std::string status; // the printed line and the stage's description
    };
    for (const Case& item : {Case {AccessState::unsupported, "The desktop offers no screen sharing.",
                                 "The desktop offers no screen sharing."},
             Case {AccessState::denied, "Screen Recording is off for OstrelMac.", DisplayPreview::permissionStatus}}) {
        SCOPED_TRACE(item.words);
        ScreenStudio studio;
        testing::StudioRig& rig = studio.rig;
        DisplayPreview& preview = *studio.window.preview;
        rig.permissions.setStates({item.screen});
        preview.start();
        EXPECT_EQ(rig.screenCapture.latest(), nullptr) << "no stream is opened";
        EXPECT_EQ(preview.status(), item.status);
        EXPECT_EQ(preview.missingPicture(), std::optional(item.words)) << "the stage";
        EXPECT_EQ(StageReadings::shownNote(studio.menu.captures().recordNote(), preview.missingPicture()), item.words)
            << "the header";

        studio.menu.perform("record", LiveProgram::ExplicitStop::menu);
        rig.timer.advance(3s);
        rig.settle();
        EXPECT_TRUE(is<CapturePhases::Idle>(studio.menu));
        EXPECT_EQ(studio.menu.captures().recordNote(), "Recording did not start: no screen is shared. " + item.words);
        EXPECT_FALSE(preview.compositor().isRecording());
        const std::filesystem::path root = LegacyPaths {SourceBoard::defaultHome()}.dotOstrel();
        EXPECT_FALSE(std::filesystem::exists(root / "takes")) << "no take folder is made";
        EXPECT_TRUE(CrashRecovery::read(root, FileManager::standard()).empty()) << "no recovery entry is written";

        rig.permissions.setStates({AccessState::granted});
        preview.use(preview.choice());
        rig.settle();
        ASSERT_TRUE(rig.screenCapture.latest() && rig.screenCapture.latest()->isRunning()) << preview.status();
        EXPECT_EQ(preview.screenUnavailable(), std::nullopt);
    }
}

// Only the screen's own picture is held while it has none: a layout of the camera alone shows the
// camera on the stage while the desktop's chooser is open, and a layout with the screen in it
// takes the camera's picture off the stage again, saying why the screen has none.
TEST(StudioMenuRecordingTests, AFullCameraLayoutShowsTheCameraWhileTheScreenWaitsForTheDesktop)
{
    ScreenStudio studio(/*testRunsDraws=*/true);
    testing::StudioRig& rig = studio.rig;
    DisplayPreview& preview = *studio.window.preview;
    Compositor& compositor = preview.compositor();
    preview.start();
    const std::shared_ptr<FakeScreenStream> stream = rig.screenCapture.latest();
    ASSERT_TRUE(stream && stream->isRunning()) << preview.status();
    // The screen's last picture is still the compositor's: the chooser opens again for a new pick.
    ASSERT_TRUE(stream->emitFrame(testing::greyPicture(960, 540, 90)));
    studio.runDraws();
    ASSERT_NE(preview.image(), nullptr);
    const std::string waiting = "Waiting for the desktop…";
    stream->emitWaiting(waiting);
    studio.runDraws();
    ASSERT_EQ(preview.missingPicture(), std::optional(waiting));
    compositor.setCameraEnabled(true);
    // A camera picture as the camera feed hands it to the stage.
    const auto cameraPicture = [&] {
        const PixelBufferRef camera = testing::greyPicture(640, 360, 200);
        if (const std::optional<Compositor::PresentedDisplay> picture = compositor.presentCamera(*camera, "cam", "Camera"))
            preview.show(*picture);
    };

    compositor.setLayout(StudioLayout::fullCamera);
    cameraPicture();
    ASSERT_NE(preview.image(), nullptr) << "the camera is on the stage";
    const Compositor::PreviewImage& shown = *preview.image();
    const std::size_t middle = (static_cast<std::size_t>(shown.height / 2) * shown.width + shown.width / 2) * 4;
    EXPECT_EQ(shown.bgra.at(middle), 200) << "the camera's picture";
    EXPECT_EQ(StageReadings::shownNote(studio.menu.captures().recordNote(), preview.missingPicture()), waiting)
        << "the header still says why the screen has no picture";

    for (const StudioLayout layout : {StudioLayout::full, StudioLayout::sideBySide}) {
        compositor.setLayout(layout);
        cameraPicture();
        EXPECT_EQ(preview.image(), nullptr) << "a layout with the screen in it shows no stale screen";
    }
}

TEST(StudioMenuRecordingTests, CancelledOrRestartedCountDownsLeaveNoStepBehind)
{
    Studio studio;
    studio.menu.pressQuick();
    studio.rig.timer.advance(1s);
    studio.menu.pressQuick(); // a press while counting cancels
    EXPECT_TRUE(is<CapturePhases::Idle>(studio.menu));
    studio.menu.pressQuick(); // and a new count starts again at 3
    EXPECT_EQ(studio.menu.captures().capture(), CapturePhase(CapturePhases::Counting {CaptureKind::quick, 3, 2}));
    studio.rig.timer.advance(1500ms);
    EXPECT_EQ(std::get<CapturePhases::Counting>(studio.menu.captures().capture()).secondsLeft, 2)
        << "the old count's step did not double the pace";
    studio.menu.detach("A");
    EXPECT_TRUE(is<CapturePhases::Idle>(studio.menu)) << "closing the owner ends its count-down";
    EXPECT_EQ(studio.menu.captures().recordNote(), "Not recording.");
    studio.rig.timer.advance(5s);
    EXPECT_TRUE(is<CapturePhases::Idle>(studio.menu));
}

TEST(StudioMenuRecordingTests, AProjectRecordingKeepsQuickPressesAndPagesAway)
{
    Studio studio;
    studio.menu.open(ShellSection::project, "A");
    studio.menu.captures().apply(CaptureDesk::projectPress(studio.menu.captures().capture(), false), /*openReview=*/false);
    studio.rig.settle();
    ASSERT_TRUE(is<CapturePhases::Recording>(studio.menu)) << studio.menu.captures().recordNote();
    EXPECT_EQ(std::get<CapturePhases::Recording>(studio.menu.captures().capture()).movie.filename(), "session.mp4");
    studio.menu.pressQuick();
    EXPECT_EQ(studio.menu.captures().captureNote(), CaptureDesk::projectBusy);
    studio.menu.perform("screen-library", LiveProgram::ExplicitStop::menu);
    EXPECT_EQ(studio.menu.windows().pages().page("A").section, ShellSection::project);
    EXPECT_EQ(studio.menu.captures().recordNote(), CaptureDesk::stopProject);
}

TEST(StudioMenuRecordingTests, AProjectStartStopsThePreviewsAndRecordsTheSessionsSourcesApartBesideItsMovie)
{
    Studio studio;
    studio.rig.content.setScreens({ShareableScreen {1, {0, 0, 1920, 1080}, "Left", "left"},
        ShareableScreen {2, {1920, 0, 1920, 1080}, "Right", "right"}});
    studio.rig.devices.setDevices(CaptureMedia::audio, {{"mic1", "USB mic"}});
    studio.rig.devices.setDefault(CaptureMedia::audio, "mic1");
    // Another window's project page previews the second screen.
    const auto previews = ProjectSourcePreviews::make({studio.rig.screenCapture, studio.rig.content,
        studio.rig.mainDisplay, studio.rig.cameras, studio.rig.microphones, studio.rig.devices, studio.rig.permissions,
        studio.rig.main, studio.rig.background});
    previews->run({{{"p", ProjectSourceKind::display, "2", "Right"}, ResolvedSource::Feed::extra()}}, {});
    ASSERT_TRUE(previews->isRunning());

    studio.menu.open(ShellSection::project, "A");
    // Seeded from the studio's picture and microphone on the first start; as stored after that.
    const std::vector<std::vector<std::string>> sessions {{"display-1", "microphone-mic1"}, {"display-1"}};
    for (std::size_t session = 1; session <= sessions.size(); ++session) {
        SCOPED_TRACE(session);
        studio.menu.captures().apply(CaptureDesk::projectPress(studio.menu.captures().capture(), false), /*openReview=*/false);
        studio.rig.settleOnWorkers();
        ASSERT_TRUE(is<CapturePhases::Recording>(studio.menu)) << studio.menu.captures().recordNote();
        EXPECT_FALSE(previews->isRunning()) << "the previews let go of their devices first";
        const std::filesystem::path movie = std::get<CapturePhases::Recording>(studio.menu.captures().capture()).movie;
        ASSERT_EQ(studio.rig.isoRequests.size(), session);
        const IsoRequest& request = studio.rig.isoRequests.back();
        EXPECT_EQ(request.directory, movie.parent_path());
        EXPECT_TRUE(std::filesystem::exists(movie.parent_path() / "project.json"));
        std::vector<std::string> ids;
        for (const IsoSource& source : request.sources)
            ids.push_back(source.id);
        EXPECT_EQ(ids, sessions[session - 1]);
        ASSERT_TRUE(request.resolved);
        EXPECT_EQ(request.resolved->size(), ids.size());
        EXPECT_TRUE(request.privacy.hidesSelf);
        EXPECT_TRUE(ProjectSourceList::load(SourceBoard::defaultHome(), FileManager::standard()).seeded);

        studio.menu.captures().apply(CaptureDesk::projectPress(studio.menu.captures().capture(), false), /*openReview=*/false);
        studio.rig.settleOnWorkers();
        ASSERT_TRUE(is<CapturePhases::Idle>(studio.menu));
        // The presenter takes the microphone out of the session before the next one.
        ProjectSourceList stored = ProjectSourceList::load(SourceBoard::defaultHome(), FileManager::standard());
        stored.remove(stored.picks.back().id);
        ASSERT_EQ(stored.save(SourceBoard::defaultHome(), FileManager::standard()), std::nullopt);
    }
}

TEST(StudioMenuRecordingTests, ReviewOpensTheNewestTakeAndLeavingItClosesItsEntry)
{
    Studio studio;
    studio.menu.perform("screen-review", LiveProgram::ExplicitStop::menu);
    studio.rig.settle(); // the newest take is searched for off the main thread
    EXPECT_EQ(studio.menu.captures().recordNote(), "No take to review.");

    const std::filesystem::path take = SourceBoard::defaultHome() / ".ostrel" / "takes" / "take-1.mp4";
    testing::writeText(take, "movie");
    studio.menu.perform("screen-review", LiveProgram::ExplicitStop::menu);
    studio.rig.settle(); // the newest take is searched for off the main thread
    ASSERT_EQ(studio.menu.captures().capture(), CapturePhase(CapturePhases::Review {take}));
    EXPECT_TRUE(studio.menu.windows().pages().page("A").reviewing);
    EXPECT_TRUE(studio.menu.snapshot().reviewing);
    ASSERT_EQ(studio.journal().size(), 1u);
    EXPECT_EQ(studio.journal()[0].kind, "edit");

    studio.menu.finishReview();
    EXPECT_TRUE(is<CapturePhases::Idle>(studio.menu));
    EXPECT_FALSE(studio.menu.windows().pages().page("A").reviewing);
    EXPECT_TRUE(studio.journal().empty());
}

// Filing moves a take under projects/; Review still opens it, the newest take, not an older one.
TEST(StudioMenuRecordingTests, ReviewOpensTheNewestTakeOnceItIsFiledIntoAFolder)
{
    Studio studio;
    const LegacyPaths paths {SourceBoard::defaultHome()};
    const std::filesystem::path older = paths.dotOstrel() / "takes" / "take-20261216-2200.mp4";
    const std::filesystem::path newest = paths.dotOstrel() / "takes" / "take-20261216-2210.mp4";
    testing::writeText(older, "movie");
    testing::writeText(newest, "movie");
    std::filesystem::last_write_time(older, std::filesystem::last_write_time(newest) - 1h);
    const LibraryView view = LibraryDesk::addFolder(paths, "Drafts", "", FileManager::standard());
    const LibraryFiling filed = LibraryDesk::fileSelection(paths, {newest.string()}, view.folders.at(0).id,
        FileManager::standard());
    ASSERT_EQ(filed.view.takes.size(), 2U);
    std::filesystem::path moved;
    for (const LibraryTake& take : filed.view.takes)
        if (take.path != older.string())
            moved = take.path;
    ASSERT_NE(moved, newest) << "the take moved into its folder's place";
    ASSERT_TRUE(std::filesystem::exists(moved));

    studio.menu.perform("screen-review", LiveProgram::ExplicitStop::menu);
    studio.rig.settle(); // the newest take is searched for off the main thread
    EXPECT_EQ(studio.menu.captures().capture(), CapturePhase(CapturePhases::Review {moved}));
}

} // namespace
} // namespace ostrel
