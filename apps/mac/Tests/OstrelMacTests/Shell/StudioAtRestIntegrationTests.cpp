// The built studio left alone on each of its pages, with a window on the screen whose picture
// changes 60 times a second and a silent microphone: what it costs then (processor time and
// wake-ups of all its threads, read from /proc), beside a bare Qt window sampled over the same
// seconds, on a fresh home and on one of ten thousand takes. A page that shows no live picture and
// no meter costs next to nothing, though the screen never stands still, and so does the Editor
// with a take open and paused; Record and Live, whose previews and meters stay live, little more.
// A record press from a quiet page still records the take's first second of the moving screen.
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "ProbedMovie.hpp"
#include "ProcessRest.hpp"
#include "QtTestApplication.hpp"
#include "SmallTakesLibrary.hpp"
#include "StudioDesk.hpp"
#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"
#include "XTestInput.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Its own namespace: the files of this folder are compiled together.
namespace ostrel::atrest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The rail's items at the window's left edge, a column of their tiles clear of their glyphs and
// labels, and an empty stretch of the rail for the pointer to rest on.
constexpr int railX = 41;
constexpr int tileX = 18;
constexpr int restRow = 650;
// The Editor's list of takes: its title, and its first row, the newest take's.
const QRect pickerTitle(110, 115, 200, 30);
const QRect firstTakeRow(110, 195, 400, 40);
// The Editor's playhead clock, under a take's picture.
const QRect editorClock(500, 565, 130, 25);

struct Page {
    std::string name;
    int railRow;
    double cores; // the most of a core the page may use at rest
    std::optional<double> wakeups; // the most wake-ups a second, where the page shows nothing live
};

// A page that shows nothing live still keeps the microphone feed open, as the window does while it
// is open: its 20 ms blocks wake the sound library's thread fifty times a second, some 0.005 of a
// core on an idle virtual machine, where each wake-up costs a sleeping processor's return. The
// screen's stream, which no such page shows, takes a picture every few seconds and draws none.
constexpr double quietPageCores = 0.015;

// The pages with a live picture first, on a still screen; the quiet ones then with the moving window
// on the screen, which the live pages would show.
const std::vector<Page> pages {
    {"Record", 145, 0.03, std::nullopt},
    {"Live", 400, 0.03, std::nullopt},
    {"Library", 275, quietPageCores, 150},
    {"Editor", 337, quietPageCores, 150},
    {"Settings", 850, quietPageCores, 150},
};

// How long a page is watched, longer than any reload period a page keeps (3 s), and how long it may
// take to settle once shown (the reads a first opening starts, at ten thousand takes): five pages
// that never rest still end within the test's time-out.
constexpr auto watched = 6s;
constexpr auto settling = 40s;

std::unique_ptr<ChildProcess> startProgram(const std::string& name, std::vector<std::string> arguments = {})
{
    const std::string home = testing::TestHome::path().string();
    std::filesystem::create_directories(home + "/runtime");
    std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
    return ChildProcess::launch({testing::builtProgram(name), std::move(arguments),
        {{"OSTREL_HOME", home}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_HOME", home + "/.local/share"}, {"XDG_RUNTIME_DIR", home + "/runtime"}}});
}

std::optional<ShareableRect> windowOf(ShareableContent& content, pid_t pid, const std::string& title)
{
    for (const ShareableWindow& window : content.snapshot().windows) {
        if (window.owningApplication && window.owningApplication->processID == pid && window.title == title)
            return window.frame;
    }
    return std::nullopt;
}

QColor pixelAt(const ShareableRect& frame, int x, int y)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, static_cast<int>(frame.x) + x, static_cast<int>(frame.y) + y, 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

// Where the moving window goes: over the studio's page, clear of its rail and of the points the
// test clicks, and in the top-left quarter of the screen, which a take's brightness is read from.
ShareableRect movingSpot(const ShareableRect& studio)
{
    return {studio.x + 560, studio.y + 40, 160, 160};
}

// Whether the moving window's picture changes on the screen.
bool moves(const ShareableRect& spot)
{
    const QColor first = pixelAt(spot, 80, 80);
    return testing::until([&] { return pixelAt(spot, 80, 80) != first; }, 10s);
}

struct Watch {
    pid_t studio;
    pid_t bare;
    testing::RestFigures studioFigures;
    testing::RestFigures bareFigures;
};

// Samples both processes until the last `watched` seconds of the studio hold the page's bounds or
// `settling` passes; the figures are those of the last full window.
bool rests(Watch& watch, const Page& page)
{
    std::deque<std::pair<testing::ProcessSample, testing::ProcessSample>> samples;
    return testing::until([&] {
        if (!samples.empty() && Clock::now() - samples.back().first.taken < 200ms)
            return false;
        samples.emplace_back(testing::sampleProcess(watch.studio), testing::sampleProcess(watch.bare));
        while (samples.size() > 2 && samples.back().first.taken - samples[1].first.taken >= watched)
            samples.pop_front();
        if (samples.back().first.taken - samples.front().first.taken < watched)
            return false;
        watch.studioFigures = testing::restBetween(watch.studio, samples.front().first, samples.back().first);
        watch.bareFigures = testing::restBetween(watch.bare, samples.front().second, samples.back().second);
        return watch.studioFigures.cores <= page.cores
            && (!page.wakeups || watch.studioFigures.wakeupsPerSecond <= *page.wakeups);
    }, settling);
}

// From the page open now, a take of a few seconds started and stopped with the record keys (the page
// saved as `shot` while it records): it holds a picture for every slot of its first second, and
// those pictures follow the moving window.
void expectARecordPressRecordsItsFirstSecond(testing::XTestInput& input, const ShareableRect& frame,
    const std::filesystem::path& shot, const ChildProcess& studio)
{
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
    std::optional<std::filesystem::path> part;
    ASSERT_TRUE(testing::until([&] { return (part = recordingPart()).has_value(); }, 30s)) << studio.standardError();
    std::error_code error;
    for (int grown = 0; grown < 3; ++grown) {
        const std::uintmax_t from = std::filesystem::file_size(*part, error);
        ASSERT_TRUE(testing::until([&] { return std::filesystem::file_size(*part, error) > from; }, 20s))
            << "the take is written";
    }
    (void)screenshot(frame, shot);
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
    const std::filesystem::path movie = part->parent_path() / part->stem();
    ASSERT_TRUE(testing::until([&] { return !std::filesystem::exists(*part) && std::filesystem::exists(movie); }, 60s))
        << studio.standardError();
    std::optional<testing::ProbedStream> video;
    ASSERT_TRUE(testing::until([&] {
        const std::optional<testing::ProbedMovie> probed = testing::probe(movie);
        return probed && (video = probed->first("video")).has_value();
    }, 20s)) << "ffprobe reads the take";
    ASSERT_GE(video->duration, 1.2) << "the take lasts past its first second";
    const std::vector<std::pair<double, double>> frames = testing::brightness(movie);
    ASSERT_FALSE(frames.empty());
    EXPECT_LE(frames.front().first, 0.05) << "the take's first picture is its first slot's";
    std::vector<double> firstSecond;
    for (const auto& [time, mean] : frames)
        if (time < 1.0)
            firstSecond.push_back(mean);
    EXPECT_GE(firstSecond.size(), static_cast<std::size_t>(std::floor(video->frameRate * 0.9)))
        << "a picture for each slot of the first second, at " << video->frameRate << " frames a second";
    const auto [darkest, brightest] = std::minmax_element(firstSecond.begin(), firstSecond.end());
    EXPECT_GT(*brightest - *darkest, 1.0) << "the first second shows the moving screen, not a still picture";
}

// From the Editor's list of takes, the newest take, its first row, opened (the page saved as `shot`
// meanwhile): the list gives way to the take's timeline, whose transport row shows under its picture.
bool openTheNewestTake(testing::XTestInput& input, const ShareableRect& frame, const std::filesystem::path& shot)
{
    const auto text = [](const QColor& colour) { return colour.lightness() > 180; };
    const auto lists = [&](const QImage& page) { return middleOf(page, pickerTitle, 200, text).has_value(); };
    const auto hasRows = [&](const QImage& page) { return middleOf(page, firstTakeRow, 40, text).has_value(); };
    // The list fills in once it has read the takes; a click before that meets an empty page.
    const bool listed = testing::until([&] {
        const QImage page = screenshot(frame, shot);
        return lists(page) && hasRows(page);
    }, 40s);
    EXPECT_TRUE(listed) << "the editor lists its takes: see " << shot;
    if (!listed)
        return false;
    const bool opened = testing::until([&] {
        click(input, frame, firstTakeRow.center().x(), firstTakeRow.center().y());
        input.moveTo(static_cast<int>(frame.x) + railX, static_cast<int>(frame.y) + restRow);
        input.sync();
        return testing::until([&] { return !lists(screenshot(frame, shot)); }, 3s);
    }, 20s);
    EXPECT_TRUE(opened) << "the newest take opens: see " << shot;
    return opened;
}

enum class RecordPress { none, fromEachQuietPage };

void expectEachPageRests(const std::string& home, RecordPress press)
{
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const auto bare = startProgram("OstrelBareWindow");
    const auto studio = startProgram("OstrelMac");
    std::optional<ShareableRect> frame;
    ASSERT_TRUE(testing::until([&] { return (frame = windowOf(content, studio->pid(), "Ostrel")).has_value(); }, 20s))
        << studio->standardError();
    ASSERT_TRUE(testing::until([&] { return windowOf(content, bare->pid(), "Bare window").has_value(); }, 20s))
        << bare->standardError();
    ASSERT_TRUE(testing::until([&] { return studio->standardOutput().find("first frame") != std::string::npos; }, 20s));
    click(input, *frame, 700, 400);
    // A page is open once its rail item has the chosen item's raised fill.
    const auto opened = [&](const Page& page) {
        QColor seen;
        const bool shown = testing::until(
            [&] { return testing::near(seen = pixelAt(*frame, tileX, page.railRow), ZephylTheme::raised(), 6); }, 20s);
        EXPECT_TRUE(shown) << "the page did not open: its rail item shows " << seen.name().toStdString();
        return shown;
    };
    const auto open = [&](const Page& page) {
        click(input, *frame, railX, page.railRow);
        input.moveTo(static_cast<int>(frame->x) + railX, static_cast<int>(frame->y) + restRow);
        input.sync();
        return opened(page);
    };

    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    Watch watch {studio->pid(), bare->pid(), {}, {}};
    std::map<std::string, std::string> table;
    std::unique_ptr<ChildProcess> moving;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        if (page.wakeups && !moving) {
            const ShareableRect spot = movingSpot(*frame);
            ASSERT_LE(spot.x + spot.width, 960) << "the studio's window lies too far right: " << frame->x;
            ASSERT_LE(spot.y + spot.height, 540) << "the studio's window lies too low: " << frame->y;
            moving = startProgram("moving-picture",
                {std::to_string(static_cast<int>(spot.x)), std::to_string(static_cast<int>(spot.y))});
            std::optional<ShareableRect> shown;
            ASSERT_TRUE(testing::until([&] { return (shown = windowOf(content, moving->pid(), "Moving window")).has_value(); }, 20s))
                << moving->standardError();
            ASSERT_TRUE(moves(*shown)) << "the moving window's picture changes";
        }
        if (!open(page))
            return;
        const bool rested = rests(watch, page);
        (void)screenshot(*frame, shots / ("at-rest-" + home + "-" + page.name + ".png"));
        const std::string line = "studio " + watch.studioFigures.text() + " | bare window " + watch.bareFigures.text();
        table[page.name] = line;
        std::cout << home << ", " << page.name << ": " << line << '\n';
        EXPECT_TRUE(rested) << "the page does not rest: " << line;
    }
    ::testing::Test::RecordProperty("at_rest_" + home, ::testing::PrintToString(table));
    // Back on Record, its stage follows the moving screen again.
    if (moving && open(pages.front())) {
        const QRect stage(200, 200, 800, 450);
        const QImage first = grabScreen(*frame).copy(stage);
        EXPECT_TRUE(testing::until([&] { return grabScreen(*frame).copy(stage) != first; }, 10s))
            << "the stage follows the screen";
        (void)screenshot(*frame, shots / ("at-rest-" + home + "-Record-again.png"));
    }
    // The quiet pages keep what a take needs from the press on.
    for (const Page& page : pages) {
        if (!page.wakeups || press != RecordPress::fromEachQuietPage)
            continue;
        SCOPED_TRACE("record from " + page.name);
        if (!open(page))
            return;
        expectARecordPressRecordsItsFirstSecond(input, *frame, shots / ("at-rest-recording-from-" + page.name + ".png"), *studio);
    }
    // The Editor with a take open, paused, its picture shown: as quiet as its list of takes.
    {
        const Page& editor = *std::find_if(pages.begin(), pages.end(), [](const Page& page) { return page.name == "Editor"; });
        SCOPED_TRACE("Editor with a take");
        if (!open(editor) || !openTheNewestTake(input, *frame, shots / ("at-rest-" + home + "-Editor-take.png")))
            return;
        const bool rested = rests(watch, editor);
        (void)screenshot(*frame, shots / ("at-rest-" + home + "-Editor-take.png"));
        const std::string line = "studio " + watch.studioFigures.text() + " | bare window " + watch.bareFigures.text();
        std::cout << home << ", Editor with a take: " << line << '\n';
        ::testing::Test::RecordProperty("at_rest_" + home + "_editor_take", line);
        EXPECT_TRUE(rested) << "the Editor with a take open does not rest: " << line;
        // From rest the space key plays the take: its clock under the picture runs on.
        const QImage still = grabScreen(*frame).copy(editorClock);
        pressChord(input, {XK_space});
        EXPECT_TRUE(testing::until([&] { return grabScreen(*frame).copy(editorClock) != still; }, 10s))
            << "the rested take plays";
        pressChord(input, {XK_space});
    }
    studio->terminate();
    bare->terminate();
    moving->terminate();
    EXPECT_TRUE(studio->waitFor(30s).has_value());
    EXPECT_TRUE(bare->waitFor(10s).has_value());
    EXPECT_TRUE(moving->waitFor(10s).has_value());
}

TEST(StudioAtRest, EachPageOfAFreshHomeRestsAndARecordPressFromAQuietPageKeepsItsFirstSecond)
{
    expectEachPageRests("fresh", RecordPress::fromEachQuietPage);
}

TEST(StudioAtRest, EachPageOfTenThousandTakesRestsBesideABareWindow)
{
    testing::makeLibraryOfSmallTakes(LegacyPaths {testing::TestHome::path()}, 10000);
    expectEachPageRests("ten-thousand", RecordPress::none);
}

} // namespace
} // namespace ostrel::atrest
