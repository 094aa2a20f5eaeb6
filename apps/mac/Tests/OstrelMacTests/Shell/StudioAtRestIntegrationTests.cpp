// The built studio left alone on each of its pages, on a still screen with a silent microphone: what
// it costs then (processor time and wake-ups of all its threads, read from /proc), beside a bare Qt
// window sampled over the same seconds, on a fresh home and on one of ten thousand takes. A page
// that shows no live picture and no meter costs next to nothing; Record and Live, whose previews
// and meters stay live, little more.
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "ProcessRest.hpp"
#include "QtTestApplication.hpp"
#include "SmallTakesLibrary.hpp"
#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"
#include "XTestInput.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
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

struct Page {
    std::string name;
    int railRow;
    double cores; // the most of a core the page may use at rest
    std::optional<double> wakeups; // the most wake-ups a second, where the page shows nothing live
};

// A page that shows nothing live still keeps the microphone feed open, as the window does while it
// is open: its 20 ms blocks wake the sound library's thread fifty times a second, some 0.005 of a
// core on an idle virtual machine, where each wake-up costs a sleeping processor's return. Beside
// the parallel tests every wake-up costs more: a quiet page then reads 0.010 to 0.014 of a core,
// its main thread 0.002 to 0.006. The wake-ups' bound is the sharper one there.
constexpr double quietPageCores = 0.02;

const std::vector<Page> pages {
    {"Record", 145, 0.03, std::nullopt},
    {"Library", 275, quietPageCores, 150},
    {"Editor", 337, quietPageCores, 150},
    {"Live", 400, 0.03, std::nullopt},
    {"Settings", 850, quietPageCores, 150},
};

// How long a page is watched, longer than any reload period a page keeps (3 s), and how long it may
// take to settle once shown (the reads a first opening starts, at ten thousand takes): five pages
// that never rest still end within the test's time-out.
constexpr auto watched = 6s;
constexpr auto settling = 40s;

std::unique_ptr<ChildProcess> startProgram(const std::string& name)
{
    const std::string home = testing::TestHome::path().string();
    std::filesystem::create_directories(home + "/runtime");
    std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
    return ChildProcess::launch({testing::builtProgram(name), {},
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

void clickAt(testing::XTestInput& input, const ShareableRect& frame, int x, int y)
{
    input.moveTo(static_cast<int>(frame.x) + x, static_cast<int>(frame.y) + y);
    input.button(1, true);
    input.button(1, false);
    input.sync();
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

void expectEachPageRests(const std::string& home)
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
    clickAt(input, *frame, 700, 400);
    // A page is open once its rail item has the chosen item's raised fill.
    const auto opened = [&](const Page& page) {
        QColor seen;
        const bool shown = testing::until(
            [&] { return testing::near(seen = pixelAt(*frame, tileX, page.railRow), ZephylTheme::raised(), 6); }, 20s);
        EXPECT_TRUE(shown) << "the page did not open: its rail item shows " << seen.name().toStdString();
        return shown;
    };

    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    Watch watch {studio->pid(), bare->pid(), {}, {}};
    std::map<std::string, std::string> table;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        clickAt(input, *frame, railX, page.railRow);
        input.moveTo(static_cast<int>(frame->x) + railX, static_cast<int>(frame->y) + restRow);
        input.sync();
        if (!opened(page))
            return;
        const bool rested = rests(watch, page);
        (void)QGuiApplication::primaryScreen()
            ->grabWindow(0, static_cast<int>(frame->x), static_cast<int>(frame->y), static_cast<int>(frame->width),
                static_cast<int>(frame->height))
            .save(QString::fromStdString((shots / ("at-rest-" + home + "-" + page.name + ".png")).string()));
        const std::string line = "studio " + watch.studioFigures.text() + " | bare window " + watch.bareFigures.text();
        table[page.name] = line;
        std::cout << home << ", " << page.name << ": " << line << '\n';
        EXPECT_TRUE(rested) << "the page does not rest: " << line;
    }
    ::testing::Test::RecordProperty("at_rest_" + home, ::testing::PrintToString(table));
    studio->terminate();
    bare->terminate();
    EXPECT_TRUE(studio->waitFor(30s).has_value());
    EXPECT_TRUE(bare->waitFor(10s).has_value());
}

TEST(StudioAtRest, EachPageOfAFreshHomeRestsBesideABareWindow)
{
    expectEachPageRests("fresh");
}

TEST(StudioAtRest, EachPageOfTenThousandTakesRestsBesideABareWindow)
{
    testing::makeLibraryOfSmallTakes(LegacyPaths {testing::TestHome::path()}, 10000);
    expectEachPageRests("ten-thousand");
}

} // namespace
} // namespace ostrel::atrest
