// The built studio started again and again on a home whose takes already lie in the dated layout,
// and ended each time another way (Quit from its menu, SIGTERM, SIGKILL): the take-layout move log
// stays as the first start left it, though one take is open at every other start (held by the
// recovery entry of a recording a signal cut off) and another at every start.
#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/CrashRecovery.hpp"
#include "LibraryHome.hpp"
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "QtTestApplication.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"
#include "XTestInput.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <X11/keysym.h>

#include <algorithm>
#include <filesystem>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<ChildProcess> startOnTheHome()
{
    const std::string home = testing::TestHome::path().string();
    std::filesystem::create_directories(home + "/runtime");
    std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
    return ChildProcess::launch({testing::builtProgram("OstrelMac"), {},
        {{"OSTREL_HOME", home}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_HOME", home + "/.local/share"}, {"XDG_RUNTIME_DIR", home + "/runtime"}}});
}

std::optional<ShareableWindow> mainWindow(ShareableContent& content, pid_t pid)
{
    for (const ShareableWindow& window : content.snapshot().windows) {
        if (window.owningApplication && window.owningApplication->processID == pid && window.title == "Ostrel"
            && window.frame.width >= 960)
            return window;
    }
    return std::nullopt;
}

// The library page's cards with their pictures (the takes are colour bars), drawn once the page
// has read the catalog after its take-layout pass.
bool cardPicturesShown(const ShareableRect& frame)
{
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, static_cast<int>(frame.x), static_cast<int>(frame.y),
                                static_cast<int>(frame.width), static_cast<int>(frame.height))
                            .toImage();
    int coloured = 0;
    for (int y = 150; y < std::min(450, shot.height()); y += 2)
        for (int x = 300; x < shot.width() - 40; x += 2) {
            const QColor colour = shot.pixelColor(x, y);
            coloured += colour.hsvSaturation() > 180 && colour.value() > 150 ? 1 : 0;
        }
    return coloured > 2000;
}

// The library page, opened by its key once a click gave the window the focus.
void openTheLibrary(testing::XTestInput& input, const ShareableWindow& window)
{
    input.moveTo(static_cast<int>(window.frame.x) + 700, static_cast<int>(window.frame.y) + 400);
    input.button(1, true);
    input.button(1, false);
    for (const std::uint32_t key : {XK_Control_L, XK_Shift_L, XK_y})
        input.key(key, true);
    for (const std::uint32_t key : {XK_y, XK_Shift_L, XK_Control_L})
        input.key(key, false);
    input.sync();
}

// Quit, the last item of the Ostrel menu, opened by a click on the menu bar.
void quitFromTheMenu(testing::XTestInput& input, const ShareableWindow& window)
{
    input.moveTo(static_cast<int>(window.frame.x) + 22, static_cast<int>(window.frame.y) + 10);
    input.button(1, true);
    input.button(1, false);
    input.sync();
    for (const std::uint32_t key : {XK_Up, XK_Return}) {
        input.key(key, true);
        input.key(key, false);
        input.sync();
    }
}

// The recovery entries a studio stopped by a signal while recording `takes` leaves, in the catalog
// and in its journal.
void leaveRecordingsCutOff(const std::filesystem::path& library, const std::vector<std::string>& takes)
{
    auto& files = FileManager::standard();
    auto catalog = nlohmann::json::parse(StoredFile::text(library / HomeFiles::catalog, files).value_or("{}"));
    catalog["recovery"] = nlohmann::json::array();
    std::vector<CrashRecovery::Item> journal;
    for (const auto& take : takes) {
        catalog["recovery"].push_back({{"id", "recover-" + std::to_string(journal.size() + 1)}, {"kind", "recording"},
            {"path", take}});
        journal.push_back({"recording", take, std::nullopt, false, std::nullopt});
    }
    testing::writeText(library / HomeFiles::catalog, catalog.dump());
    CrashRecovery::write(library, journal, files);
}

TEST(TakeLayoutLogAcrossStartsIntegration, TwentyStartsEndedAnyWayLeaveTheMoveLogAsTheFirstLeftIt)
{
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const LegacyPaths paths {testing::TestHome::path()};
    const std::filesystem::path library = testing::TestHome::path() / "Library";
    testing::makeLibraryHome(paths, library, 3, false,
        [](const std::filesystem::path& movie) { testing::makeTake(movie, 1, 160, 90); });
    const auto rows = nlohmann::json::parse(*StoredFile::text(library / HomeFiles::catalog, FileManager::standard()))["rows"];
    const std::string always = rows[1]["path"];
    const std::string sometimes = rows[0]["path"];
    const auto log = [&] {
        return StoredFile::text(library / HomeFiles::takeLayout, FileManager::standard()).value_or("(none)");
    };

    std::optional<std::string> first;
    for (int start = 0; start < 20; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        leaveRecordingsCutOff(library, start % 2 == 0 ? std::vector {always, sometimes} : std::vector {always});
        const auto studio = startOnTheHome();
        std::optional<ShareableWindow> window;
        ASSERT_TRUE(testing::until([&] { return (window = mainWindow(content, studio->pid())).has_value(); }, 30s))
            << studio->standardError();
        openTheLibrary(input, *window);
        ASSERT_TRUE(testing::until([&] { return cardPicturesShown(window->frame); }, 30s)) << "the library's cards";
        switch (start % 3) {
        case 0:
            quitFromTheMenu(input, *window);
            break;
        case 1:
            studio->terminate();
            break;
        default:
            studio->kill();
            break;
        }
        const auto ended = studio->waitFor(60s);
        if (!ended)
            studio->kill();
        ASSERT_TRUE(ended) << "the studio did not end";
        if (start % 3 != 2) {
            EXPECT_EQ(*ended, (ProcessExit {0, false})) << studio->standardError();
        }
        if (!first)
            first = log();
        EXPECT_EQ(log(), *first);
    }
}

} // namespace
} // namespace ostrel
