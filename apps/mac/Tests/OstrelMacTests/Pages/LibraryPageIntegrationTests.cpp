// The library page over real lavfi takes: the cards' length badges and the header's total come
// from the thumbnail cache once it has read the movies; the player pane plays a take with the
// studio's own player on the tests' X server, driven by the shortcut words; sharing goes to a
// stand-in share service on a loopback server and the link lands on the X clipboard.
#include "Home/LegacyPaths.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/ShareLinkRow.hpp"
#include "Kit/TakeThumbs.hpp"
#include "Kit/TakeTransport.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryFolders.hpp"
#include "Pages/Library/LibraryBrowse.hpp"
#include "Pages/Library/LibraryBulkBar.hpp"
#include "Pages/Library/LibraryPage.hpp"
#include "Pages/Library/LibraryPageModel.hpp"
#include "Pages/Library/LibraryPlayerPane.hpp"
#include "Kit/PlaybackView.hpp"
#include "Pages/Library/LibraryTrackRow.hpp"
#include "Platform/AudioPlayback/PulseAudioOutput.hpp"
#include "Platform/Media/FFmpegPlayer.hpp"
#include "Platform/Media/FakePlayer.hpp"
#include "QtMainExecutor.hpp"
#include "QtMainTimer.hpp"
#include "QtTestApplication.hpp"
#include "Share/FakeShareService.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Share/CurlShareTransport.hpp"
#include "Share/UploadService.hpp"
#include "Controllers/StudioMenu.hpp"
#include "StudioRig.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "TakeFixtures.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"
#include "TestHome.hpp"
#include "UnreadableMovie.hpp"
#include "LoopbackHTTPServer.hpp"
#include "Wait.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <unistd.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The same thumbnail cache serves the model twice: the date closure asks it for a take's date, and
// the pointer at the end of the services gives the page its lengths. The header can show a total
// only once the cache has read the movies, so the test polls for it.
TEST(LibraryPageIntegrationTests, CardsShowTheLengthOnceTheMovieIsRead)
{
    const fs::path data = testing::TestHome::path() / ".ostrel" / "loose-takes";
    // Together the two takes run 10 + 65 = 75 s, which the header gives as "1 min".
    testing::makeTake(data / "take-20261216-2200.mp4", 10);
    testing::makeTake(data / "take-20261216-2210.mp4", 65);
    // The order of these locals matters. They are destroyed in reverse, so the page goes before
    // the model it was built on, and the model before the menu, player and cache it was handed.
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    StudioMenu menu {rig.services()};
    menu.attach("A", studio);
    FakePlayer player;
    TakeThumbs thumbs;
    LibraryPageModel model({menu.captures(), menu.recovery(), menu.pages(), menu.catalog()}, "A", true,
        {*rig.notifications, player, FileManager::standard(), testing::TestHome::path(), "/home/al",
            [&thumbs](const std::string& path) { return thumbs.date(path); },
            [] { return std::chrono::system_clock::now(); }, {}, &thumbs});
    LibraryPage page(model);
    testing::render(page, QSize(1400, 900));
    // Qt's pending events run on each try, so that work posted to this thread reaches the labels
    // before the subtitle is read.
    const auto lengths = [&page] {
        QCoreApplication::processEvents();
        return page.browse()->subtitle()->text().contains("1 min");
    };
    ASSERT_TRUE(testing::until(lengths, 20s)) << page.browse()->subtitle()->text().toStdString();
    // Only the front of the subtitle is checked: the count, then the total. What follows the
    // second dot is left open.
    EXPECT_TRUE(page.browse()->subtitle()->text().startsWith("2 takes · 1 min · "));
    testing::saveScreenshot(testing::render(page, QSize(1400, 900)), "library-grid-loaded");
}

// In the smallest window the bulk bar floats at the window's bottom edge, with the screen's room
// below it: the Tag popover opens upward, inside the window.
TEST(LibraryPageIntegrationTests, TheTagPopoverOpensUpwardAtTheBottomOfTheSmallestWindow)
{
    // The test compares global positions and grabs part of the screen, which needs a real X
    // screen. Under another platform plugin it stops here.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const fs::path data = testing::TestHome::path() / ".ostrel" / "loose-takes";
    // Plain text stands in for the movies. Nothing here plays them, and the model gets no
    // thumbnail cache to read them with.
    for (const char* name : {"take-20261216-2200.mp4", "take-20261216-2210.mp4"})
        testing::writeText(data / name, "movie");
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    StudioMenu menu {rig.services()};
    menu.attach("A", studio);
    FakePlayer player;
    // The date closure answers an empty TakeDate for whatever path it is given and the cache is
    // null, so the listing does not depend on what the files hold.
    LibraryPageModel model({menu.captures(), menu.recovery(), menu.pages(), menu.catalog()}, "A", true,
        {*rig.notifications, player, FileManager::standard(), testing::TestHome::path(), "/home/al",
            [](const std::string&) { return std::optional(TakeDate {}); },
            [] { return std::chrono::system_clock::now(); }, {}, nullptr});
    LibraryPage page(model);
    page.setWindowTitle(QStringLiteral("Library"));
    page.setGeometry(0, 0, 960, 661);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Polls for up to 10 s and runs Qt's events before each look. Without them the model's load
    // and the showing of the bar and popover would not get their turn on this thread.
    const auto settled = [&](const std::function<bool()>& condition) {
        return testing::until([&] {
            QCoreApplication::processEvents();
            return condition();
        }, 10s);
    };
    ASSERT_TRUE(settled([&] { return model.loaded() && model.shown()->size() == 2; }));
    // The paths are copied out before anything is picked, so that the picking loop does not lean
    // on pointers into the model's list while it changes the model.
    std::vector<std::string> paths;
    for (const LibraryTake* take : model.shown()->takes)
        paths.push_back(take->path);
    for (const std::string& path : paths)
        model.togglePick(path);
    LibraryBulkBar& bar = *page.bulkBar();
    // The bar shows as a result of the picks, so its button is clicked only after this wait.
    ASSERT_TRUE(settled([&] { return bar.isVisible(); }));
    QTest::mouseClick(bar.tagButton(), Qt::LeftButton, {}, bar.tagButton()->rect().center());
    QWidget& popover = *bar.tagPopover();
    ASSERT_TRUE(settled([&] { return popover.isVisible(); }));

    // The window's client area in global coordinates, without any frame a window manager adds. The
    // popover must fit inside this rectangle, not merely on the screen.
    const QRect window(page.mapToGlobal(QPoint()), page.size());
    const QRect shown = popover.frameGeometry();
    const QRect screen = page.screen()->availableGeometry();
    // This guards the meaning of the test: with no room below, the popover could open upward just
    // to stay on the screen. With the window at y 0 and 661 high, its last row is 660, so a
    // popover 200 high needs the screen's last row to lie beyond 860.
    ASSERT_GT(screen.bottom(), window.bottom() + shown.height()) << "the screen has room below the window";
    EXPECT_TRUE(window.contains(shown)) << "popover " << shown.y() << "–" << shown.bottom() << " in a window ending at "
                                        << window.bottom();
    // Fitting the window is not enough, as a popover laid over its own button would fit too. Its
    // last row must lie above the button's top edge.
    EXPECT_LT(shown.bottom(), bar.tagButton()->mapToGlobal(QPoint()).y()) << "above the Tag button";
    // The grab is taken from the screen at the window's place, not from the page widget, so a
    // popover that is a window of its own is in the picture as well.
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
                            .toImage();
    EXPECT_FALSE(testing::saveScreenshot(shot, "library-tag-popover-smallest-window").isEmpty());
    popover.hide();
}

// Only the id, the time in milliseconds and the kind vary between the planted events; the rest is
// the same for them all.
ClickEvent event(std::string id, std::uint64_t timeMs, std::string kind = "click")
{
    return {std::move(id), timeMs, 320, 180, 1, 0, std::move(kind), std::nullopt, std::nullopt};
}

// A 10 s take with three clicks, a drag and a key, and a 65 s take, in the data folder.
struct Takes {
    // Members are initialised in the order they are declared, so the folder must stand before the
    // two paths built from it.
    fs::path data = testing::TestHome::path() / ".ostrel" / "loose-takes";
    fs::path ten = data / "take-20261216-2200.mp4";
    fs::path longer = data / "take-20261216-2210.mp4";

    // Make this before PlayerWindow::build(): open() looks a take up in the library the model
    // already has and does not reload it.
    Takes()
    {
        testing::makeTake(ten, 10);
        testing::makeTake(longer, 65);
        auto document = TimelineDocument::quick(ten.string(), 10000, TranscriptStatus::unavailable());
        // Stepping counts the drag as a click but not the key, so these five events give four
        // stops: 1.0, 1.5, 2.0 and 3.0 s. That is where the "Click 2 of 4" in the shuttle test
        // comes from, and why its second stop is the drag.
        document.events = {event("c1", 1000), event("d1", 1500, "drag"), event("c2", 2000), event("k1", 2500, "key"),
            event("c3", 3000)};
        // The events are saved beside the 10 s movie, under the name TakePaths gives its timeline.
        // The 65 s take gets no such file.
        testing::writeText(TakePaths::sibling(ten.string(), "timeline.json"), document.json().dump());
    }
};

// The studio's player and one window's page on the X server, as the shell builds them.
struct PlayerWindow {
    // The order of the members is the order of building: the menu takes the rig's services and the
    // player takes the outputs, so the rig and the outputs must come first.
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    StudioMenu menu {rig.services()};
    PulseAudioOutputs outputs;
    FFmpegPlayer player {outputs, QtMainExecutor::shared(), QtMainTimer::shared()};
    // Set this and uploads before build(), which copies both into the page's services. A value set
    // afterwards does not reach the model.
    std::function<std::shared_ptr<ShareTransport>()> transport;
    // Borrowed, not owned: the test that sets it holds the shared_ptr. It stays null in the tests
    // that do not queue uploads.
    UploadService* uploads = nullptr;
    std::unique_ptr<LibraryPageModel> model;
    std::unique_ptr<LibraryPage> page;

    // Kept apart from construction so that a test can fill in transport and uploads first. The
    // ASSERT at its end needs a function that returns void, which a constructor is not.
    void build()
    {
        menu.attach("A", studio);
        menu.focus("A");
        LibraryPageModel::Services services {*rig.notifications, player, FileManager::standard(),
            testing::TestHome::path(), "/home/al", [](const std::string&) { return std::optional(TakeDate {}); },
            [] { return std::chrono::system_clock::now(); }, {}, nullptr};
        services.makeTransport = transport;
        services.uploads = uploads;
        model = std::make_unique<LibraryPageModel>(
            LibraryPageModel::Studio {menu.captures(), menu.recovery(), menu.pages(), menu.catalog()}, "A", true,
            std::move(services));
        page = std::make_unique<LibraryPage>(*model);
        page->setWindowTitle(QStringLiteral("Library"));
        page->resize(1400, 900);
        page->show();
        // The tests grab the window's pixels from the X server, so the window must really be on
        // the screen before they go on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // The page refers to the model, so it goes first. Both go while the player, the menu and the
    // rig still stand, since members are destroyed only after this body has run.
    ~PlayerWindow()
    {
        page.reset();
        model.reset();
    }

    // Qt's own events (the player reports through them) and the rig's notifications.
    void pump()
    {
        // Qt's events run first, so that a notification they post can be handed on in the same
        // pass.
        QCoreApplication::processEvents();
        rig.settle();
    }

    // Pumps before each look, so the condition sees the state after the latest events. Waits that
    // depend on a whole share pass 60 s in place of the default 10 s.
    [[nodiscard]] bool until(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 10s)
    {
        return testing::until([&] {
            pump();
            return condition();
        }, deadline);
    }

    // Goes the way a key press does once it has become a word: as the id in an "ostrel.shortcut"
    // notification, not as a call on the model. The pump lets the tests read the effect on their
    // next line, as the shuttle test does with the rate after each press.
    void shortcut(const char* word)
    {
        rig.notifications->post("ostrel.shortcut", {{"id", word}});
        pump();
    }

    // The take is found by its exact path in the library already loaded. A fatal check in here
    // ends only this helper, and the calling test goes on with its next line.
    void open(const fs::path& movie)
    {
        for (const LibraryTake& take : model->library().takes) {
            if (take.path == movie.string())
                model->openTake(take);
        }
        ASSERT_TRUE(model->opened());
        // An opened take does not mean a loaded movie: until the player has read it, the duration
        // may be zero or not a finite number. Waiting for a real length lets a seek follow at
        // once.
        ASSERT_TRUE(until([&] { return std::isfinite(player.duration()) && player.duration() > 0; }));
    }

    // Asks the player directly, past the model's shortcuts. The callback passes on whether the
    // seek finished, so one that was cut short leaves landed false and the wait goes on to its
    // deadline.
    void seek(double seconds)
    {
        bool landed = false;
        player.seek(seconds, [&landed](MediaPlayer::ItemId, bool finished) { landed = finished; });
        ASSERT_TRUE(until([&] { return landed; }));
    }

    // Takes the pixels the X server shows for the window. QWidget::grab would have Qt paint the
    // widgets afresh, which says nothing about what is on the screen.
    QImage shot() const { return page->screen()->grabWindow(page->winId()).toImage(); }
};

// A take whose movie cannot be played (a named pipe, a link to /dev/zero, 0 bytes, cut inside its
// index, wherever the index lies) opens at once in the player, the page names the movie, and the
// movie is left as it is.
TEST(LibraryPageIntegrationTests, NamesATakeMovieThatCannotBeReadAndLeavesIt)
{
    // The readable movies are made first and the page is built over them, so the take is already
    // listed when its movie is swapped for one that cannot be read.
    Takes takes;
    PlayerWindow window;
    window.build();
    LibraryPageModel& model = *window.model;
    for (const testing::UnreadableMovie kind : testing::unreadableMovies) {
        SCOPED_TRACE(testing::label(kind));
        const testing::PlantedMovie planted(kind, takes.ten);
        {
            // The watch covers just the opening and one pump. Its block ends before the message is
            // read and the take is closed, so neither counts as the opening.
            const testing::PipeWatch watch(takes.ten);
            for (const LibraryTake& take : model.library().takes) {
                if (take.path == takes.ten.string())
                    model.openTake(take);
            }
            window.pump();
            EXPECT_FALSE(watch.freed()) << "the opening waited on the pipe";
        }
        // Read after a single pump and with no wait, which is what opening "at once" asks for.
        EXPECT_EQ(model.message(), testing::namedAs(kind, takes.ten));
        // Closing comes before the look at the file, so the check covers the closing too, and the
        // next kind starts with no take open.
        model.closeTake();
        EXPECT_TRUE(planted.standsAsPlanted());
    }
}

// What stands in the takes folder under a movie's name but no catalog row names (a link to
// /dev/zero, a folder, a link to itself) is listed, and opening it names it as the other movies
// that cannot be read are named.
TEST(LibraryPageIntegrationTests, NamesWhatStandsUnderAMoviesNameInTheTakesFolder)
{
    Takes takes;
    PlayerWindow window;
    window.build();
    LibraryPageModel& model = *window.model;
    // Neither of the names that Takes makes, so this path belongs to no movie made earlier.
    const fs::path movie = takes.data / "take-20261216-2230.mp4";
    // The front part that the three messages share, "take-20261216-2230.mp4 in" and the folder.
    // Each case adds its own ending.
    const std::string named = movie.filename().string() + " in " + movie.parent_path().string();
    struct Case {
        const char* kind;
        std::function<void()> plant;
        const char* words;
    };
    // The first two names lead to something that exists but is not a regular file. The link to
    // itself leads nowhere, since following it ends in an error, so it gets the other wording.
    const Case cases[] = {
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", movie); }, " is not a plain file and was left as it is"},
        {"a folder", [&] { fs::create_directories(movie); }, " is not a plain file and was left as it is"},
        {"a link to itself", [&] { fs::create_symlink(movie, movie); }, " cannot be read as a movie and was left as it is"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.kind);
        item.plant();
        // Hands back a copy, so the take can be opened without holding on to an element of the
        // list that a reload replaces.
        const auto listed = [&]() -> std::optional<LibraryTake> {
            for (const LibraryTake& take : model.library().takes)
                if (take.path == movie.string())
                    return take;
            return std::nullopt;
        };
        model.reload();
        // Both halves are needed. The cases share one path, so listed() alone could answer from
        // the listing of the case before; waiting for the refresh to end ties the answer to this
        // reload.
        ASSERT_TRUE(window.until([&] { return !model.refreshing() && listed(); }));
        model.openTake(*listed());
        window.pump();
        EXPECT_EQ(model.message(), named + item.words);
        // The item is a reference into the array, so the subtraction gives its index, and the
        // three pictures are numbered 0 to 2.
        testing::saveScreenshot(window.shot(), QStringLiteral("library-unlisted-movie-%1").arg(&item - cases));
        model.closeTake();
        // symlink_status looks at the link itself. A check that followed links would fail on the
        // link to itself although it still stands.
        EXPECT_NE(fs::symlink_status(movie).type(), fs::file_type::not_found) << "left as it is";
        // Removes the link or the empty folder, not what a link points to. The name must be free
        // again, or the next case could not be planted.
        fs::remove(movie);
    }
}

// One take is carried through four stretches: shuttling both ways, stepping between clicks,
// playing on past a click, and filing while it plays. Each starts from a pause or a known place,
// so that its numbers do not depend on the stretch before.
TEST(LibraryPageIntegrationTests, ThePlayerShuttlesStepsClicksAndKeepsItsPlaceWhenFiled)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Takes takes;
    PlayerWindow window;
    window.build();
    LibraryPageModel& model = *window.model;
    window.open(takes.ten);
    LibraryPlayerPane& pane = *window.page->playerPane();
    ASSERT_EQ(window.page->shownArea(), &pane);
    window.shortcut("shuttle-pause");
    // The middle of the 10 s take leaves room to run forward at up to 4× and then backwards
    // without meeting either end.
    window.seek(5.0);

    std::vector<float> rates;
    for (int press = 0; press < 3; ++press) {
        // From a pause the first press plays at 1×, and each further press doubles the rate, hence
        // 1, 2, 4.
        window.shortcut("shuttle-forward");
        rates.push_back(window.player.rate());
    }
    EXPECT_EQ(rates, (std::vector<float> {1, 2, 4}));
    EXPECT_TRUE(window.until([&] { return window.player.status() == MediaPlayer::Status::playing; }));
    window.shortcut("shuttle-reverse");
    // Read after the word has been handled, so the 0.2 s the playhead must lose are lost in
    // reverse and not made up of earlier forward play.
    const double from = window.player.currentTime();
    EXPECT_TRUE(model.reversing());
    EXPECT_TRUE(window.until([&] { return window.player.currentTime() < from - 0.2; }))
        << "J walks the picture backwards: " << from << " → " << window.player.currentTime();
    window.shortcut("shuttle-pause");
    EXPECT_FALSE(model.reversing());
    // The rate is zero as soon as the word is handled, but the status is reported through events,
    // so it is waited for.
    EXPECT_EQ(window.player.rate(), 0);
    EXPECT_TRUE(window.until([&] { return window.player.status() == MediaPlayer::Status::paused; }));

    window.seek(0.0);
    // The second word is sent without waiting for the first seek to land. From 0 s the first aims
    // at 1.0 s and the second must aim at 1.5 s; counted from a playhead still near 0, it would
    // name click 1 again.
    window.shortcut("seek-next");
    window.shortcut("seek-next");
    EXPECT_EQ(model.libraryStep().place, "Click 2 of 4") << "the second step goes on from the first jump";
    EXPECT_TRUE(window.until([&] { return pane.placeLine()->isVisible(); }));
    EXPECT_EQ(pane.placeLine()->text(), "Click 2 of 4");
    // The place is named as soon as the step is asked for, while landed turns true only when the
    // seek has arrived. The two are therefore checked apart.
    EXPECT_TRUE(window.until([&] { return model.libraryStep().landed; })) << window.player.currentTime();
    ASSERT_TRUE(window.until([&] { return window.player.status() == MediaPlayer::Status::paused; }));
    const QString shot = testing::saveScreenshot(window.shot(), "library-player-xvfb");
    EXPECT_FALSE(shot.isEmpty());

    window.shortcut("player-play");
    ASSERT_TRUE(window.until([&] { return !model.libraryStep().place.has_value(); }, 5s));
    // The second marker is the drag at 1.5 s; 80 ms past it the step ends within a pass or two.
    EXPECT_GT(window.player.currentTime(), 1.58);
    // The 0.4 s are slack for the time between two looks at a playhead that keeps moving.
    EXPECT_LT(window.player.currentTime(), 1.58 + 0.4) << "the line goes about 0.1 s after the playhead passes";
    EXPECT_TRUE(window.until([&] { return pane.placeLine()->isHidden(); }));

    // Filing the open take at 2× from 4 s: the new file plays on at 2× from where it was.
    window.shortcut("shuttle-pause");
    // Starting from the pause, two presses take the rate from 1 to 2, so the take is filed while
    // it plays at 2× from a known place.
    window.seek(4.0);
    window.shortcut("shuttle-forward");
    window.shortcut("shuttle-forward");
    ASSERT_EQ(window.player.rate(), 2);
    (void)LibraryDesk::addFolder(LegacyPaths {testing::TestHome::path()}, "Demos", "", FileManager::standard());
    // The folder was added through LibraryDesk and not through the model, so the model lists it
    // only after a reload.
    model.reload();
    ASSERT_TRUE(window.until([&] { return !model.refreshing() && !model.library().folders.empty(); }));
    model.moveNamedTake(model.library().folders.front());
    // The message is there right after the call, before the file has moved, so it is checked
    // without a wait.
    ASSERT_EQ(model.message(), "Filed in Demos. The movie moved on disk.");
    // The movie moves beside the main thread; the open take follows it once it has.
    ASSERT_TRUE(window.until([&] { return model.opened() && model.opened()->path != takes.ten.string(); }));
    const std::string moved = model.opened()->path;
    // The path and the rate are asked for together: the player must have loaded the moved file and
    // be running at the old speed again, not just one of the two.
    EXPECT_TRUE(window.until([&] { return window.player.movie() == fs::path(moved) && window.player.rate() == 2; }));
    // At 2× the 0.6 s of tolerance is used up in 0.3 s of real time. A player that began the moved
    // file from its start would be near 0.
    EXPECT_NEAR(window.player.currentTime(), 4.0, 0.6);
    window.shortcut("shuttle-pause");
}

// The stand-in share service behind a plain loopback socket (http is allowed to this machine
// only). Its answers can be held, to close the take while its share runs.
class StandIn {
public:
    StandIn()
    {
        // The upload root is the server's own base, so the uploads come back to this server and
        // pass through the handler below.
        m_service.setUploadRoot(m_server.url(""));
        // The handler runs off the test's thread, which is why a held request can wait in here
        // while the test goes on clicking and pumping.
        m_server.handle([this](const testing::LoopbackHTTPRequest& request) -> std::optional<testing::LoopbackHTTPAnswer> {
            {
                // The lock covers only the wait. It is let go before the service is asked, so
                // hold() and release() do not have to wait for an answer in the making.
                std::unique_lock lock(m_mutex);
                m_released.wait(lock, [this] { return !m_holding; });
            }
            ShareRequest forwarded;
            forwarded.method = request.method;
            // The request brings only its target, so the full address is put together again before
            // the service sees it.
            forwarded.url = m_server.url(request.target);
            for (const auto& [name, value] : request.headers)
                forwarded.headers[name] = value;
            forwarded.body = request.body;
            const ShareResponse answer = m_service.answer(forwarded);
            // Counted once the service has answered but before the answer goes back. A higher
            // count therefore means that a request got past the hold, not that the client has
            // finished with it.
            ++m_answered;
            return testing::LoopbackHTTPAnswer {.status = static_cast<int>(answer.status), .body = answer.body};
        });
    }

    // A test that ends early may leave a request waiting in the handler. Letting it go here keeps
    // the server from being torn down around a thread that would not wake.
    ~StandIn() { release(); }

    [[nodiscard]] std::string base() const { return m_server.url(""); }
    FakeShareService& service() { return m_service; }
    [[nodiscard]] int answered() const { return m_answered; }
    // Stops requests that reach the wait from now on. One that has already passed it is still
    // answered.
    void hold()
    {
        const std::scoped_lock lock(m_mutex);
        m_holding = true;
    }
    void release()
    {
        {
            const std::scoped_lock lock(m_mutex);
            m_holding = false;
        }
        // Several requests may be waiting, so all are woken. The lock is already free by then, so
        // they do not wake only to wait for it.
        m_released.notify_all();
    }

private:
    FakeShareService m_service;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_holding = false;
    // Raised by the handler and read by the test's thread, hence atomic.
    std::atomic<int> m_answered = 0;
    // Declared last so that it is destroyed first: its handler uses the service, the mutex, the
    // condition and the counter above, which must outlive it.
    testing::LoopbackHTTPServer m_server {120s};
};

// Asks a separate program, so the answer is what another X client would paste and not Qt's own
// idea of the clipboard.
std::string xClipboard()
{
    ProcessOptions paste;
    paste.program = "/usr/bin/xclip";
    paste.arguments = {"-selection", "clipboard", "-target", "UTF8_STRING", "-out"};
    return runProcess(paste, std::chrono::seconds(5)).output;
}

// Returns a copy. With no match it returns an empty take instead of failing, so the path has to be
// one the library already lists.
LibraryTake takeOf(const LibraryPageModel& model, const fs::path& movie)
{
    for (const LibraryTake& take : model.library().takes) {
        if (take.path == movie.string())
            return take;
    }
    return {};
}

// What one upload row shows at the moment it is read. The two flags say whether the row has that
// button at all, not whether it is enabled.
struct Status {
    QString line;
    bool cancel;
    bool revoke;
};

// Collects the visible rows afresh on each call. Rows are skipped when hidden, since widgets may
// still be children of the pane after they stop being shown. Each visible row must have its
// "uploadLine" label, whose text is read without a check.
std::vector<Status> uploadRows(LibraryPlayerPane& pane)
{
    std::vector<Status> rows;
    for (QWidget* status : pane.uploadRows()->findChildren<QWidget*>("uploadStatus")) {
        if (status->isVisible())
            rows.push_back({status->findChild<QLabel*>("uploadLine")->text(),
                status->findChild<KitButton*>("cancelUpload") != nullptr,
                status->findChild<KitButton*>("revokeUpload") != nullptr});
    }
    return rows;
}

TEST(LibraryPageIntegrationTests, ASessionOpensWithItsTracksListed)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The callback makes a 4 s file for each track: a tone for the .m4a, a test picture for the
    // rest. The tracks and the session movie then have about the same length.
    const fs::path session = testing::recordedSession({{"display-1", "Display 1", "display", "display-1.mp4"},
        {"camera-C", "Front camera", "camera", "camera-C.mp4"}, {"mic", "Microphone", "microphone", "mic.m4a"}},
        [](const fs::path& file) {
            if (file.extension() == ".m4a")
                testing::makeMovie(file, {"-f", "lavfi", "-i", "sine=frequency=440:duration=4", "-c:a", "aac"});
            else
                testing::makeTake(file, 4);
        });
    PlayerWindow window;
    window.build();
    window.open(session);
    LibraryPlayerPane& pane = *window.page->playerPane();
    ASSERT_EQ(window.page->shownArea(), &pane);
    // Reads the visible rows by their accessible names, so the comparison covers the wording, the
    // order and the number of rows at once.
    const auto rowTexts = [&pane] {
        std::vector<std::string> texts;
        for (LibraryTrackRow* row : pane.trackRows()->findChildren<LibraryTrackRow*>("trackRow"))
            if (row->isVisible())
                texts.push_back(row->accessibleName().toStdString());
        return texts;
    };
    // The kind and the file name make up a row, not the given title: the display titled "Display
    // 1" reads "Screen track display-1.mp4". The session movie comes last, as a fourth row beside
    // the three tracks.
    const std::vector<std::string> expected = {"Screen track display-1.mp4, on disk",
        "Camera track camera-C.mp4, on disk", "Microphone track mic.m4a, on disk",
        "Session movie track session.mp4, on disk"};
    ASSERT_TRUE(window.until([&] { return rowTexts() == expected; })) << ::testing::PrintToString(rowTexts());
    // Encoded movies seldom end exactly on the second, hence the tolerance.
    EXPECT_NEAR(window.player.duration(), 4.0, 0.2) << "the session movie plays";
    window.shortcut("shuttle-pause");
    window.seek(2.0);
    ASSERT_TRUE(window.until([&] { return window.player.status() == MediaPlayer::Status::paused; }));
    // The test picture has no black at its middle once the frame at 2 s is drawn.
    const QPoint middle = pane.playback()->mapTo(window.page.get(), pane.playback()->rect().center());
    // The paused status may arrive before the frame is on the screen, so a new shot is taken on
    // each try. The point was mapped into the page's coordinates because the shot covers the whole
    // page.
    EXPECT_TRUE(window.until([&] { return window.shot().pixelColor(middle) != QColor(Qt::black); }))
        << "the picture of the session movie shows";
    const QString shot = testing::saveScreenshot(window.shot(), "library-session-tracks-xvfb");
    EXPECT_FALSE(shot.isEmpty());
}

TEST(LibraryPageIntegrationTests, SharesTheOpenTakeToTheLinkTheClipboardAndTheUploadQueue)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Checked up front, so a missing program stops the test here and does not show up later as a
    // wrong clipboard.
    ASSERT_EQ(::access("/usr/bin/xclip", X_OK), 0) << "needs xclip (scripts/setup installs it)";
    Takes takes;
    StandIn standIn;
    // The login is saved under the test home for this server's base address. The model is given
    // the same address below, which is how it finds the login.
    ShareDesk::storeSession(standIn.base(), "desk-1", FakeShareService::sessionFor("desk-1"), "ada@example.org",
        LegacyPaths {testing::TestHome::path()}, FileManager::standard());
    PlayerWindow window;
    // A factory and not one shared object: the upload queue gets a transport of its own, and the
    // page makes its own through the same function.
    const auto transport = [] { return std::make_shared<CurlShareTransport>(); };
    std::shared_ptr<UploadService> uploads
        = UploadService::make(transport(), {&QtMainExecutor::shared(), &QtMainTimer::shared(), nullptr, nullptr});
    // As the shell's upload handlers do: a queue change becomes "ostrel.upload".
    uploads->setOnChange([&window] { window.rig.notifications->post(std::string(ShareConstants::uploadNotification)); });
    window.transport = transport;
    window.uploads = uploads.get();
    window.build();
    // Keeps the payload of each upload notice. Queue changes and finished shares arrive under the
    // same name, so only the payload tells them apart.
    std::vector<nlohmann::json> notices;
    (void)window.rig.notifications->addObserver(std::string(ShareConstants::uploadNotification),
        [&notices](const Notification& note) { notices.push_back(note.userInfo); });
    LibraryPageModel& model = *window.model;
    model.setBaseURL(standIn.base());
    window.open(takes.ten);
    window.shortcut("shuttle-pause");
    LibraryPlayerPane& pane = *window.page->playerPane();

    // A queued share whose upload the service refuses once.
    standIn.service().fail({.method = "POST", .path = "/api/upload", .status = 500});
    model.shareTake(takeOf(model, takes.ten));
    // The row is found by how its line begins, and the exact words are checked afterwards. On a
    // timeout the message prints the line that stood there instead.
    ASSERT_TRUE(window.until([&] {
        const auto rows = uploadRows(pane);
        return !rows.empty() && rows.front().line.startsWith("Upload failed.");
    })) << (uploadRows(pane).empty() ? std::string("no rows") : uploadRows(pane).front().line.toStdString());
    const Status failed = uploadRows(pane).front();
    EXPECT_EQ(failed.line, "Upload failed. The share service could not take the request (HTTP 500): service trouble.");
    EXPECT_TRUE(failed.cancel);
    EXPECT_FALSE(failed.revoke) << "no video id, no link: nothing to revoke";
    testing::saveScreenshot(window.shot(), "library-player-upload-failed-xvfb");
    // Cancelling takes the failed job out of the queue, so it cannot try again and mix with the
    // shares that follow.
    QTest::mouseClick(pane.uploadRows()->findChild<KitButton*>("cancelUpload"), Qt::LeftButton);
    EXPECT_TRUE(window.until([&] { return uploadRows(pane).empty(); })) << "a cancelled job is not listed";

    // The Share button: the link shows in the section, goes on the X clipboard and out in the notice.
    notices.clear();
    // This share runs through the model's own sharing state and not through the queue, so
    // sharing() and shareNote() tell how it went.
    QTest::mouseClick(pane.shareButton(), Qt::LeftButton);
    EXPECT_FALSE(pane.shareButton()->isEnabled()) << "held while the share runs";
    ASSERT_TRUE(window.until([&] { return !model.sharing(); }, 60s));
    ASSERT_EQ(model.shareNote(), "");
    const std::string link = model.watchLink();
    ASSERT_FALSE(link.empty());
    EXPECT_EQ(pane.linkRow()->link().toStdString(), link);
    EXPECT_TRUE(pane.linkRow()->isVisible());
    EXPECT_TRUE(pane.shareButton()->isEnabled());
    EXPECT_EQ(model.linkedPath(), takes.ten.string());
    EXPECT_TRUE(testing::until([&] { return xClipboard() == link; }, 10s)) << xClipboard();
    // Notices of other kinds may lie in the list too, so one whose payload is exactly the link is
    // enough.
    bool announced = false;
    for (const nlohmann::json& notice : notices)
        announced = announced || notice == nlohmann::json {{"link", link}};
    EXPECT_TRUE(announced) << "\"ostrel.upload\" with the link";

    // A queued share that goes through: its row offers Revoke once it has a video id and a link.
    model.shareTake(takeOf(model, takes.ten));
    ASSERT_TRUE(window.until([&] {
        const auto rows = uploadRows(pane);
        return !rows.empty() && rows.back().revoke;
    }, 60s));
    EXPECT_TRUE(uploadRows(pane).back().line.startsWith("Shared https://share.test/v/"))
        << uploadRows(pane).back().line.toStdString();
    // A finished share has nothing left to cancel, so Revoke stands there without Cancel.
    EXPECT_FALSE(uploadRows(pane).back().cancel);
    testing::saveScreenshot(window.shot(), "library-player-shared-xvfb");

    // Closed while its share runs: the late finish changes nothing.
    standIn.hold();
    // The hold is set before the click, so the share is still waiting for its answer when the take
    // is closed.
    QTest::mouseClick(pane.shareButton(), Qt::LeftButton);
    ASSERT_TRUE(model.sharing());
    model.closeTake();
    window.open(takes.ten);
    EXPECT_FALSE(model.sharing());
    EXPECT_TRUE(window.page->playerPane()->shareButton()->isEnabled());
    // Read while requests are held, so a higher count later means that the waiting request went
    // through after the release.
    const int answered = standIn.answered();
    standIn.release();
    ASSERT_TRUE(window.until([&] { return standIn.answered() > answered; }, 60s)) << "the share itself goes on";
    // The pump is part of the check: a late finish would arrive through events, and without
    // running them the second would pass with nothing delivered.
    EXPECT_TRUE(testing::stillFalseAfter([&] {
        window.pump();
        return !model.watchLink().empty() || !model.shareNote().empty();
    }, 1s)) << "its late finish shows nothing";
    EXPECT_EQ(xClipboard(), link) << "nor does it reach the clipboard";
    // The handler refers to this test's window, so it is taken off before the locals go.
    uploads->setOnChange({});
    window.shortcut("shuttle-pause");
}

// A queued share whose saved login the service refuses: its row says to sign in again, as the
// Share button does, and still says so after its retry time, until a sign-in lets it run.
TEST(LibraryPageIntegrationTests, AnUploadWhoseLoginIsRefusedSaysToSignInAgainAndWaitsForASignIn)
{
    Takes takes;
    StandIn standIn;
    // The same session is saved on this side and refused by the service. The upload therefore sets
    // out with a login and learns of the refusal only from the answer.
    const std::string session = FakeShareService::sessionFor("desk-1");
    ShareDesk::storeSession(standIn.base(), "desk-1", session, "ada@example.org", LegacyPaths {testing::TestHome::path()},
        FileManager::standard());
    // Refused before the page is built, so the very first request already meets the refusal.
    standIn.service().rejectSession(session);
    PlayerWindow window;
    const auto transport = [] { return std::make_shared<CurlShareTransport>(); };
    std::shared_ptr<UploadService> uploads
        = UploadService::make(transport(), {&QtMainExecutor::shared(), &QtMainTimer::shared(), nullptr, nullptr});
    uploads->setOnChange([&window] { window.rig.notifications->post(std::string(ShareConstants::uploadNotification)); });
    window.transport = transport;
    window.uploads = uploads.get();
    window.build();
    LibraryPageModel& model = *window.model;
    model.setBaseURL(standIn.base());
    window.open(takes.ten);
    window.shortcut("shuttle-pause");
    LibraryPlayerPane& pane = *window.page->playerPane();

    // The line names what to do and carries no HTTP status, unlike the failure for a service error
    // in the test before.
    const QString expected = QStringLiteral("Upload failed. The saved login expired. Sign in again before sharing.");
    model.shareTake(takeOf(model, takes.ten));
    ASSERT_TRUE(window.until([&] {
        const auto rows = uploadRows(pane);
        return !rows.empty() && rows.front().line.startsWith("Upload failed.");
    })) << (uploadRows(pane).empty() ? std::string("no rows") : uploadRows(pane).front().line.toStdString());
    EXPECT_EQ(uploadRows(pane).front().line, expected);
    // The first retry would come 2 seconds later.
    EXPECT_TRUE(testing::stillFalseAfter([&] {
        // The pump lets the retry timer fire if one is set. The 4 s watched are twice the 2 s
        // retry time, and a row that vanishes counts against the test just as a changed line does.
        window.pump();
        const auto rows = uploadRows(pane);
        return rows.empty() || rows.front().line != expected;
    }, 4s)) << (uploadRows(pane).empty() ? std::string("no rows") : uploadRows(pane).front().line.toStdString());
    testing::saveScreenshot(window.shot(), "library-player-upload-login-refused-xvfb");
    // Taken off for the same reason as in the test before: the handler holds a reference to the
    // window.
    uploads->setOnChange({});
    window.shortcut("shuttle-pause");
}

} // namespace
} // namespace ostrel
