// What goes away in the middle of a take, as a person meets it: the studio application in this
// process, on the X server and sound server of the test services, a moving picture on the screen,
// the take started from the Library page with the record hot key. Each row takes one thing away
// while the take records, on a small disk of the test's own (a tmpfs in a mount namespace), and
// then the same checks hold: the take's picture and sound, read back by ffprobe, last as long as
// the take's clock at its stop (for a full disk, the stop the studio made itself) and decode without
// an error; the Library page in front says what happened in the studio's own words, naming the file
// at fault, and the log has the line. Rows here: the disk fills; the take's folder turns read-only.
// And a take a crash left in a folder that is still read-only at the next start.
#include "StudioApplication.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/RecoveryController.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Platform/Media/AssetWriter.hpp"
#include "ShellView.hpp"
#include "ShellWindow.hpp"
#include "Studio/RecordDeck.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Log.hpp"

#include "OwnMount.hpp"
#include "ProbedMovie.hpp"
#include "QtTestApplication.hpp"
#include "QtWait.hpp"
#include "StudioRig.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "XTestInput.hpp"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <variant>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One frame of the studio's 30 a second.
constexpr double oneFrame = 1.0 / 30;
// The log says the clock in whole milliseconds, so a picture whose last frame begins at the stop
// can end up to a frame and a millisecond after the clock the log says.
constexpr double frameAndLogRounding = oneFrame + 0.001;

bool answered(const std::function<bool()>& condition, std::chrono::milliseconds within = 10s)
{
    return testing::untilHandled(condition, within);
}

void pressRecord(testing::XTestInput& input)
{
    for (const std::uint32_t key : {XK_Control_L, XK_Shift_L, XK_r})
        input.key(key, true);
    for (const std::uint32_t key : {XK_r, XK_Shift_L, XK_Control_L})
        input.key(key, false);
    input.sync();
}

void runMount(const std::string& program, std::vector<std::string> arguments)
{
    const ProcessResult done = runProcess({.program = program, .arguments = std::move(arguments)}, 20s);
    ASSERT_EQ(done.exit, (ProcessExit {0, false})) << program << ": " << done.output << done.error;
}

// Leaves `left` bytes free on the volume of `folder`, with one filler file there.
void leaveOnDisk(const fs::path& folder, std::uintmax_t left)
{
    const fs::path filler = folder / "filler";
    fs::remove(filler);
    const std::uintmax_t free = fs::space(folder).available;
    ASSERT_GT(free, left);
    testing::writeText(filler, std::string(free - left, 'x'));
}

// The take's clock at its stop, as the log's line for its end says; none without that line.
std::optional<double> clockAtStop(const std::string& log, const fs::path& movie)
{
    const std::regex line("Recording: " + std::regex_replace(movie.filename().string(), std::regex(R"([.])"), R"(\.)")
        + R"( ended at (\d+\.\d{3}) s\.)");
    std::smatch found;
    if (!std::regex_search(log, found, line))
        return std::nullopt;
    return std::stod(found[1].str());
}

// The movie's picture and sound last as long as the take's clock, within a frame, and it decodes
// to its end without a word from ffmpeg.
void expectPictureAndSoundTo(const fs::path& movie, double clock)
{
    SCOPED_TRACE(movie.filename().string());
    const auto probed = testing::probe(movie);
    ASSERT_TRUE(probed) << "ffprobe reads the take";
    const auto picture = probed->first("video");
    const auto sound = probed->first("audio");
    ASSERT_TRUE(picture && sound);
    const double pictureEnd = picture->startTime + picture->duration;
    const double soundEnd = sound->startTime + sound->duration;
    std::cout << movie.filename().string() << ": picture " << pictureEnd << " s, sound " << soundEnd << " s, clock at the stop "
              << clock << " s\n";
    EXPECT_NEAR(pictureEnd, soundEnd, oneFrame) << "picture " << pictureEnd << " s, sound " << soundEnd << " s";
    EXPECT_NEAR(pictureEnd, clock, frameAndLogRounding) << "the clock stood at " << clock << " s";
    EXPECT_NEAR(soundEnd, clock, frameAndLogRounding) << "the clock stood at " << clock << " s";
    EXPECT_EQ(testing::decodeErrors(movie), "");
}

// A take that lost `what` while it recorded.
struct Loss {
    const char* label;
    // The child test that records it inside the mount namespace.
    const char* child;
    // Takes it away while the take writes `part`, on the small disk at `home`.
    std::function<void(const fs::path& home, const fs::path& part)> lose;
    // Whether the studio stops the take by itself; otherwise Stop is pressed.
    bool stopsItself;
    // What the page in front says of the take of `movie`.
    std::function<std::string(const fs::path& movie)> said;
    // The file the take is in right after its stop.
    std::function<fs::path(const fs::path& movie)> kept;
    // Gives it back; what the studio does then is the row's own check.
    std::function<void(const fs::path& home, const fs::path& part)> regain;
};

const Loss losses[] = {
    {"the disk fills", "DISABLED_RecordsUntilTheDiskFills",
        [](const fs::path& home, const fs::path&) { leaveOnDisk(home, 48 * 1024); },
        true,
        [](const fs::path&) { return RecordDeck::writeFailureNote("No space left on device", /*kept=*/true); },
        [](const fs::path& movie) { return movie; },
        [](const fs::path& home, const fs::path&) { fs::remove(home / "filler"); }},
    {"the take's folder turns read-only", "DISABLED_RecordsUntilTheFolderTurnsReadOnly",
        [](const fs::path&, const fs::path& part) {
            const std::string folder = part.parent_path().string();
            runMount("/usr/bin/mount", {"--bind", folder, folder});
            runMount("/usr/bin/mount", {"-o", "remount,bind,ro", folder});
        },
        false,
        [](const fs::path& movie) {
            return "Recording kept as " + AssetWriter::partPath(movie).filename().string()
                + ": Read-only file system. It is finished once its folder can be written again.";
        },
        [](const fs::path& movie) { return AssetWriter::partPath(movie); },
        [](const fs::path&, const fs::path& part) { runMount("/usr/bin/umount", {part.parent_path().string()}); }},
};

const Loss& loss(std::string_view child)
{
    for (const Loss& each : losses)
        if (each.child == child)
            return each;
    ADD_FAILURE() << "no row " << child;
    return losses[0];
}

// The note the shell shows over the page, when it shows one.
QString shownTakeNote(const ShellView& view)
{
    if (!view.showsTakeNote())
        return {};
    const auto* note = view.findChild<QWidget*>("takeNote");
    return note && note->isVisible() ? note->accessibleName() : QString();
}

// The recovery banner's offers over the page, as their lines read.
std::vector<std::string> shownOffers(const ShellView& view)
{
    std::vector<std::string> lines;
    for (const QWidget* offer : view.findChildren<QWidget*>("recoveryOffer"))
        if (offer->isVisible())
            lines.push_back(offer->accessibleName().toStdString());
    return lines;
}

// The window as it is drawn once the layouts the last change asked for are done.
void keepShot(QWidget& window, const std::string& name)
{
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    (void)testing::saveScreenshot(window.grab().toImage(), QString::fromStdString(name));
}

// The shared steps of every row, inside the child's mount namespace.
void recordAndLose(const Loss& row)
{
    const char* disk = std::getenv("OSTREL_TEST_SMALL_DISK");
    ASSERT_TRUE(disk) << "started by the row's own test";
    SCOPED_TRACE(row.label);
    const fs::path home(disk);
    ::setenv("OSTREL_HOME", disk, /*overwrite=*/1);
    ASSERT_EQ(SourceBoard::defaultHome(), home);
    // The log is kept off the small disk, which fills.
    const fs::path logFile = testing::TestHome::path() / "studio.log";
    ASSERT_TRUE(Log::openFile(logFile));
    testing::writeText(LegacyPaths {home}.settingsFile(), R"({"auto_upload": false})");

    // A screen that never stands still, as a playing video's.
    const auto moving = ChildProcess::launch({testing::builtProgram("moving-picture"), {"120", "120"}, {}});
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    const ShellView& view = window.view();
    const std::string id = view.windowID();
    StudioMenu& menu = studio.menu();
    ASSERT_TRUE(answered([&] { return menu.windows().isFocused(id); }));
    ASSERT_TRUE(answered([&] { return view.studio().preview->frameCount() > 0; }, 20s)) << view.studio().preview->status();
    Compositor& compositor = view.studio().preview->compositor();

    // The take begins on the Library page and the person stays there.
    menu.open(ShellSection::library, id);
    pressRecord(input);
    ASSERT_TRUE(answered([&] { return std::holds_alternative<CapturePhases::Recording>(menu.captures().capture()); }, 15s))
        << menu.captures().recordNote();
    const fs::path movie = std::get<CapturePhases::Recording>(menu.captures().capture()).movie;
    const fs::path part = AssetWriter::partPath(movie);
    ASSERT_TRUE(answered([&] {
        const auto clock = compositor.pictureMilliseconds(std::chrono::steady_clock::now());
        return fs::exists(part) && clock && *clock >= 2000;
    }, 20s)) << "the take records";
    ASSERT_EQ(menu.windows().pages().page(id).section, ShellSection::library);

    row.lose(home, part);
    if (!row.stopsItself) {
        const auto lost = compositor.pictureMilliseconds(std::chrono::steady_clock::now()).value_or(0);
        ASSERT_TRUE(answered([&] {
            return compositor.pictureMilliseconds(std::chrono::steady_clock::now()).value_or(0) >= lost + 1500;
        }, 10s)) << "the take records on";
        pressRecord(input);
    }
    ASSERT_TRUE(answered([&] { return std::holds_alternative<CapturePhases::Idle>(menu.captures().capture()); }, 60s))
        << (row.stopsItself ? "the studio did not stop the take" : "Stop did not end the take");

    // The page in front says it in the studio's own words, the log has the line, and so does the
    // log's line for the take's end, with its clock at the stop.
    const std::string sentence = row.said(movie);
    EXPECT_TRUE(answered([&] { return shownTakeNote(view) == QString::fromStdString(sentence); }))
        << "the Library shows " << shownTakeNote(view).toStdString() << "\nthe take's note: " << menu.captures().recordNote();
    keepShot(window, fmt::format("take-lost-{}-library", row.child));
    EXPECT_EQ(menu.captures().recordNote(), sentence) << "and the Record page says the same";
    EXPECT_EQ(sentence.find("did not save"), std::string::npos);
    const std::string log = testing::readText(logFile);
    EXPECT_NE(log.find(sentence), std::string::npos) << log;
    const std::optional<double> clock = clockAtStop(log, movie);
    ASSERT_TRUE(clock) << log;
    const fs::path file = row.kept(movie);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NO_FATAL_FAILURE(expectPictureAndSoundTo(file, *clock));

    if (row.stopsItself) {
        // Nothing is offered as unfinished: the take is saved.
        EXPECT_TRUE(menu.recovery().bannerOffers().empty());
        row.regain(home, part);
        return;
    }
    // The ".part" is offered by its own name over the other pages, and becomes the movie once the
    // folder can be written again, with nothing pressed.
    menu.open(ShellSection::settings, id);
    std::vector<std::string> offers;
    EXPECT_TRUE(answered([&] { return (offers = shownOffers(view)).size() == 1; })) << offers.size() << " offers";
    keepShot(window, fmt::format("take-lost-{}-offer", row.child));
    if (offers.size() == 1) {
        EXPECT_EQ(offers.front(), "recording \u00b7 " + part.string());
    }
    EXPECT_EQ(shownTakeNote(view), QString::fromStdString(sentence)) << "the note shows over Settings too";
    row.regain(home, part);
    ASSERT_TRUE(answered([&] { return fs::exists(movie) && !fs::exists(part); }, 15s)) << "the take was not finished";
    EXPECT_TRUE(answered([&] { return shownOffers(view).empty() && menu.recovery().bannerOffers().empty(); }));
    EXPECT_EQ(menu.captures().recordNote(), RecordDeck::keptPartFinishedNote(movie.filename().string()));
    EXPECT_NE(testing::readText(logFile).find(movie.string() + " was finished from " + part.filename().string()),
        std::string::npos);
    EXPECT_NO_FATAL_FAILURE(expectPictureAndSoundTo(movie, *clock));
}

TEST(StudioSourceLoss, DISABLED_RecordsUntilTheDiskFills)
{
    recordAndLose(loss("DISABLED_RecordsUntilTheDiskFills"));
}

TEST(StudioSourceLoss, DISABLED_RecordsUntilTheFolderTurnsReadOnly)
{
    recordAndLose(loss("DISABLED_RecordsUntilTheFolderTurnsReadOnly"));
}

TEST(StudioSourceLoss, AFullDiskMidTakeStopsItWithPictureAndSoundToTheStopAndSaysSoOnThePageInFront)
{
    testing::runOnOwnMount(R"(mount -t tmpfs -o size=30m tmpfs "$0")", "DISABLED_RecordsUntilTheDiskFills", 240s);
}

TEST(StudioSourceLoss, ATakesFolderTurnedReadOnlyMidTakeIsKeptSaidAndFinishedOnceItCanBeWritten)
{
    testing::runOnOwnMount(R"(mount -t tmpfs -o size=30m tmpfs "$0")", "DISABLED_RecordsUntilTheFolderTurnsReadOnly", 240s);
}

// The child side of ATakeLeftInAFolderStillReadOnlyAtTheNextStartIsOfferedByItsNameAndFinishedLater.
TEST(StudioSourceLoss, DISABLED_StartsBesideATakeLeftInAReadOnlyFolder)
{
    const char* disk = std::getenv("OSTREL_TEST_SMALL_DISK");
    ASSERT_TRUE(disk) << "started by ATakeLeftInAFolderStillReadOnlyAtTheNextStartIsOfferedByItsNameAndFinishedLater";
    ::setenv("OSTREL_HOME", disk, /*overwrite=*/1);
    const LegacyPaths paths {disk};
    // A take a crash cut off: fragments on disk, its entry open, and then its folder read-only.
    const fs::path movie = paths.dotOstrel() / "takes" / "2026" / "12" / "30" / "take-2026-12-30-0930" / "take-2026-12-30-0930.mp4";
    const fs::path part = AssetWriter::partPath(movie);
    testing::makeMovie(part, {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30:duration=2", "-f", "lavfi", "-i",
        "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-movflags", "+frag_keyframe+empty_moov+default_base_moof", "-f", "mp4"});
    (void)LibraryDesk::noteRecovery(paths, "recording", movie.string(), FileManager::standard());
    runMount("/usr/bin/mount", {"--bind", movie.parent_path().string(), movie.parent_path().string()});
    runMount("/usr/bin/mount", {"-o", "remount,bind,ro", movie.parent_path().string()});

    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    RecoveryController& recovery = menu.recovery();
    recovery.salvageLeftTakes();
    rig.settle();
    // The offer names the file that is there, and the note says why it was kept.
    ASSERT_EQ(recovery.bannerOffers().size(), 1u);
    EXPECT_EQ(recovery.bannerOffers()[0].path, part.string());
    EXPECT_EQ(recovery.message(), movie.filename().string() + " could not be recovered: " + movie.filename().string()
        + " cannot be written: Read-only file system. Its unfinished file " + part.filename().string() + " was kept.");
    // Open says why it cannot open it yet, and keeps the offer.
    recovery.open(recovery.bannerOffers()[0].id, "window");
    rig.settle();
    EXPECT_EQ(recovery.message(), part.filename().string() + " cannot be finished yet: Read-only file system.");
    ASSERT_EQ(recovery.bannerOffers().size(), 1u);
    rig.timer.advance(2s);
    rig.settle();
    EXPECT_TRUE(fs::exists(part) && !fs::exists(movie));

    // The folder can be written again: the next look finishes the take, which is then offered
    // under the movie's name, as any take a crash cut off.
    runMount("/usr/bin/umount", {movie.parent_path().string()});
    rig.timer.advance(2s);
    rig.settle();
    EXPECT_TRUE(fs::exists(movie) && !fs::exists(part));
    ASSERT_EQ(recovery.bannerOffers().size(), 1u);
    EXPECT_EQ(recovery.bannerOffers()[0].path, movie.string());
    EXPECT_EQ(testing::decodeErrors(movie), "");
}

TEST(StudioSourceLoss, ATakeLeftInAFolderStillReadOnlyAtTheNextStartIsOfferedByItsNameAndFinishedLater)
{
    testing::runOnOwnMount(R"(mount -t tmpfs -o size=30m tmpfs "$0")", "DISABLED_StartsBesideATakeLeftInAReadOnlyFolder", 120s);
}

} // namespace
} // namespace ostrel
