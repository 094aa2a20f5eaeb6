// The go-live page built offscreen over a studio of fakes: the top bar's texts and chip, the
// pre-flight and Stream texts, the retry stepper's bounds, the destination list's cards and
// actions, a start that plans in the background and is stopped before its plan arrives, and the
// destination editor (platform reset, sign-in sentence, masked keys, no key left after it closes).
#include "Composite/Compositor.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Live/Chat/ChatSession.hpp"
#include "Live/Chat/LiveChatStore.hpp"
#include "Live/ForwarderProgress.hpp"
#include "Live/LiveWatchdog.hpp"
#include "Live/StreamPlatform.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Pages/Live/GoLiveButton.hpp"
#include "Pages/Live/DestinationEditor.hpp"
#include "Pages/Live/GoLivePage.hpp"
#include "Pages/Live/GoLivePageModel.hpp"
#include "Pages/Live/GoLiveSections.hpp"
#include "Pages/Live/LiveDestinations.hpp"
#include "Live/PlatformAccountConnector.hpp"
#include "Platform/Keychain/FakeKeychain.hpp"
#include "Platform/Network/FakeNetworkProbe.hpp"
#include "Support/StoredFile.hpp"
#include "QtTestApplication.hpp"
#include "StudioRig.hpp"
#include "ScopedEnv.hpp"
#include "TestHome.hpp"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ostrel {
namespace {

using testing::TestHome;

// Drives the go-live page, its destination list and its editor through one fixture that holds
// fakes for the windows, the Keychain and the network. A test first writes destinations into the
// test home, then opens a page over them and reads back labels, buttons and model state. Reads and
// planning wait in the rig's background and main queues until a test settles or drains them, which
// lets a test look at the page before an answer has landed. Members are built in the order
// written, so the rig has to stay first: the window, the menu and the chat factory draw on it.
struct Studio {
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    StudioMenu menu {rig.services()};
    FakeKeychain keychain;
    FakeNetworkProbe probe;
    // The factory captures this and reads rig.main when it is called, so a Studio must stay at the
    // address where it was built. The tests keep it as a local, declared before the page, which is
    // therefore destroyed first.
    LiveChatStore chats {[this](const std::filesystem::path&) { return std::make_shared<ChatSession>(nullptr, rig.main); }};

    // The menu is given the window under the name "A", the same name page() hands to the model;
    // the two must stay equal for both to mean one window.
    Studio() { menu.attach("A", studio); }

    // The page as a person sees it once its background reads landed (`settled`), or at once.
    std::unique_ptr<GoLivePage> page(bool settled = true)
    {
        // Services is filled by position, so a new field there shifts the arguments here. The
        // clock stands still at 100 s, which keeps elapsed times the same from run to run, and the
        // second lambda runs nothing and answers with an empty text.
        auto model = std::make_unique<GoLivePageModel>(studio, "A",
            GoLivePageModel::Services {menu.captures(), menu.looks(), menu.pages(), menu, chats, keychain, FileManager::standard(), TestHome::path(),
                [] { return std::chrono::steady_clock::time_point(std::chrono::seconds(100)); }, rig.defaults,
                rig.background, rig.main, probe, {},
                [](const std::string&, const std::vector<std::string>&) { return std::string(); },
                std::chrono::milliseconds(20000), rig.notifications, nullptr, nullptr, {}});
        // The page takes ownership of the model, so from here on tests reach it through
        // page->model().
        auto shown = std::make_unique<GoLivePage>(std::move(model));
        shown->resize(1280, 820);
        shown->show();
        QApplication::processEvents();
        // Settling runs the queued reads, and their results can post fresh Qt events, hence the
        // second round of processEvents. With settled false the reads stay queued and the page is
        // returned in its first state.
        if (settled) {
            rig.settle();
            QApplication::processEvents();
        }
        return shown;
    }
    // Lies under the same home that page() passes to the model, so what a test writes here is what
    // the page reads.
    std::filesystem::path presets() const { return TestHome::path() / ".ostrel" / "stream-presets.json"; }
    // Writes straight to the file, past the model, so a page that is already open needs reload()
    // to see the new record. A saved record starts turned off; turning it on is a second write,
    // and the record from that write is the one returned.
    StreamPresetRecord add(const std::string& name, const std::string& url, bool on)
    {
        auto record = StreamPresetEdit::save(presets(), name, url, StreamPlatform::custom, "");
        return on ? StreamPresetEdit::setEnabled(presets(), record.id, true) : record;
    }
};

// Collects the texts of the visible labels with this object name, in the order findChildren gives
// them. Events are processed first so that pending changes count. isVisible is also false when a
// parent is hidden, so an empty list means that nothing under that name can be seen.
QStringList shown(const QWidget& widget, const char* name)
{
    QApplication::processEvents();
    QStringList texts;
    for (const auto* label : widget.findChildren<QLabel*>(name))
        if (label->isVisible())
            texts << label->text();
    return texts;
}

using testing::ScopedEnv;

TEST(GoLivePageTests, PreflightShowsTheLastTestOfEachDestinationTurnedOn)
{
    // The id is copied from the name before the name is moved; the other way round the id would be
    // taken from a moved-from string.
    const auto record = [](std::string name, bool enabled, std::string lastTest) {
        StreamPresetRecord made;
        made.id = name;
        made.name = std::move(name);
        made.enabled = enabled;
        made.lastTest = std::move(lastTest);
        return made;
    };
    // Two sentences on purpose: the check line is expected to quote just the first, "Server
    // unreachable.", after the destination's name.
    const std::string unreachable = "Server unreachable. Nothing was published.";
    const std::string reachable = "Server reachable. Nothing was published.";
    struct Case {
        const char* name;
        std::vector<StreamPresetRecord> presets;
        GoLiveTexts::DestinationsCheck expected;
    };
    // The count covers destinations turned on, and an empty last test does not fail the check. In
    // the third row A and B are both on, so the count is 2 and B's result turns the check false;
    // in the fourth B is off, so its result is ignored and the count is 1.
    const Case cases[] = {
        {"none on", {record("A", false, "")}, {false, "0 destinations on"}},
        {"tested and untested", {record("A", true, reachable), record("B", true, "")}, {true, "2 destinations on"}},
        {"one unreachable", {record("A", true, reachable), record("B", true, unreachable)},
            {false, "2 destinations on \u00B7 B: Server unreachable."}},
        {"an unreachable one that is off", {record("A", true, ""), record("B", false, unreachable)},
            {true, "1 destination on"}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(GoLiveTexts::destinationsCheck(item.presets), item.expected);
    }
}

TEST(GoLivePageTests, ABrokenDestinationsFileIsNamedWithoutItsBytes)
{
    Studio studio;
    // The text stops inside the url string, right after something that looks like a stream key, so
    // a message quoting the file would give the key away.
    const std::string broken = "[{\"id\": \"a\", \"name\": \"Main\", \"url\": \"rtmp://h/app/sk_live_secret";
    testing::writeText(studio.presets(), broken);
    auto page = studio.page();

    const QStringList problem = shown(*page, "presetProblem");
    ASSERT_EQ(problem.size(), 1);
    // The broken text is 64 characters on one line, so the parser gives up at column 65, just past
    // its end. Comparing the whole sentence also proves that no part of the file is quoted.
    EXPECT_EQ(problem[0], "stream-presets.json is damaged and was not replaced: the text is not JSON (line 1, column 65)");
    testing::saveScreenshot(page->grab().toImage(), "go-live-presets-damaged");
    EXPECT_EQ(testing::readText(studio.presets()), broken);
}

TEST(GoLivePageTests, ADestinationsFileThatCannotBeOpenedIsNamedWithTheSystemsWords)
{
    Studio studio;
    std::filesystem::create_directories(studio.presets().parent_path());
    // The link points at itself, so opening it goes round until the system gives up, while the
    // path still exists as a link. The parent folder has to be made first, since creating a link
    // does not create folders.
    std::filesystem::create_symlink(studio.presets(), studio.presets());
    auto page = studio.page();

    const QStringList problem = shown(*page, "presetProblem");
    ASSERT_EQ(problem.size(), 1);
    EXPECT_EQ(problem[0].toStdString(), "stream-presets.json in " + studio.presets().parent_path().string()
        + " cannot be read: Too many levels of symbolic links");
    testing::saveScreenshot(page->grab().toImage(), "go-live-presets-unreadable");
    // read_symlink reads the link without following it; a call that follows links would run into
    // the same loop here.
    EXPECT_EQ(std::filesystem::read_symlink(studio.presets()), studio.presets()) << "the link is left as it is";
}

TEST(GoLivePageTests, AnOversizedDestinationsFileIsNamedTooLargeAndThePageShowsBeforeItIsLookedAt)
{
    Studio studio;
    testing::writeText(studio.presets(), "[]");
    // Growing the file pads it with zero bytes, one byte past the limit, so it is the size that
    // gets it refused. Writing "[]" first makes sure the file exists, which resize_file requires.
    std::filesystem::resize_file(studio.presets(), StoredFile::largest + 1);
    auto page = studio.page(/*settled=*/false);

    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(shown(*page, "presetProblem"), QStringList()) << "the page waits for no read of the file";
    // Proves that the read was queued and not skipped; the settle below then runs it and the
    // problem text appears.
    EXPECT_GE(studio.rig.background.pending(), 1u);
    studio.rig.settle();
    const QStringList problem = shown(*page, "presetProblem");
    ASSERT_EQ(problem.size(), 1);
    EXPECT_EQ(problem[0].toStdString(), StoredFile::tooLarge(studio.presets()));
    testing::saveScreenshot(page->grab().toImage(), "go-live-presets-oversized");
    // The size is unchanged, so refusing the file neither cut it short nor replaced it.
    EXPECT_EQ(std::filesystem::file_size(studio.presets()), StoredFile::largest + 1);
}

// The Stream section's note on ffmpeg and storage keeps every line inside its section, with room
// between its last line and the divider under it, at the usual size and in the smallest window.
TEST(GoLivePageTests, TheStorageNoteEndsAboveItsSectionsDivider)
{
    Studio studio;
    auto page = studio.page();
    const auto* note = page->findChild<QLabel*>("storageText");
    ASSERT_NE(note, nullptr);
    // The widths come to 1356 and 876. The second is below 960, which is how the screenshot name
    // at the end of the loop picks "small".
    for (const QSize size : {QSize(1440 - 84, 900), QSize(960 - 84, 661)}) {
        SCOPED_TRACE(size.width());
        // Render first: the note's width, height and position are read afterwards and have to
        // belong to the new size.
        const QImage shot = testing::render(*page, size);
        const QWidget& section = *note->parentWidget();
        // heightForWidth is the height the wrapped text needs at the width it was given; if that
        // exceeds the label's real height, the last line is clipped.
        EXPECT_LE(note->heightForWidth(note->width()), note->height()) << "a line cut off";
        // QRect::bottom() is the last row inside the rectangle, so the section's own last row is
        // its height minus 1. With a section 100 high and a note ending at row 87, the room below
        // is 99 - 87 = 12 rows.
        EXPECT_GE(section.height() - 1 - note->geometry().bottom(), Space::medium) << "on the divider";
        testing::saveScreenshot(shot, size.width() < 960 ? "go-live-storage-small" : "go-live-storage-usual");
    }
}

TEST(GoLivePageTests, IdleTextsChipPreflightAndTheStepperBounds)
{
    Studio studio;
    // Both variables are set before ffmpegPath() is asked and before the page is built, so the
    // expected text and the page's own check come from the same environment.
    ScopedEnv ffmpeg("FFMPEG_PATH", "/nonexistent/ffmpeg");
    ScopedEnv path("PATH", "/nonexistent");
    // The fixed places may hold one on this machine; then "ffmpeg ready" is the truth.
    const bool found = !GoLivePageModel::ffmpegPath().empty();
    studio.add("A", "rtmp://127.0.0.1:1/live", true);
    studio.add("B", "rtmp://127.0.0.1:2/live", false);
    auto page = studio.page();

    EXPECT_EQ(page->airChip()->word(), "OFF AIR");
    EXPECT_EQ(page->statusLine(), "Ready for 1 destination");
    testing::saveScreenshot(page->grab().toImage(), "go-live-idle");
    EXPECT_EQ(page->button()->reading().label, "Go live");
    const QStringList checks = page->preflight()->checks();
    // An ASSERT, because the lines below index into the list and must not run on a shorter one.
    // The picture check is read with last(), so further checks may stand between it and the first
    // two.
    ASSERT_GE(checks.size(), 3);
    EXPECT_EQ(checks[0], found ? "ffmpeg ready" : "ffmpeg not found");
    EXPECT_EQ(checks[1], "1 destination on");
    EXPECT_EQ(checks.last(), "No picture yet");
    if (!found) {
        // value(0) gives an empty string when no label is visible, so the expectation fails
        // cleanly where operator[] would read out of range.
        EXPECT_TRUE(shown(*page, "storageText").value(0).startsWith("ffmpeg was not found. The server address"));
    }
    EXPECT_EQ(page->stats()->values(), (QStringList {"1920\u00D71080", "30", "Standard", "00:00:00"}));
    EXPECT_EQ(QString::fromStdString(GoLiveTexts::badgeDetail(*studio.studio.preview)), "Bubble \u00B7 1080p30");

    // The stepper holds 1…20 and stores what it holds.
    QSpinBox* stepper = page->retryStepper();
    EXPECT_EQ(stepper->value(), 5);
    EXPECT_EQ(stepper->text(), "Retry limit: 5");
    // 0 is raised to 1 and 50 is lowered to 20, and the stored setting ends at 20, the clamped
    // value and not the one asked for.
    stepper->setValue(0);
    EXPECT_EQ(stepper->value(), 1);
    stepper->setValue(50);
    EXPECT_EQ(stepper->value(), 20);
    EXPECT_EQ(studio.rig.defaults.integerValue(LiveWatchdogSettings::retriesKey), 20);
    // A stored value out of range reaches a session clamped.
    studio.rig.defaults.setValue(LiveWatchdogSettings::retriesKey, 0);
    EXPECT_EQ(page->model().maxRetries(), 1);

    // The Quality row follows the compositor at redraw.
    Compositor& compositor = studio.studio.preview->compositor();
    compositor.setOutputLongEdge(3840);
    compositor.setRecordPace({RecordRate::fps60, RecordQuality::high});
    // Changing the compositor does not by itself refresh the row; the new pace and size are read
    // at this call.
    page->redraw();
    EXPECT_EQ(page->findChild<RowValue*>("qualityRow")->shownText(), "4K60 \u00B7 High");

    // Nothing on: the sentence and the start's help say so.
    page->model().toggleDestination(page->model().presets()[0], false);
    EXPECT_EQ(page->statusLine(), "Turn on a destination");
    EXPECT_EQ(page->button()->toolTip(), "Turn on a destination to go live.");
}

TEST(GoLivePageTests, DestinationCardsShowHealthFiguresAndAskBeforeRemoving)
{
    Studio studio;
    auto page = studio.page();
    EXPECT_EQ(shown(*page, "destinationsEmpty"), QStringList {"Add a destination, then turn it on to go live."});

    const auto whip = studio.add("W", "https://whip.example/endpoint", false);
    const auto rtmp = studio.add("<b>R</b>", "rtmp://127.0.0.1:9/live", true);
    // Both records were written to the file while the page was open, so the model has to read it
    // again before the list is given its presets.
    page->model().reload();
    LiveDestinations& list = *page->destinations();
    DestinationStats stats;
    // Chosen to show rounding: 4499.6 appears on the card as 4500 kb/s.
    stats.bitrateKbps = 4499.6;
    stats.retries = 1;
    // Feeds the list a made-up state directly, with no stream behind it. The first destination is
    // down, refused and under test, yet has no figures, so its card shows a dash and zeros. The
    // programme's silence and still picture are added to the live card's health line and not to
    // the one that is down.
    list.show({page->model().presets(), {{whip.id, DestinationHealth::down("refused")}, {rtmp.id, DestinationHealth::live()}},
        {{rtmp.id, stats}}, ProgramHealth {true, false, true, false}, {{whip.id, "Check this destination's address and stream key."}},
        false, {whip.id}});
    QApplication::processEvents();
    EXPECT_EQ(shown(list, "destinationProtocol"), (QStringList {"WHIP \u00B7 Testing\u2026", "RTMP \u00B7 Not tested"}));
    EXPECT_EQ(shown(list, "destinationHealth"), (QStringList {"Down \u00B7 refused", "Live \u00B7 silent \u00B7 Picture unchanged for 10 s"}));
    EXPECT_EQ(shown(list, "destinationStats"),
        (QStringList {"\u2014 \u00B7 0 dropped \u00B7 0 retries", "4500 kb/s \u00B7 0 dropped \u00B7 1 retries"}));
    // Names from the file are never markup.
    EXPECT_EQ(shown(list, "destinationName").value(1), "<b>R</b>");
    const auto retries = list.findChildren<QWidget*>("destinationRetry");
    // findChildren also returns hidden buttons, so the visible ones are counted: of the two cards,
    // just one offers Retry.
    EXPECT_EQ(std::count_if(retries.begin(), retries.end(), [](const QWidget* retry) { return retry->isVisible(); }), 1);
    EXPECT_EQ(shown(list, "destinationRefusal"), QStringList {"Check this destination's address and stream key."});
    // The figures and addresses wrap inside the destinations column instead of widening it past
    // the window's edge.
    EXPECT_LE(list.minimumSizeHint().width(), 240);

    // Retry without a session explains itself on the page.
    page->model().retryDestination(whip.id);
    EXPECT_EQ(page->message(), "This destination cannot retry yet. Check its address and key in Edit.");

    // Remove, Cancel: nothing; Remove destination: the record and its key go.
    studio.keychain.write("live-stream-key." + rtmp.id, "secret");
    list.askToRemove(rtmp);
    list.answerRemove(false);
    EXPECT_EQ(page->model().presets().size(), 2u);
    // The cancelled answer closed the first question, so the removal is asked for again before it
    // is confirmed.
    list.askToRemove(rtmp);
    list.answerRemove(true);
    EXPECT_EQ(page->model().presets().size(), 1u);
    EXPECT_EQ(studio.keychain.read("live-stream-key." + rtmp.id), std::nullopt);
}

TEST(GoLivePageTests, LiveTicksUpdateTheCardsInPlaceSoAnOpenMenuStaysOpen)
{
    Studio studio;
    auto page = studio.page();
    const auto rtmp = studio.add("R", "rtmp://127.0.0.1:9/live", true);
    page->model().reload();
    LiveDestinations& list = *page->destinations();
    // Stands in for one live update: the same destination with new figures and health, passed to
    // the list as a whole new state.
    const auto tick = [&](std::optional<double> kbps, const DestinationHealth& health) {
        DestinationStats stats;
        stats.bitrateKbps = kbps;
        list.show({page->model().presets(), {{rtmp.id, health}}, {{rtmp.id, stats}}, {}, {}, false, {}});
        // Outside a running event loop processEvents does not carry out deleteLater, so those
        // deletions are delivered by hand. Without this a replaced card would live on and the
        // pointer checks below could not notice a rebuild.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };
    tick(1000, DestinationHealth::live());
    // A QPointer turns null once its widget is destroyed, which is how the test tells an updated
    // card from a rebuilt one.
    const QPointer<QWidget> card = list.findChild<QWidget*>("destinationCard");
    ASSERT_TRUE(card);
    const QPointer<QMenu> menu = card->findChild<QToolButton*>("destinationActions")->menu();
    // popup() returns at once, unlike exec(), so the updates below can run while the menu is open.
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(menu->isVisible());

    for (const double kbps : {1200.0, 1300.0, 1400.0})
        tick(kbps, DestinationHealth::live());
    ASSERT_TRUE(card) << "the card was rebuilt";
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(shown(list, "destinationStats"), QStringList {"1400 kb/s \u00B7 0 dropped \u00B7 0 retries"});
    EXPECT_FALSE(menu->findChild<QAction*>("openChat")->isEnabled());

    // Down: the health line and Retry change in the same card, the menu still open.
    tick(std::nullopt, DestinationHealth::down("refused"));
    // Checked again with ASSERT because the card is dereferenced a few lines down.
    ASSERT_TRUE(card);
    EXPECT_TRUE(menu && menu->isVisible());
    EXPECT_EQ(shown(list, "destinationHealth"), QStringList {"Down \u00B7 refused"});
    EXPECT_EQ(shown(list, "destinationStats"), QStringList {"\u2014 \u00B7 0 dropped \u00B7 0 retries"});
    EXPECT_TRUE(card->findChild<QWidget*>("destinationRetry")->isVisible());
    menu->close();

    // Another destination: the list is built again, one card each.
    studio.add("S", "rtmp://127.0.0.1:9/other", false);
    page->model().reload();
    tick(1500, DestinationHealth::live());
    // The set of destinations changed from one to two, so the old card is gone. In-place updating
    // holds as long as the list shows the same destinations.
    EXPECT_FALSE(card);
    EXPECT_EQ(shown(list, "destinationName"), (QStringList {"R", "S"}));
}

TEST(GoLivePageTests, AStopBeforeThePlanArrivesDropsThePlan)
{
    Studio studio;
    studio.add("A", "rtmp://127.0.0.1:1/live", true);
    auto page = studio.page();
    GoLivePageModel& model = page->model();
    // The planning waits in the background queue, which nothing has run yet, so the model stays in
    // its starting state for the checks that follow.
    model.startPublish();
    EXPECT_TRUE(model.starting());
    EXPECT_EQ(page->airChip()->word(), "STARTING");
    EXPECT_EQ(page->message(), "Starting the stream.");
    // A second start is refused while the first is still being planned, not just once a stream is
    // on the air.
    model.startPublish();
    EXPECT_EQ(page->message(), "a stream is already running. Stop it before starting another.");

    model.stopPublish();
    EXPECT_EQ(page->message(), "Stopped.");
    // The plan arrives late and is dropped: no session, the stop's sentence stays.
    studio.rig.background.runAll();
    // Background first, then main: the plan is made on the one and handed over on the other, so
    // draining main earlier would find nothing to drop and the test would prove nothing.
    studio.rig.main.drain();
    EXPECT_FALSE(studio.studio.preview->compositor().isPublishing());
    EXPECT_FALSE(model.starting());
    EXPECT_EQ(page->message(), "Stopped.");
    EXPECT_EQ(page->airChip()->word(), "OFF AIR");
}

TEST(GoLivePageTests, TheEditorResetsOnAPlatformChangeAndKeepsNoKeyOnceClosed)
{
    Studio studio;
    // This key belongs to no single destination: its name carries no id, and a new draft picks it
    // up before any record exists.
    studio.keychain.write("youtube-api-key", "api-1");
    auto page = studio.page();
    page->model().addDestination();
    QApplication::processEvents();
    DestinationEditor* editor = page->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(shown(*editor, "destinationEditorTitle"), QStringList {"Add destination"});
    EXPECT_EQ(editor->draft().name, "YouTube");
    EXPECT_EQ(editor->draft().youtubeAPIKey, "api-1");
    auto* key = editor->findChild<QLineEdit*>("destinationKey");
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor->findChild<QLineEdit*>("destinationAPIKey")->echoMode(), QLineEdit::Password);
    editor->setReveal(true);
    EXPECT_EQ(key->echoMode(), QLineEdit::Normal);

    key->setText("k");
    // setText does not emit textEdited, which Qt keeps for typing by a person, so the signal is
    // sent by hand to let the draft follow the field. The other fields in this test are filled the
    // same way.
    emit key->textEdited("k");
    editor->findChild<QLineEdit*>("destinationChatTarget")->setText("chan");
    emit editor->findChild<QLineEdit*>("destinationChatTarget")->textEdited("chan");
    // Changing platform replaces the name and address and clears the stream key and chat target,
    // so a key typed for one service cannot be saved under another. The API key stays in the draft
    // although its field is hidden.
    editor->choose(DestinationChoice::twitch);
    EXPECT_EQ(editor->draft().name, "Twitch");
    EXPECT_EQ(editor->draft().url, StreamPlatforms::defaultIngest(StreamPlatform::twitch));
    EXPECT_EQ(editor->draft().key, "");
    EXPECT_EQ(editor->draft().chatTarget, "");
    EXPECT_EQ(editor->draft().youtubeAPIKey, "api-1");
    EXPECT_FALSE(editor->findChild<QWidget*>("destinationAPIKey")->isVisible());
    testing::saveScreenshot(editor->grab().toImage(), "go-live-editor-twitch");

    editor->signIn();
    // The answer arrives through the event loop, so this in-between state, with Save disabled, can
    // be seen only before events are processed.
    EXPECT_TRUE(editor->connecting());
    EXPECT_FALSE(editor->findChild<QWidget*>("destinationSave")->isEnabled());
    QApplication::processEvents();
    EXPECT_FALSE(editor->connecting());
    EXPECT_EQ(editor->message(),
        "Twitch sign-in is not set up in this build yet. Paste the stream key from Twitch instead.");
    EXPECT_EQ(editor->draft().url, StreamPlatforms::defaultIngest(StreamPlatform::twitch));

    // A custom address with a name of spaces cannot be saved; a secret left in the address is refused.
    editor->choose(DestinationChoice::rtmp);
    EXPECT_FALSE(editor->findChild<QWidget*>("destinationChatTarget")->isVisible());
    EXPECT_FALSE(editor->findChild<QWidget*>("destinationSignIn")->isVisible());
    auto* url = editor->findChild<QLineEdit*>("destinationURL");
    url->setText("rtmp://127.0.0.1:1935/live");
    emit url->textEdited(url->text());
    auto* name = editor->findChild<QLineEdit*>("destinationName");
    name->setText("  ");
    emit name->textEdited("  ");
    // A name made of spaces counts as empty, so the valid address alone does not enable Save.
    EXPECT_FALSE(editor->findChild<QWidget*>("destinationSave")->isEnabled());
    name->setText("Main");
    emit name->textEdited("Main");
    key->setText("abc");
    emit key->textEdited("abc");
    editor->save();
    // Saved: the sheet closes, the destination is listed with its key in the Keychain.
    QApplication::processEvents();
    ASSERT_EQ(page->model().presets().size(), 1u);
    EXPECT_EQ(studio.keychain.read("live-stream-key." + page->model().presets()[0].id), "abc");
    EXPECT_EQ(page->model().editing(), std::nullopt);
    EXPECT_EQ(page->editor(), nullptr);

    // Edit it again, reveal, cancel: the next editor starts masked and nothing holds the key.
    page->model().editDestination(page->model().presets()[0]);
    QApplication::processEvents();
    // The saved sheet has closed and the page no longer holds it, so the earlier pointer must not
    // be used again; the editor is fetched anew, and the child pointers found in the old one are
    // not reused either.
    editor = page->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->draft().key, "abc");
    EXPECT_EQ(shown(*editor, "destinationEditorTitle"), QStringList {"Edit destination"});
    editor->setReveal(true);
    editor->reject();
    // Read right after reject() and before events are processed, while the closed editor can still
    // be asked. Both secrets are emptied by the closing itself, not by the widget's later
    // destruction.
    EXPECT_EQ(editor->draft().key, "");
    EXPECT_EQ(editor->draft().youtubeAPIKey, "");
    QApplication::processEvents();
    EXPECT_EQ(page->model().editing(), std::nullopt);
    page->model().editDestination(page->model().presets()[0]);
    QApplication::processEvents();
    ASSERT_NE(page->editor(), nullptr);
    // Revealing belongs to one opening of the editor: the earlier setReveal(true) does not carry
    // over, and the field is masked again.
    EXPECT_FALSE(page->editor()->revealed());
    EXPECT_EQ(page->editor()->findChild<QLineEdit*>("destinationKey")->echoMode(), QLineEdit::Password);
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {

TEST(GoLivePageTests, ASignInArrivalKeepsATypedBaseAndTheShareButtonWaitsForASession)
{
    Studio studio;
    auto page = studio.page();
    GoLivePageModel& model = page->model();
    EXPECT_EQ(model.shareHelp(), "Sign in before sharing.");
    EXPECT_FALSE(page->shareButton()->isEnabled());

    // Set before the notification is posted, so the two bases compete: the typed one stays, while
    // the note is still shown as the share message.
    model.setBaseURL("https://typed.example");
    studio.rig.notifications->post("ostrel.sign-in",
        {{"note", "Signed in to https://other.example."}, {"base", "https://other.example"}, {"token", "t1"}});
    // The notification is handled on the main queue, so the model does not react until it is
    // drained.
    studio.rig.main.drain();
    EXPECT_EQ(model.baseURL(), "https://typed.example");
    EXPECT_EQ(model.shareMessage(), "Signed in to https://other.example.");
    // Without a note the notification is not a sign-in answer.
    studio.rig.notifications->post("ostrel.sign-in", {{"base", "https://x.example"}});
    studio.rig.main.drain();
    EXPECT_EQ(model.shareMessage(), "Signed in to https://other.example.");

    // A blank base cannot sign in: the help sentence, no browser.
    model.setBaseURL("  ");
    model.signIn();
    EXPECT_EQ(model.shareMessage(), "Enter the base URL first.");
}

} // namespace
} // namespace ostrel
