// The built OstrelMac quit as a person quits it (Ctrl+Q, the menu's Quit, SIGTERM) while a take
// plays in the Library, in the editor and in the Quick review (live: LiveChatReturn's tests): it
// ends with status 0, leaves no lock file and the catalog as it was (but for the offer of the
// review that the quit ends, as every quit during a review does). Quit or SIGTERM during an
// export whose ffmpeg hangs (with a helper that ignores SIGTERM and holds its pipes) ends the
// studio at once with nothing of that ffmpeg left, and a new start opens.
// Screenshots of each playing page.
#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "QtTestApplication.hpp"
#include "ProcessChildren.hpp"
#include "RunQueueWatch.hpp"
#include "SmallTakesLibrary.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "UpdateFixtures.hpp"
#include "Wait.hpp"
#include "XTestInput.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Its own namespace: the files of this folder are compiled together.
namespace ostrel::studioquit {
namespace {

using namespace std::chrono_literals;

enum class QuitWay { ctrlQ, menu, sigterm };

std::string label(QuitWay way)
{
    switch (way) {
    case QuitWay::ctrlQ: return "Ctrl+Q";
    case QuitWay::menu: return "the menu's Quit";
    case QuitWay::sigterm: return "SIGTERM";
    }
    return {};
}

std::map<std::string, std::string> studioEnvironment(const std::filesystem::path& home)
{
    const std::string folder = home.string();
    return {{"OSTREL_HOME", folder}, {"HOME", folder}, {"XDG_CONFIG_HOME", folder + "/.config"},
        {"XDG_DATA_HOME", folder + "/.local/share"}, {"XDG_RUNTIME_DIR", folder + "/runtime"}};
}

std::unique_ptr<ChildProcess> startStudio(std::map<std::string, std::string> extra = {},
    const std::filesystem::path& home = testing::TestHome::path())
{
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    auto environment = studioEnvironment(home);
    environment.merge(extra);
    return ChildProcess::launch({testing::builtProgram("OstrelMac"), {}, environment});
}

std::optional<ShareableRect> studioFrame(ShareableContent& content, pid_t pid)
{
    for (const ShareableWindow& window : content.snapshot().windows)
        if (window.owningApplication && window.owningApplication->processID == pid && window.title == "Ostrel"
            && window.frame.width >= 960)
            return window.frame;
    return std::nullopt;
}

QImage grab(const ShareableRect& frame)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, static_cast<int>(frame.x), static_cast<int>(frame.y), static_cast<int>(frame.width),
            static_cast<int>(frame.height))
        .toImage();
}

void save(const QImage& shot, const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(shot.save(QString::fromStdString((folder / name).string())));
}

void pressChord(testing::XTestInput& input, std::initializer_list<std::uint32_t> keys)
{
    for (const std::uint32_t key : keys)
        input.key(key, true);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        input.key(*key, false);
    input.sync();
}

void click(testing::XTestInput& input, const ShareableRect& frame, int x, int y)
{
    input.moveTo(static_cast<int>(frame.x) + x, static_cast<int>(frame.y) + y);
    input.button(1, true);
    input.button(1, false);
    input.sync();
}

// The middle of the strongly coloured pixels (a take's picture) in `area` of a window's picture,
// when at least `least` of them are there.
std::optional<QPoint> picture(const QImage& shot, const QRect& area, int least)
{
    std::int64_t count = 0, sumX = 0, sumY = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), shot.height() - 1); y += 2)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), shot.width() - 1); x += 2) {
            const QColor colour = shot.pixelColor(x, y);
            if (colour.hsvSaturation() > 180 && colour.value() > 150) {
                ++count;
                sumX += x;
                sumY += y;
            }
        }
    if (count < least)
        return std::nullopt;
    return QPoint(static_cast<int>(sumX / count), static_cast<int>(sumY / count));
}

struct Studio {
    XcbShareableContent content;
    testing::XTestInput input;
    std::unique_ptr<ChildProcess> process;
    ShareableRect frame;
};

void open(Studio& studio, std::map<std::string, std::string> extra = {})
{
    ASSERT_TRUE(studio.input.connected()) << "needs the X server of scripts/test-services";
    studio.process = startStudio(std::move(extra));
    std::optional<ShareableRect> frame;
    ASSERT_TRUE(testing::until([&] { return (frame = studioFrame(studio.content, studio.process->pid())).has_value(); }, 20s))
        << studio.process->standardError();
    studio.frame = *frame;
    ASSERT_TRUE(testing::until([&] { return studio.process->standardOutput().find("first frame") != std::string::npos; }, 20s));
    click(studio.input, studio.frame, 700, 400);
}

void quit(Studio& studio, QuitWay way)
{
    switch (way) {
    case QuitWay::ctrlQ:
        pressChord(studio.input, {XK_Control_L, XK_q});
        return;
    case QuitWay::menu:
        // The application menu, then its last item, Quit.
        click(studio.input, studio.frame, 22, 10);
        pressChord(studio.input, {XK_Up});
        pressChord(studio.input, {XK_Return});
        return;
    case QuitWay::sigterm:
        studio.process->terminate();
        return;
    }
}

std::filesystem::path dataFolder()
{
    return LegacyPaths {testing::TestHome::path()}.dotOstrel();
}

// The catalog's bytes; with `reviewEnds`, all but the recovery offer of the review the quit ends
// (and the counter of its entries), which the orderly end of a review takes away.
std::optional<std::string> catalogDigest(bool reviewEnds = false)
{
    const std::filesystem::path catalog = dataFolder() / "studio-catalog.json";
    if (!std::filesystem::exists(catalog))
        return std::nullopt;
    if (!reviewEnds)
        return testing::sha256Hex(testing::readText(catalog));
    nlohmann::json parsed = nlohmann::json::parse(testing::readText(catalog), nullptr, false);
    if (parsed.is_object()) {
        parsed.erase("recovery");
        parsed.erase("seq");
    }
    return parsed.dump();
}

// Quits `studio` the way given and waits for the end: status 0 within `limit`, no lock file, the
// catalog as before the quit.
void expectCleanQuit(Studio& studio, QuitWay way, std::chrono::milliseconds limit = 30s, bool reviewEnds = false)
{
    const std::optional<std::string> catalog = catalogDigest(reviewEnds);
    quit(studio, way);
    const auto ended = studio.process->waitFor(limit);
    if (!ended)
        studio.process->kill();
    ASSERT_TRUE(ended) << "the studio did not end\n" << studio.process->standardError();
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << studio.process->standardError();
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / HomeFiles::studioLock)) << "the data folder's lock is left";
    EXPECT_FALSE(std::filesystem::exists(testing::TestHome::path() / "runtime" / "ostrel" / "app.lock"))
        << "the runtime folder's lock is left";
    EXPECT_EQ(catalogDigest(reviewEnds), catalog) << "the quit changed the catalog";
}

std::filesystem::path plantTake()
{
    const std::filesystem::path take = dataFolder() / "takes" / "2024" / "01" / "01" / "take-2024-01-01-0900"
        / "take-2024-01-01-0900.mp4";
    std::filesystem::create_directories(take.parent_path());
    testing::makeTake(take, /*seconds=*/30, /*width=*/320, /*height=*/180);
    return take;
}

// Waits until the take's picture shows in `area` of the window and moves on (its frame counter
// runs), and saves the window's picture.
void waitForPlaying(Studio& studio, const QRect& area, const std::string& shotName)
{
    QImage shot;
    ASSERT_TRUE(testing::until([&] {
        shot = grab(studio.frame);
        return picture(shot, area, 5000).has_value();
    }, 20s)) << "the take did not open";
    const QImage first = shot.copy(area);
    ASSERT_TRUE(testing::until([&] {
        shot = grab(studio.frame);
        return shot.copy(area) != first;
    }, 10s)) << "the take does not play";
    save(shot, shotName);
}

// Where the editor shows the take's picture.
const QRect editorPicture(440, 165, 660, 370);

constexpr QuitWay everyWay[] = {QuitWay::ctrlQ, QuitWay::menu, QuitWay::sigterm};

// The Library's card of the one take, once it shows.
std::optional<QPoint> libraryCard(Studio& studio)
{
    pressChord(studio.input, {XK_Control_L, XK_Shift_L, XK_y});
    std::optional<QPoint> card;
    EXPECT_TRUE(testing::until([&] { return (card = picture(grab(studio.frame), QRect(300, 300, 1100, 200), 500)).has_value(); }, 20s))
        << "the take's card shows";
    return card;
}

TEST(StudioQuitIntegration, QuittingWhileATakePlaysInTheLibraryEndsCleanlyEachWay)
{
    (void)plantTake();
    for (const QuitWay way : everyWay) {
        SCOPED_TRACE(label(way));
        Studio studio;
        ASSERT_NO_FATAL_FAILURE(open(studio));
        const std::optional<QPoint> card = libraryCard(studio);
        ASSERT_TRUE(card);
        click(studio.input, studio.frame, card->x(), card->y());
        ASSERT_NO_FATAL_FAILURE(waitForPlaying(studio, QRect(340, 250, 760, 400), "quit-library-playing.png"));
        ASSERT_NO_FATAL_FAILURE(expectCleanQuit(studio, way));
    }
}

// The editor, then its picker's one take, until the take's picture shows. The Library is seen
// first, as a person finds the take there; the editor's picker lists what it has read.
void openInTheEditor(Studio& studio)
{
    ASSERT_TRUE(libraryCard(studio));
    pressChord(studio.input, {XK_Control_L, XK_Shift_L, XK_e});
    QImage shot;
    const bool opened = testing::until([&] {
        click(studio.input, studio.frame, 210, 217);
        return testing::until([&] { return picture(shot = grab(studio.frame), editorPicture, 5000).has_value(); }, 3s);
    }, 20s);
    save(shot, "quit-editor-opened.png");
    ASSERT_TRUE(opened) << "the take did not open in the editor";
}

TEST(StudioQuitIntegration, QuittingWhileATakePlaysInTheEditorEndsCleanlyEachWay)
{
    (void)plantTake();
    for (const QuitWay way : everyWay) {
        SCOPED_TRACE(label(way));
        Studio studio;
        ASSERT_NO_FATAL_FAILURE(open(studio));
        ASSERT_NO_FATAL_FAILURE(openInTheEditor(studio));
        click(studio.input, studio.frame, 752, 578);
        ASSERT_NO_FATAL_FAILURE(waitForPlaying(studio, editorPicture, "quit-editor-playing.png"));
        ASSERT_NO_FATAL_FAILURE(expectCleanQuit(studio, way));
    }
}

// The movie being written under the home (a take's ".part"), once there is one.
std::optional<std::filesystem::path> recordingPart()
{
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(testing::TestHome::path(), error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
        if (entry->path().string().ends_with(".mp4.part"))
            return entry->path();
    return std::nullopt;
}

// A take of some seconds recorded from the Record page, whose review then shows; its play button
// plays it, and the bar below the picture moves.
TEST(StudioQuitIntegration, QuittingWhileATakePlaysInTheQuickReviewEndsCleanlyEachWay)
{
    for (const QuitWay way : everyWay) {
        SCOPED_TRACE(label(way));
        // Each way on a fresh data folder, whose one take is the one recorded here.
        std::filesystem::remove_all(dataFolder());
        Studio studio;
        ASSERT_NO_FATAL_FAILURE(open(studio));
        pressChord(studio.input, {XK_Control_L, XK_Shift_L, XK_r});
        std::optional<std::filesystem::path> part;
        ASSERT_TRUE(testing::until([&] { return (part = recordingPart()).has_value(); }, 20s)) << studio.process->standardError();
        // Some seconds of take: its fragments land one after another.
        std::uintmax_t last = std::filesystem::file_size(*part);
        int grown = 0;
        ASSERT_TRUE(testing::until([&] {
            std::error_code error;
            if (const std::uintmax_t size = std::filesystem::file_size(*part, error); !error && size > last) {
                last = size;
                ++grown;
            }
            return grown >= 8;
        }, 30s)) << "the take did not grow";
        pressChord(studio.input, {XK_Control_L, XK_Shift_L, XK_r});
        const std::filesystem::path movie = part->parent_path() / part->stem();
        ASSERT_TRUE(testing::until([&] { return std::filesystem::exists(movie) && !std::filesystem::exists(*part); }, 30s));
        // Its play button; then the time at the left of the bar below the picture runs: three
        // different readings in a row (the review's loading changes it once).
        const QRect time(410, 505, 50, 22);
        QImage shot;
        const bool playing = testing::until([&] {
            click(studio.input, studio.frame, 427, 562);
            QImage last = grab(studio.frame).copy(time);
            int readings = 0;
            return testing::until([&] {
                shot = grab(studio.frame);
                if (const QImage now = shot.copy(time); now != last) {
                    last = now;
                    ++readings;
                }
                return readings >= 3;
            }, 3s);
        }, 20s);
        save(shot, "quit-review-playing.png");
        ASSERT_TRUE(playing) << "the review does not play";
        ASSERT_NO_FATAL_FAILURE(expectCleanQuit(studio, way, 30s, /*reviewEnds=*/true));
    }
}

// An export whose ffmpeg never makes progress: the quit ends it as Cancel does, so the studio is
// gone at once (not after the stall watch's minute) with no ffmpeg left, and the next start opens.
// The ffmpeg's own helper ignores SIGTERM and holds its pipes, which kept the old quit waiting.
TEST(StudioQuitIntegration, QuittingDuringAStalledExportEndsTheStudioAndItsFfmpegAtOnce)
{
    (void)plantTake();
    const std::filesystem::path bin = testing::TestHome::path() / "bin";
    testing::writeStubbornProgram(bin / "ffmpeg");
    std::filesystem::create_symlink("/usr/bin/ffprobe", bin / "ffprobe");
    const std::filesystem::path pidFile = bin / "ffmpeg.pid";
    for (const QuitWay way : {QuitWay::menu, QuitWay::sigterm}) {
        SCOPED_TRACE(label(way));
        std::filesystem::remove(pidFile);
        Studio studio;
        ASSERT_NO_FATAL_FAILURE(open(studio, {{"FFMPEG_PATH", (bin / "ffmpeg").string()}}));
        ASSERT_NO_FATAL_FAILURE(openInTheEditor(studio));
        click(studio.input, studio.frame, 1384, 60);
        ASSERT_TRUE(testing::until([&] { return !testing::readText(pidFile).empty(); }, 20s)) << "the export did not start";
        save(grab(studio.frame), "quit-editor-exporting.png");
        const auto hung = static_cast<pid_t>(std::stol(testing::readText(pidFile)));

        const auto asked = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(expectCleanQuit(studio, way, 20s));
        const auto lasted = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
        ::testing::Test::RecordProperty("quit_during_export_ms_" + std::to_string(static_cast<int>(way)),
            static_cast<int>(lasted.count()));
        // The stall watch would end ffmpeg after a minute; the cancel takes a tenth of a second,
        // and the helper's grace a little more.
        EXPECT_LT(lasted, 3s) << "the quit waited for the export";
        EXPECT_TRUE(testing::until([&] { return testing::groupMembers(hung).empty(); }, 5s))
            << "ffmpeg or its helper lives on after the studio";
        for (const pid_t left : testing::groupMembers(hung))
            ::kill(left, SIGKILL);

        Studio again;
        ASSERT_NO_FATAL_FAILURE(open(again));
        ASSERT_NO_FATAL_FAILURE(expectCleanQuit(again, QuitWay::sigterm));
    }
}


// Types `text` as a person would, key by key; lower-case letters, digits and spaces only.
void typeText(testing::XTestInput& input, std::string_view text)
{
    for (const char character : text) {
        input.key(static_cast<std::uint32_t>(static_cast<unsigned char>(character)), true);
        input.key(static_cast<std::uint32_t>(static_cast<unsigned char>(character)), false);
    }
    input.sync();
}

// The moments of a big library's use at which SIGTERM comes: the Library just opened while its
// list still loads; a rename in the Library's player just saved; the editor just opened while its
// picker still reads the takes; the editor's take menu open while it still says the takes are
// being read; a take opened in the editor after the rename.
enum class QuitMoment { listLoading, renameLanded, editorOpened, takeMenuReading, editorTakeOpened };

std::string label(QuitMoment moment)
{
    switch (moment) {
    case QuitMoment::listLoading: return "the list loading";
    case QuitMoment::renameLanded: return "a rename just landed";
    case QuitMoment::editorOpened: return "the editor opened";
    case QuitMoment::takeMenuReading: return "the take menu open while the takes are read";
    case QuitMoment::editorTakeOpened: return "a take opened in the editor";
    }
    return {};
}

// Whether the rail's item at `row` has the chosen item's raised fill.
bool railChosen(const Studio& studio, int row)
{
    const QColor seen = grab(ShareableRect {studio.frame.x + 18, studio.frame.y + row, 1, 1}).pixelColor(0, 0);
    return testing::near(seen, ZephylTheme::raised(), 6);
}

constexpr int libraryRailRow = 275;
constexpr int editorRailRow = 337;
// The editor's top bar's take menu while no take is open, and the page under where it drops down:
// the line that says the takes are being read, and the rows that take its place.
const QPoint takeMenuButton(215, 60);
const QRect underTheTakeMenu(100, 125, 600, 200);

// The Library's first card (at the grid's top left), the player's name field given `name` with
// Return, until the catalog file holds it.
void renameTheFirstCard(Studio& studio, const std::string& name, const std::string& label)
{
    pressChord(studio.input, {XK_Control_L, XK_Shift_L, XK_y});
    std::optional<QPoint> card;
    EXPECT_TRUE(testing::until([&] { return (card = picture(grab(studio.frame), QRect(300, 300, 250, 200), 500)).has_value(); }, 60s))
        << label << ": no card shows";
    save(grab(studio.frame), "quit-" + label + "-library.png");
    if (!card)
        return;
    click(studio.input, studio.frame, card->x(), card->y());
    const std::filesystem::path catalog = testing::TestHome::path() / "library" / "studio-catalog.json";
    EXPECT_TRUE(testing::until([&] { return picture(grab(studio.frame), editorPicture, 5000).has_value(); }, 20s))
        << label << ": the take did not open in the player";
    click(studio.input, studio.frame, 1278, 146);
    pressChord(studio.input, {XK_Control_L, XK_a});
    typeText(studio.input, name);
    pressChord(studio.input, {XK_Return});
    EXPECT_TRUE(testing::until([&] { return testing::readText(catalog).find('"' + name + '"') != std::string::npos; }, 60s))
        << label << ": the rename was not saved";
}

// A studio over the home's library, brought to `moment`, then SIGTERM: it ends with status 0, and
// a rename made is on disk after the end. Returns how long the studio took to end on its own share
// of the clock, and puts the figures in `figures` under `label`.
std::chrono::milliseconds quitAt(QuitMoment moment, const std::string& name, const std::string& label,
    std::map<std::string, std::string>& figures)
{
    Studio studio;
    open(studio);
    if (::testing::Test::HasFatalFailure())
        return {};
    const bool renames = moment == QuitMoment::renameLanded || moment == QuitMoment::editorTakeOpened;
    switch (moment) {
    case QuitMoment::listLoading:
        pressChord(studio.input, {XK_Control_L, XK_Shift_L, XK_y});
        EXPECT_TRUE(testing::until([&] { return railChosen(studio, libraryRailRow); }, 20s)) << label << ": no Library";
        break;
    case QuitMoment::renameLanded:
        renameTheFirstCard(studio, name, label);
        break;
    case QuitMoment::editorOpened:
        pressChord(studio.input, {XK_Control_L, XK_Shift_L, XK_e});
        EXPECT_TRUE(testing::until([&] { return railChosen(studio, editorRailRow); }, 20s)) << label << ": no editor";
        break;
    case QuitMoment::takeMenuReading: {
        pressChord(studio.input, {XK_Control_L, XK_Shift_L, XK_e});
        EXPECT_TRUE(testing::until([&] { return railChosen(studio, editorRailRow); }, 20s)) << label << ": no editor";
        const QImage before = grab(studio.frame);
        click(studio.input, studio.frame, takeMenuButton.x(), takeMenuButton.y());
        QImage opened;
        EXPECT_TRUE(testing::until([&] {
            opened = grab(studio.frame);
            return opened.copy(QRect(takeMenuButton.x(), takeMenuButton.y() + 25, 200, 20))
                != before.copy(QRect(takeMenuButton.x(), takeMenuButton.y() + 25, 200, 20));
        }, 20s)) << label << ": the take menu did not open";
        // Nothing under the menu has changed since it opened: the takes are still being read.
        const bool reading = grab(studio.frame).copy(underTheTakeMenu) == opened.copy(underTheTakeMenu);
        figures[label + ": still reading at SIGTERM"] = reading ? "yes" : "no";
        break;
    }
    case QuitMoment::editorTakeOpened: {
        renameTheFirstCard(studio, name, label);
        // The editor, once the player's picture has gone, then its picker's first take.
        pressChord(studio.input, {XK_Control_L, XK_Shift_L, XK_e});
        EXPECT_TRUE(testing::until([&] { return !picture(grab(studio.frame), editorPicture, 5000).has_value(); }, 60s))
            << label << ": the editor did not show";
        QImage shot;
        EXPECT_TRUE(testing::until([&] {
            click(studio.input, studio.frame, 210, 217);
            return testing::until([&] { return picture(shot = grab(studio.frame), editorPicture, 5000).has_value(); }, 3s);
        }, 60s)) << label << ": no take opened in the editor";
        break;
    }
    }
    save(grab(studio.frame), "quit-" + label + ".png");

    testing::RunQueueWatch load(studio.process->pid());
    const auto terminated = std::chrono::steady_clock::now();
    studio.process->terminate();
    const auto ended = studio.process->waitFor(30s);
    const auto lasted = std::chrono::steady_clock::now() - terminated;
    const testing::RunQueueFigures exiting = load.stop();
    const std::chrono::milliseconds own = exiting.ownPart(lasted);
    figures[label + ": SIGTERM to exit"] = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(lasted).count())
        + " ms, of them the studio's own " + std::to_string(own.count()) + " ms (" + exiting.text() + ")";
    if (!ended)
        studio.process->kill();
    EXPECT_TRUE(ended) << label << ": SIGTERM did not end the studio";
    EXPECT_EQ(ended, std::optional(ProcessExit {0, false})) << studio.process->standardError();
    if (renames) {
        const LegacyPaths paths {testing::TestHome::path()};
        const auto shown = LibraryDesk::load(paths, FileManager::standard(), LibraryScope::catalog).takes;
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const LibraryTake& take) { return take.title == name; }))
            << label << ": the rename is not on disk";
    }
    return own;
}

constexpr QuitMoment everyMoment[] = {QuitMoment::listLoading, QuitMoment::renameLanded, QuitMoment::editorOpened,
    QuitMoment::takeMenuReading, QuitMoment::editorTakeOpened};

// A library of 100,000 takes quits nearly as fast as one of a single take, at each moment of the
// same use: the Library's list loading, a rename just saved in the Library (the name is on disk
// after the quit), the editor opened while its picker reads the takes, its take menu opened while
// it still says so (the menu then filled with an item a take, seconds of the main thread before
// and after, the quit waiting behind them), a take shown in the editor. Every quit is timed on the studio's own share of the clock, the single take's at the same moment
// in this test. Before, a quit waited on whatever pass over the takes was under way: the start's
// look for unfinished recordings (a walk of every take's folder and a read of every take's
// words), the sweep for export scratch, the Library's read of every take's words and dates, the
// move log's parse, and the freeing of what these had read: 5 to 7 s here, 5 to 29 s on a
// loaded machine. Now each stops at its next step and what it read is left to the process's end:
// 0.1 to 0.6 s, as one take's 0.1 to 0.2 s.
TEST(StudioQuitRealTime, AHundredThousandTakesQuitAsFastAsOneAtEveryMomentOfTheirUse)
{
    std::map<std::string, std::string> figures;
    std::map<QuitMoment, std::chrono::milliseconds> one;
    testing::makeLibraryOfSmallTakes(LegacyPaths {testing::TestHome::path()}, 1);
    for (const QuitMoment moment : everyMoment)
        one[moment] = quitAt(moment, "renamed one", "one take, " + label(moment), figures);
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::filesystem::remove_all(testing::TestHome::path() / "library");
    std::filesystem::remove_all(dataFolder());
    testing::makeLibraryOfSmallTakes(LegacyPaths {testing::TestHome::path()}, 100'000);
    std::map<QuitMoment, std::chrono::milliseconds> many;
    for (const QuitMoment moment : everyMoment)
        many[moment] = quitAt(moment, "renamed many", "100000 takes, " + label(moment), figures);
    ::testing::Test::RecordProperty("quit_figures", ::testing::PrintToString(figures));
    std::cout << ::testing::PrintToString(figures) << '\n';
    for (const QuitMoment moment : everyMoment)
        EXPECT_LE(many[moment], one[moment] + 1s) << "SIGTERM with 100,000 takes against one, " << label(moment);
    EXPECT_EQ(figures["100000 takes, " + label(QuitMoment::takeMenuReading) + ": still reading at SIGTERM"], "yes")
        << "the take menu of 100,000 takes had listed them before the quit";
}

// What the Library's player does to its open take in the test below.
enum class TakeAction { rename, filing, trash };

std::string label(TakeAction action)
{
    switch (action) {
    case TakeAction::rename: return "a rename";
    case TakeAction::filing: return "a filing";
    case TakeAction::trash: return "a trash";
    }
    return {};
}

constexpr int studioRailRow = 213;

// The window's answer to a click on the rail's Studio item, right after `action` landed on disk:
// the time from the click until the item shows chosen, on the studio's own share of the clock.
std::chrono::milliseconds answerAfter(Studio& studio, TakeAction action, const std::string& label)
{
    testing::RunQueueWatch load(studio.process->pid());
    const auto clicked = std::chrono::steady_clock::now();
    click(studio.input, studio.frame, 40, studioRailRow);
    EXPECT_TRUE(testing::until([&] { return railChosen(studio, studioRailRow); }, 30s)) << label << ": no answer";
    const auto lasted = std::chrono::steady_clock::now() - clicked;
    const std::chrono::milliseconds own = load.stop().ownPart(lasted);
    save(grab(studio.frame), "answer-" + label + ".png");
    // Back to the Library's player, whose take stays open (but after a trash).
    pressChord(studio.input, {XK_Control_L, XK_Shift_L, XK_y});
    EXPECT_TRUE(testing::until([&] { return railChosen(studio, libraryRailRow); }, 30s)) << label << ": no Library";
    if (action != TakeAction::trash) {
        EXPECT_TRUE(testing::until([&] { return picture(grab(studio.frame), editorPicture, 5000).has_value(); }, 30s))
            << label << ": the take is not open";
    }
    return own;
}

// Over the home's library: the first card's take opened in the Library's player, renamed, filed
// in the first folder from the player's folder chips, and moved to the trash with the player's button;
// right after each has landed on disk the rail is clicked. Returns the answers' times by action.
std::map<TakeAction, std::chrono::milliseconds> answersAfterEachAction(const std::string& home,
    std::map<std::string, std::string>& figures)
{
    const LegacyPaths paths {testing::TestHome::path()};
    const std::filesystem::path catalog = testing::TestHome::path() / "library" / "studio-catalog.json";
    std::map<TakeAction, std::chrono::milliseconds> answers;
    Studio studio;
    open(studio);
    if (::testing::Test::HasFatalFailure())
        return answers;
    const std::string renamed = "renamed in " + std::string(home.size() > 8 ? "many" : "one");
    renameTheFirstCard(studio, renamed, home + ", " + label(TakeAction::rename));
    answers[TakeAction::rename] = answerAfter(studio, TakeAction::rename, home + ", " + label(TakeAction::rename));
    // The take the player holds, as the catalog names it now.
    const std::vector<LibraryTake> rows = LibraryDesk::load(paths, FileManager::standard(), LibraryScope::catalog).takes;
    const auto opened = std::find_if(rows.begin(), rows.end(), [&](const LibraryTake& take) { return take.title == renamed; });
    EXPECT_NE(opened, rows.end()) << home << ": no take holds the name";
    const std::string newest = opened == rows.end() ? std::string() : opened->path;
    const bool inFirstFolder = opened != rows.end() && opened->folderID == "folder-0";

    // The first folder's chip, or the second's for a take filed in the first.
    click(studio.input, studio.frame, inFirstFolder ? 1296 : 1190, 262);
    // The movie moves first, then the catalog is written with its new place.
    EXPECT_TRUE(testing::until([&] {
        return !std::filesystem::exists(newest) && testing::readText(catalog).find('"' + newest + '"') == std::string::npos;
    }, 60s)) << home << ": the take was not filed";
    answers[TakeAction::filing] = answerAfter(studio, TakeAction::filing, home + ", " + label(TakeAction::filing));

    click(studio.input, studio.frame, 1308, 61);
    EXPECT_TRUE(testing::until([&] { return testing::readText(catalog).find("\"trashed\": true") != std::string::npos; }, 60s))
        << home << ": the take was not trashed";
    answers[TakeAction::trash] = answerAfter(studio, TakeAction::trash, home + ", " + label(TakeAction::trash));
    for (const auto& [action, own] : answers)
        figures[home + ", " + label(action) + ": click to answer, the studio's own"] = std::to_string(own.count()) + " ms";
    EXPECT_NO_FATAL_FAILURE(expectCleanQuit(studio, QuitWay::sigterm));
    return answers;
}

// A rename, a filing and a trash in a library of 100,000 takes change the list by the take they
// touched: the window answers the next click as it does in a library of one take, within a tenth
// of a second of the studio's own time. Before, each rebuilt the shown list of every take on the
// main thread (their dates read, sorted, counted, and a filing and a trash read the whole library
// from disk there), and the click waited behind it; later, whatever landed on the main thread just
// then: a library pass freeing the library it had read, glibc merging the small blocks the edit had
// freed, a trim of the arenas, an edit's landing copying every take.
TEST(StudioQuitRealTime, ARenameAFilingAndATrashInAHundredThousandTakesAnswerTheNextClickAsInOne)
{
    std::map<std::string, std::string> figures;
    testing::makeLibraryOfSmallTakes(LegacyPaths {testing::TestHome::path()}, 1);
    const std::map<TakeAction, std::chrono::milliseconds> one = answersAfterEachAction("one take", figures);
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::filesystem::remove_all(testing::TestHome::path() / "library");
    std::filesystem::remove_all(dataFolder());
    testing::makeLibraryOfSmallTakes(LegacyPaths {testing::TestHome::path()}, 100'000);
    const std::map<TakeAction, std::chrono::milliseconds> many = answersAfterEachAction("100000 takes", figures);
    ::testing::Test::RecordProperty("answer_figures", ::testing::PrintToString(figures));
    std::cout << ::testing::PrintToString(figures) << '\n';
    for (const auto& [action, own] : many)
        EXPECT_LE(own, one.at(action) + 100ms) << "the click after " << label(action) << " with 100,000 takes against one";
}

} // namespace
} // namespace ostrel::studioquit
