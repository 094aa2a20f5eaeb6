// The studio application in this process, on the X server and sound server of the test services,
// driven as a person drives it: the record hot key sent with XTest, the menu commands, a second
// window and the prompter. Its state is read from the controller and its windows, and the moments
// a person would look at are saved as screenshots.
#include "StudioApplication.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Controllers/StudioMenuCommands.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Library/CrashRecovery.hpp"
#include "Library/LibraryProjects.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Pages/Quick/QuickPage.hpp"
#include "Pages/Quick/QuickReviewInspector.hpp"
#include "Pages/Quick/QuickReviewPane.hpp"
#include "ProbedMovie.hpp"
#include "PrompterWindow.hpp"
#include "SectionPage.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/ShareNotices.hpp"
#include "ShellView.hpp"
#include "ShellWindow.hpp"
#include "Support/FileManager.hpp"
#include "Support/NotificationCenter.hpp"
#include "Takes/BubbleSidecar.hpp"
#include "Takes/TakePaths.hpp"
#include "TestHome.hpp"
#include "UpdateCheckWindow.hpp"
#include "UpdateSession.hpp"
#include "Wait.hpp"
#include "XPainter.hpp"
#include "XTestInput.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <set>
#include <thread>
#include <variant>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// Qt's timers, queued calls and window events are handled in the test's own thread, so the studio
// stands still while a test merely sleeps. Anything that waits on the studio must therefore go
// through here. The result is false when the deadline passes first, and callers decide whether
// that ends the test.
bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 10s)
{
    return testing::until([&] {
        // Events are handled before the question is asked, so the condition judges the state those
        // events have just produced.
        QApplication::processEvents();
        return condition();
    }, deadline);
}

// Entries are found by object name and not by their text, because the text changes with the state:
// the "record" item reads "Stop" while a take runs. Only the direct entries of each menu are
// looked at, and an unknown id gives null, which a caller must check or rule out before
// triggering.
QAction* menuAction(const ShellWindow& window, const char* id)
{
    for (QMenu* menu : window.commands().menus()) {
        for (QAction* entry : menu->actions()) {
            if (entry->objectName() == id)
                return entry;
        }
    }
    return nullptr;
}

QString actionText(const ShellWindow& window, const char* id)
{
    // A missing entry gives a null string, which differs from texts such as "Stop", so the
    // caller's comparison fails instead of a null pointer being followed.
    const QAction* entry = menuAction(window, id);
    return entry ? entry->text() : QString();
}

// The widget draws itself into the picture, so windows lying over it do not appear; a test that
// needs the real screen grabs it from QScreen instead. A picture that cannot be written is counted
// as a failure but does not end the test.
void save(QWidget& window, const char* name)
{
    const std::filesystem::path folder = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(window.grab().save(QString::fromStdString((folder / name).string())));
}

// The input connection is declared before the studio, so it is made first and closed last. The
// window pointer is only borrowed and must not be deleted by a test.
struct Session {
    testing::XTestInput input;
    StudioApplication studio;
    ShellWindow* first = nullptr;

    // These checks are EXPECT and not ASSERT because a fatal assertion returns from its function,
    // which GoogleTest does not allow in a constructor. A session that failed to start therefore
    // still enters the test body, with the failure already recorded.
    Session()
    {
        first = &studio.openWindow();
        // Focus arrives from the X server some time after the window is opened, so it is waited
        // for here, before a test sends keys or commands.
        EXPECT_TRUE(runUntil([&] { return studio.menu().windows().isFocused(first->view().windowID()); }));
        // A first frame shows that the capture delivers pictures before a test tries to record
        // them; if none comes, the preview's own status is printed.
        EXPECT_TRUE(runUntil([&] { return first->view().studio().preview->frameCount() > 0; }))
            << first->view().studio().preview->status();
    }

    // The controller holds its phase as a variant, and this asks after each round of events which
    // alternative is in it. A phase that comes and goes within one round can be missed, so wait
    // for one that lasts, or accept its successors too.
    template<typename Phase>
    bool reaches()
    {
        return runUntil([&] { return std::holds_alternative<Phase>(studio.menu().captures().capture()); });
    }
};

// What the studio did is told in the calm colour, what it refused in amber: a take recorded on the
// Studio page and stopped says "Saved the recording." on the Quick page's inspector and under the
// project page's clock, at the window's usual size and at its smallest; a refusal is amber there.
TEST(StudioSessionIntegration, ASavedTakeIsToldInTheCalmColourAndARefusalInAmber)
{
    Session session;
    StudioMenu& menu = session.studio.menu();
    ShellWindow& window = *session.first;
    const std::string id = window.view().windowID();
    // The page decides how a take runs: from the Studio page it starts without a count-down and
    // ends in Idle, while from the Quick page it counts down and ends in Review.
    menu.perform("screen-studio", LiveProgram::ExplicitStop::menu);
    menuAction(window, "record")->trigger();
    ASSERT_TRUE(session.reaches<CapturePhases::Recording>()) << menu.captures().recordNote();
    Compositor& compositor = window.view().studio().preview->compositor();
    // The clock may have no value yet, which counts as 0 here, so the wait ends only once more
    // than half a second of picture has gone into the take.
    ASSERT_TRUE(runUntil([&] {
        return compositor.pictureMilliseconds(std::chrono::steady_clock::now()).value_or(0) > 500;
    })) << "the take's picture clock runs";
    menuAction(window, "record")->trigger();
    ASSERT_TRUE(session.reaches<CapturePhases::Idle>());
    ASSERT_EQ(menu.captures().captureNote(), "Saved the recording.");
    // The label is looked up afresh in each round, since the page widget may be absent or belong
    // to another section until the change has been carried out. The result is the label from the
    // last round, null if the page had none.
    const auto shownNote = [&](ShellSection section) -> const QLabel* {
        menu.open(section, id);
        const QLabel* note = nullptr;
        runUntil([&] {
            note = window.view().pageWidget() ? window.view().pageWidget()->findChild<QLabel*>("captureNote") : nullptr;
            return note && note->isVisible();
        }, 5s);
        return note;
    };
    for (const QSize size : {QSize(1440, 900), QSize(1, 1)}) {
        // expandedTo keeps the larger value of each dimension, so 1 × 1 becomes exactly the
        // window's minimum size, while 1440 × 900 stays as it is unless the minimum is larger.
        window.resize(size.expandedTo(window.minimumSize()));
        for (const ShellSection section : {ShellSection::quick, ShellSection::project}) {
            // The name carries the size the window really has after the resize, so the pictures of
            // the two sizes do not overwrite each other.
            const QString name = QStringLiteral("saved-note-%1-%2x%3.png")
                                     .arg(QString::fromUtf8(ShellSections::rawValue(section).data()))
                                     .arg(window.width())
                                     .arg(window.height());
            SCOPED_TRACE(name.toStdString());
            const QLabel* note = shownNote(section);
            ASSERT_NE(note, nullptr);
            // Nothing on the page is read through a sideways scroll once it has laid itself out.
            EXPECT_TRUE(runUntil([&] {
                const QList<QScrollBar*> bars = window.findChildren<QScrollBar*>();
                return std::none_of(bars.begin(), bars.end(), [](const QScrollBar* bar) {
                    return bar->orientation() == Qt::Horizontal && bar->isVisible();
                });
            }, 3s));
            save(window, name.toUtf8().constData());
            EXPECT_EQ(note->text(), QString("Saved the recording."));
            EXPECT_EQ(note->palette().color(QPalette::WindowText), ZephylTheme::muted()) << "said calmly, as what was done";
        }
    }
    // The refusal is handed straight to the controller, so no second recording has to be set up.
    // It appears in the same label as the saved note, which leaves the colour to tell the two
    // apart.
    menu.captures().refuse("A project recording is running. Stop it in Project before using Quick capture.");
    for (const ShellSection section : {ShellSection::quick, ShellSection::project}) {
        const QLabel* note = shownNote(section);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->palette().color(QPalette::WindowText), ZephylTheme::amber()) << ShellSections::rawValue(section);
    }
}

// Two takes are made in one session with the same chord: the first from the Quick page, the second
// from the Studio page. The chord goes through the X server, so the key grab, the controller and
// the page are all exercised.
TEST(StudioSessionIntegration, TheRecordHotKeyCountsDownOnTheQuickPageAndStartsAtOnceOnTheStudioPage)
{
    Session session;
    ASSERT_TRUE(session.input.connected());
    StudioMenu& menu = session.studio.menu();
    ShellWindow& window = *session.first;
    // The count-down expected below depends on the session starting on the Quick page, so this is
    // checked before the chord is sent.
    ASSERT_EQ(menu.windows().pages().page(window.view().windowID()).section, ShellSection::quick);

    session.input.chord({XK_Control_L, XK_Shift_L, XK_r});
    ASSERT_TRUE(session.reaches<CapturePhases::Counting>()) << "the hot key reached the controller";
    std::set<int> seen;
    ASSERT_TRUE(runUntil([&] {
        if (const auto* counting = std::get_if<CapturePhases::Counting>(&menu.captures().capture())) {
            // insert reports true only the first time a number turns up, so the picture is taken
            // once, although the wait passes through the number 2 many times.
            if (seen.insert(counting->secondsLeft).second && counting->secondsLeft == 2)
                save(window, "studio-counting.png");
            // The controller's number and the page's text are compared within the same round of
            // events, so the page must not lag behind by a count.
            EXPECT_EQ(window.view().quickPage()->countText(), QString::number(counting->secondsLeft));
        }
        return std::holds_alternative<CapturePhases::Recording>(menu.captures().capture());
    }, 10s));
    // An exact set rules out a skipped number as well as an extra 0 or 4.
    EXPECT_EQ(seen, (std::set<int> {1, 2, 3}));
    EXPECT_EQ(menu.captures().recordNote(), "Recording.");
    EXPECT_EQ(window.view().quickPage()->recordNoteText(), QString("Recording")) << "the record button's status line";
    EXPECT_TRUE(window.view().studio().preview->compositor().isRecording());
    // The menu text is waited for, not checked at once, so a menu refreshed shortly after the
    // phase changes still passes.
    ASSERT_TRUE(runUntil([&] { return actionText(window, "record") == "Stop"; }));
    save(window, "studio-recording.png");

    // Stopped away from the studio page, the quick take opens for review, as from the menu.
    const std::filesystem::path movie = std::get<CapturePhases::Recording>(menu.captures().capture()).movie;
    // The movie's path was copied out before this chord, because the Recording alternative that
    // holds it is gone once the phase changes.
    session.input.chord({XK_Control_L, XK_Shift_L, XK_r});
    // Leaving "Recording." shows that the second chord was taken as a stop; saving the take then
    // has a full deadline of its own.
    ASSERT_TRUE(runUntil([&] { return menu.captures().recordNote() != "Recording."; }));
    ASSERT_TRUE(session.reaches<CapturePhases::Review>()) << menu.captures().recordNote();
    EXPECT_EQ(std::get<CapturePhases::Review>(menu.captures().capture()).movie, movie);
    EXPECT_EQ(menu.captures().recordNote(), "Saved the recording.");
    EXPECT_EQ(menu.captures().captureNote(), menu.captures().recordNote());
    EXPECT_FALSE(window.view().studio().preview->compositor().isRecording());
    EXPECT_TRUE(testing::probe(movie)) << "ffprobe reads the take";
    EXPECT_EQ(testing::decodeErrors(movie), "");
    ASSERT_TRUE(runUntil([&] { return actionText(window, "screen-review") == QString("Review ✓"); }));

    menu.perform("screen-studio", LiveProgram::ExplicitStop::menu);
    session.input.chord({XK_Control_L, XK_Shift_L, XK_r});
    // Counting is accepted here on purpose, so that a count-down is caught and then refused by the
    // next check. Waiting for Recording alone would not do: a count from 3 would be over within
    // the ten seconds and go unnoticed.
    ASSERT_TRUE(runUntil([&] {
        const CapturePhase& phase = menu.captures().capture();
        return std::holds_alternative<CapturePhases::Counting>(phase) || std::holds_alternative<CapturePhases::Starting>(phase)
            || std::holds_alternative<CapturePhases::Recording>(phase);
    }));
    EXPECT_FALSE(std::holds_alternative<CapturePhases::Counting>(menu.captures().capture())) << "no count-down on the studio page";
    EXPECT_TRUE(session.reaches<CapturePhases::Recording>());
    session.input.chord({XK_Control_L, XK_Shift_L, XK_r});
    EXPECT_TRUE(session.reaches<CapturePhases::Idle>());
}

// One take is followed from the menu item through count-down, recording and saving to its review,
// and then the files it left are read back: the movie, its timeline document and the recovery
// journal. The later checks rest on the two clicks made while it records.
TEST(StudioSessionIntegration, TheRecordMenuItemCountsDownRecordsSavesTheTakeAndOpensItsReview)
{
    Session session;
    StudioMenu& menu = session.studio.menu();
    ShellWindow& window = *session.first;
    ASSERT_EQ(menu.windows().pages().page(window.view().windowID()).section, ShellSection::quick);

    QAction* record = menuAction(window, "record");
    ASSERT_NE(record, nullptr);
    record->trigger();
    std::vector<QString> counts;
    ASSERT_TRUE(runUntil([&] {
        const QString count = window.view().quickPage()->countText();
        // Only a change of text is added, so "3", "3", "2", "1" is kept as "3", "2", "1". Unlike a
        // set, the list also proves the order.
        if (!count.isEmpty() && (counts.empty() || counts.back() != count))
            counts.push_back(count);
        return std::holds_alternative<CapturePhases::Recording>(menu.captures().capture());
    }, 10s));
    EXPECT_EQ(counts, (std::vector<QString> {"3", "2", "1"}));
    EXPECT_EQ(menu.captures().recordNote(), "Recording.");
    EXPECT_EQ(window.view().quickPage()->recordNoteText(), QString("Recording")) << "the record button's status line";
    const std::filesystem::path movie = std::get<CapturePhases::Recording>(menu.captures().capture()).movie;
    ASSERT_TRUE(runUntil([&] { return actionText(window, "record") == "Stop"; }));

    // A click on the recorded screen while the take records lands in its timeline document.
    ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(movie.string() + ".part"); }, 10s))
        << "the recorder opened the movie";
    // The poller samples the buttons, so the press is held for a fifth of a second of the take.
    Compositor& compositor = window.view().studio().preview->compositor();
    const auto pictureMs = [&] { return compositor.pictureMilliseconds(std::chrono::steady_clock::now()); };
    // The clock must have a value before the press; otherwise the start below would be taken as 0
    // and the hold would not be measured from the press.
    ASSERT_TRUE(runUntil([&] { return pictureMs().has_value(); }, 10s)) << "the take's picture clock runs";
    session.input.moveTo(1700, 300);
    session.input.button(1, true);
    session.input.sync();
    const std::uint64_t pressed = pictureMs().value_or(0);
    // The hold is measured on the take's picture clock and not on the wall clock, so a slow
    // machine still records all of it: pressed at 1000, the button is let go no earlier than 1200.
    ASSERT_TRUE(runUntil([&] { return pictureMs().value_or(0) >= pressed + 200; }, 10s));
    session.input.button(1, false);
    session.input.sync();
    // The pointer is read as the release arrives: let a tenth of a second of the take pass
    // before it moves on.
    const std::uint64_t released = pictureMs().value_or(0);
    ASSERT_TRUE(runUntil([&] { return pictureMs().value_or(0) >= released + 100; }, 10s));
    // A click far shorter than a frame: pressed and let go back to back.
    session.input.moveTo(1850, 900);
    session.input.button(1, true);
    session.input.button(1, false);
    session.input.sync();
    // The size is noted after both clicks, so the growth awaited next shows that the recorder went
    // on writing after them and before the stop.
    const std::uintmax_t opened = std::filesystem::file_size(movie.string() + ".part");
    ASSERT_TRUE(runUntil([&] {
        std::error_code error;
        return std::filesystem::file_size(movie.string() + ".part", error) > opened;
    }, 10s)) << "more of the take was written";
    // The canvas is read while the take still runs, to be compared with the size of the video
    // stream at the end.
    const OutputFrame canvas = compositor.canvasSize();

    menuAction(window, "record")->trigger();
    // No events are handled between the trigger and this check, so the stop must set the note
    // before it returns. Waiting here could run past the short saving phase.
    EXPECT_EQ(menu.captures().recordNote(), "Saving the recording.");
    EXPECT_EQ(window.view().quickPage()->recordNoteText(), QString("Saving"));
    ASSERT_TRUE(session.reaches<CapturePhases::Review>()) << menu.captures().recordNote() << ": " << compositor.lastRecordingFailure();
    EXPECT_EQ(window.view().quickPage()->recordNoteText(), QString("Saved the recording."));
    EXPECT_EQ(std::get<CapturePhases::Review>(menu.captures().capture()).movie, movie);
    ASSERT_TRUE(window.view().quickPage()->showsReview()) << "Stop opens the take's review on the page";
    EXPECT_EQ(window.view().quickPage()->review()->movie(), movie);
    ASSERT_TRUE(runUntil([&] { return actionText(window, "screen-review") == QString("Review ✓"); }))
        << actionText(window, "screen-review").toStdString();
    save(window, "studio-review.png");

    // The held press is in the review's Clicks list, and "]" (seek-next) puts the player on it.
    QuickReviewPane& pane = *window.view().quickPage()->review();
    ASSERT_TRUE(runUntil([&] { return pane.inspector()->clickRowCount() >= 1; }));
    const ClickEvent first = pane.model().visibleReviewClicks().front();
    session.input.key(XK_bracketright, true);
    session.input.key(XK_bracketright, false);
    session.input.sync();
    // The shortcut is sent through the X server, so its effect shows only after some rounds of
    // events. The draft's id tells which click the review has picked.
    ASSERT_TRUE(runUntil([&] { return pane.model().clickDraft().id == first.id; })) << "the shortcut reached the review";
    // The casts keep the difference signed when the player stands before the click: 980 against
    // 1000 gives -20, a distance of 20, which is within the limit.
    EXPECT_TRUE(runUntil([&] { return std::llabs(static_cast<long long>(pane.playerMs()) - static_cast<long long>(first.timeMs)) <= 34; }))
        << pane.playerMs() << " for a click at " << first.timeMs;

    const std::filesystem::path relative = std::filesystem::relative(movie, SourceBoard::defaultHome());
    EXPECT_TRUE(std::regex_match(movie.filename().string(), std::regex(R"(take-\d{4}-\d{2}-\d{2}-\d{4}\.mp4)")))
        << movie;
    EXPECT_NE(relative.string().find("takes/"), std::string::npos) << relative;
    // While it is recorded the movie grows under its name with ".part" added; after the save only
    // the final name may be left.
    EXPECT_FALSE(std::filesystem::exists(movie.string() + ".part"));
    // The bubble track follows the camera: a take recorded without one has none.
    EXPECT_EQ(std::filesystem::exists(BubbleSidecar::file(movie)), compositor.cameraDeviceID().has_value());
    // With the last argument false, broken JSON gives a discarded value instead of an exception,
    // so the check that follows fails with its own message.
    const auto timeline = nlohmann::json::parse(testing::readText(TakePaths::sibling(movie, "timeline.json")), nullptr, false);
    ASSERT_TRUE(timeline.is_object()) << "the take's timeline document";
    const nlohmann::json events = timeline.value("events", nlohmann::json::array());
    // An exact count shows that the very short click was not lost between two samples and that the
    // held press was not entered more than once.
    ASSERT_EQ(events.size(), 2u) << "the held press and the instant click are the take's clicks: " << events.dump();
    EXPECT_EQ(events[0].value("kind", ""), "single");
    EXPECT_EQ(events[1].value("kind", ""), "single");
    // Only the order of the positions is compared, as the clicks were made at (1700, 300) and
    // (1850, 900) on the screen; the test does not assume exact stored values. A missing
    // coordinate counts as 0.
    EXPECT_GT(events[1].value("x", 0), events[0].value("x", 0)) << "the instant click lies right of the held one";
    EXPECT_GT(events[1].value("y", 0), events[0].value("y", 0)) << "and below it";
    const auto probed = testing::probe(movie);
    ASSERT_TRUE(probed) << "ffprobe reads the take";
    EXPECT_EQ(testing::decodeErrors(movie), "");
    const auto video = probed->first("video");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->width, canvas.width);
    EXPECT_EQ(video->height, canvas.height);
    const auto audio = probed->first("audio");
    ASSERT_TRUE(audio) << "the microphone is in the take";
    EXPECT_EQ(audio->codec, "aac");
    EXPECT_GT(probed->duration, 0.5);

    const std::filesystem::path library = LegacyPaths {SourceBoard::defaultHome()}.recordingFolder(std::nullopt);
    ASSERT_TRUE(std::filesystem::exists(library / CrashRecovery::fileName));
    // With its review still open, the take must stand in the recovery journal as a single "edit"
    // entry that names the final movie, not the ".part" file.
    const std::vector<CrashRecovery::Item> journal = CrashRecovery::read(library, FileManager::standard());
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].kind, "edit");
    EXPECT_EQ(journal[0].path, movie.string());
}

// The capture phase is shared by all windows, but the compositor that records belongs to one of
// them. The test keeps the two apart: focus moves to a second window while the first one's
// compositor goes on.
TEST(StudioSessionIntegration, ARecordingWindowRecordsOnWhenAnotherTakesFocusAndStopStopsIt)
{
    Session session;
    StudioMenu& menu = session.studio.menu();
    ShellWindow& first = *session.first;
    menu.perform("screen-studio", LiveProgram::ExplicitStop::menu);
    menu.perform("record", LiveProgram::ExplicitStop::menu);
    ASSERT_TRUE(session.reaches<CapturePhases::Recording>());
    const std::filesystem::path movie = std::get<CapturePhases::Recording>(menu.captures().capture()).movie;

    ShellWindow& second = session.studio.openWindow();
    // The checks below mean something only once the first window has really lost the focus, so the
    // change is waited for.
    ASSERT_TRUE(runUntil([&] { return menu.windows().isFocused(second.view().windowID()); }));
    EXPECT_TRUE(first.view().studio().preview->compositor().isRecording());
    EXPECT_FALSE(second.view().studio().preview->compositor().isRecording());
    EXPECT_EQ(actionText(second, "record"), QString("Stop")) << "one phase for every window";

    // Stop is given while the second window has the focus and must still end the take of the
    // first.
    menu.perform("stop", LiveProgram::ExplicitStop::menu);
    ASSERT_TRUE(session.reaches<CapturePhases::Idle>());
    EXPECT_FALSE(first.view().studio().preview->compositor().isRecording());
    EXPECT_TRUE(std::filesystem::exists(movie)) << movie;
    EXPECT_FALSE(std::filesystem::exists(TakePaths::sibling(movie, "timeline.json")))
        << "a take without a click, drag or key has no timeline document";
    second.close();
    EXPECT_TRUE(runUntil([&] { return menu.windows().isFocused(first.view().windowID()); }));
}

// One point of the screen, (1600, 800), is judged twice: on the real screen, where the prompter
// must hide the green, and in the preview, where the green must show through.
TEST(StudioSessionIntegration, TheDisplayCaptureShowsWhatLiesBeneathThePrompterWindow)
{
    Session session;
    StudioMenu& menu = session.studio.menu();
    ShellView& view = session.first->view();
    // The studio's own windows are shown in this capture; only the prompter is kept out of it.
    view.studio().sources->setHidesSelf(false);
    // The changed choice is handed to the preview again, so that its capture runs with the new
    // setting.
    view.studio().preview->use(view.studio().sources->choice());
    testing::XPainter painter;
    // The green window spans 1450 to 1850 across and 710 to 1010 down, so the judged point (1600,
    // 800) lies well inside it. Moving either window means checking that both still cover this
    // point.
    painter.window({.x = 1450, .y = 710, .width = 400, .height = 300, .colour = 0x00FF00});

    // The Prompter menu's first item, as a person picks it, opens the studio's prompter window.
    QAction* open = menuAction(*session.first, "open-prompter");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QString("Open prompter"));
    open->trigger();
    PrompterWindow* prompter = nullptr;
    ASSERT_TRUE(runUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == PrompterWindow::identifier && top->isVisible())
                prompter = qobject_cast<PrompterWindow*>(top);
        }
        // The window id is waited for along with the window itself, because the capture leaves
        // windows out by their id.
        return prompter != nullptr && menu.prompter().windowID().has_value();
    }));
    EXPECT_EQ(prompter->windowTitle(), QString("Ostrel prompter"));
    EXPECT_TRUE(prompter->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    prompter->move(960, 700);
    EXPECT_EQ(view.studio().preview->currentOverlayWindowIDs().count(*menu.prompter().windowID()), 1u);
    const auto prompterOnScreen = [&] {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, 1600, 800, 1, 1).toImage();
        // A grab that fails is read as green, meaning "not covered yet", so the wait goes on
        // instead of ending on a picture that was never taken.
        const QColor seen = screen.isNull() ? QColor(Qt::green) : screen.pixelColor(0, 0);
        return !(seen.red() < 40 && seen.green() > 200 && seen.blue() < 40);
    };
    // This must hold before the preview is judged: without the prompter over the pattern, green in
    // the preview would prove nothing.
    ASSERT_TRUE(runUntil(prompterOnScreen, 10s)) << "the prompter window lies over the green pattern on the screen";

    const auto greenBeneath = [&] {
        const auto image = view.studio().preview->image();
        // The pixel's place is worked out for a preview 960 wide, half of the 1920 screen, so a
        // frame of another width is passed over. Row 400, column 800 gives (400 × 960 + 800) × 4 =
        // byte 1539200.
        if (!image || image->width != 960)
            return false;
        // (1600, 800) of the 1920 × 1080 screen, in the half-size preview.
        const std::uint8_t* pixel = image->bgra.data() + (static_cast<std::size_t>(400) * image->width + 800) * 4;
        // The bytes lie in the order blue, green, red, so the middle one must be high. The limits
        // leave room for small changes of colour from scaling.
        return pixel[0] < 40 && pixel[1] > 200 && pixel[2] < 40;
    };
    ASSERT_TRUE(runUntil(greenBeneath, 15s)) << "the prompter was drawn into the capture";
    const std::filesystem::path folder = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((folder / "studio-prompter-screen.png").string())));
    save(*session.first, "studio-prompter-preview.png");

    // The studio dismisses it (this home lists no project, so the window's own Close would keep
    // it open with its refused save): the window goes and its id leaves the capture's list.
    menu.prompter().setOpen(false);
    EXPECT_TRUE(runUntil([&] { return !menu.prompter().isOpen() && !menu.prompter().windowID(); }))
        << "open " << menu.prompter().isOpen() << ", window id " << menu.prompter().windowID().has_value();
}

TEST(StudioSessionIntegration, ThePauseChordPressedInThePrompterWindowPausesIt)
{
    // The prompter has no menu bar: a chord the main windows' menus own still reaches the studio
    // from it (here without the hot key, whose grab would take the press before any window).
    (void)LibraryDesk::noteProject(LegacyPaths {SourceBoard::defaultHome()}, "talk", "Talk", FileManager::standard());
    // The project is noted before the session starts, so the studio has one to save the prompter's
    // state in; the saved pause is read back from it below.
    Session session;
    StudioMenu& menu = session.studio.menu();
    menuAction(*session.first, "open-prompter")->trigger();
    PrompterWindow* prompter = nullptr;
    ASSERT_TRUE(runUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == PrompterWindow::identifier && top->isVisible())
                prompter = qobject_cast<PrompterWindow*>(top);
        }
        return prompter != nullptr;
    }));
    auto* pause = prompter->findChild<QAbstractButton*>("prompterPause");
    ASSERT_NE(pause, nullptr);
    prompter->activateWindow();
    pause->setFocus();
    // focusWidget names the button only when its window is the active one, so this covers both the
    // activation and the focus.
    ASSERT_TRUE(runUntil([&] { return QApplication::focusWidget() == pause; })) << "the prompter has the focus";
    // The text must be rolling first, or finding it paused afterwards would not show that the
    // chord did it.
    ASSERT_TRUE(prompter->rolling());

    // The event is sent straight to the button and sendEvent returns only after it has been
    // handled, so the results can be checked at once. It also stays owned by the test, which is
    // why it can live on the stack.
    QKeyEvent chord(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, "P");
    QApplication::sendEvent(pause, &chord);
    EXPECT_TRUE(chord.isAccepted());
    EXPECT_TRUE(menu.prompter().script().paused) << menu.prompter().note();
    EXPECT_TRUE(runUntil([&] { return pause->text() == "Resume" && !prompter->rolling(); })) << pause->text().toStdString();
    // Loading the library afresh shows that the pause was written to disk and not just kept in the
    // open prompter.
    EXPECT_TRUE(LibraryDesk::load(LegacyPaths {SourceBoard::defaultHome()}, FileManager::standard()).prompter.paused);
    menu.prompter().setOpen(false);
    EXPECT_TRUE(runUntil([&] { return !menu.prompter().windowID(); }));
}

TEST(StudioSessionIntegration, CheckForUpdatesOpensTheOneSoftwareUpdateWindowAndAsksForACheck)
{
    // The counter is declared before the session and so outlives it; the observer holds a
    // reference to it for as long as the studio may still post.
    int asked = 0;
    Session session;
    session.studio.notifications().addObserver(
        UpdateCheckWindow::checkForUpdatesName, [&asked](const Notification&) { ++asked; });
    const auto updateWindows = [] {
        int shown = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            shown += top->objectName() == UpdateCheckWindow::identifier && top->isVisible() ? 1 : 0;
        return shown;
    };
    // A studio window low on the screen, its bottom past the edge.
    session.first->move(400, 600);
    // The window manager carries out a move in its own time, and the update window's place is
    // judged against this position, so the frame must have arrived first.
    ASSERT_TRUE(runUntil([&] { return session.first->frameGeometry().topLeft() == QPoint(400, 600); }));
    auto* item = session.first->findChild<QAction*>("check-for-updates");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QString("Check for Updates…"));
    item->trigger();
    ASSERT_TRUE(runUntil([&] { return asked == 1 && updateWindows() == 1; })) << asked;
    // The check may be over before this line is reached, so either a running check or its finished
    // report counts.
    EXPECT_TRUE(session.studio.updates().checking() || session.studio.updates().report());
    QWidget* update = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        update = top->objectName() == UpdateCheckWindow::identifier ? top : update;
    ASSERT_NE(update, nullptr);
    const QRect screen = session.first->screen()->availableGeometry();
    // The two checks pull against each other: the studio window runs off the bottom of the screen,
    // so the update window has to be kept inside the edge while its middle still lies over the
    // studio window.
    EXPECT_TRUE(screen.contains(update->frameGeometry()))
        << "inside the screen: " << update->frameGeometry().y() << "+" << update->frameGeometry().height();
    EXPECT_TRUE(session.first->frameGeometry().contains(update->frameGeometry().center())) << "over the studio window";

    item->trigger();
    ASSERT_TRUE(runUntil([&] { return asked == 2; }));
    // The second request must be counted like the first, yet the window already open has to serve
    // it.
    EXPECT_EQ(updateWindows(), 1) << "the same window comes to the front";
}

TEST(StudioSessionIntegration, AnExpiredSignInFoundByAShareReachesTheAccountControls)
{
    // As with the update check, the counter must outlive the studio whose observer refers to it.
    int told = 0;
    Session session;
    session.studio.notifications().addObserver(
        std::string(ShareConstants::accountNotification), [&told](const Notification&) { ++told; });
    // The share runs off the main thread and posts where an expired sign-in is forgotten.
    std::thread share([] { ShareNotices::post(ShareConstants::accountNotification); });
    // Once joined, the thread has finished its post and no longer runs beside the test. A notice
    // queued for the main thread is then delivered by the event rounds of the wait below.
    share.join();
    EXPECT_TRUE(runUntil([&] { return told == 1; }, 10s)) << "the studio's own center carried the notice: " << told;
}

} // namespace
} // namespace ostrel
