// Driving the built studio on the X server of the test services, for the tests that start it:
// its environment in the test's home, its window and screenshots of it, clicks, the take it is
// writing, and going live to the ingest of the test services.
#pragma once

#include "KeyringDaemon.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Live/DestinationSecrets.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Platform/Keychain/Keychain.hpp"
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "QtTestApplication.hpp"
#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"
#include "XPainter.hpp"
#include "XTestInput.hpp"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// The environment of a studio started by a person on this machine, inside the test's own home.
inline std::map<std::string, std::string> studioEnvironment(const std::filesystem::path& folder = testing::TestHome::path())
{
    const std::string home = folder.string();
    return {{"OSTREL_HOME", home}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_DATA_HOME", home + "/.local/share"}, {"XDG_RUNTIME_DIR", home + "/runtime"}};
}

// The built studio in `home`, with `more` added to its environment.
inline std::unique_ptr<ChildProcess> startStudio(std::vector<std::string> arguments = {},
    const std::filesystem::path& home = testing::TestHome::path(), const std::map<std::string, std::string>& more = {})
{
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    auto environment = studioEnvironment(home);
    environment.insert(more.begin(), more.end());
    return ChildProcess::launch({testing::builtProgram("OstrelMac"), std::move(arguments), std::move(environment)});
}

// The studio's main window on the X server, once it is shown.
inline std::optional<ShareableWindow> studioWindow(ShareableContent& content, pid_t pid)
{
    for (const ShareableWindow& window : content.snapshot().windows) {
        if (window.owningApplication && window.owningApplication->processID == pid && window.title == "Ostrel"
            && window.frame.width >= 960)
            return window;
    }
    return std::nullopt;
}

// Part of the X server's screen, as any screenshot tool takes it.
inline QImage grabScreen(const ShareableRect& frame)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, static_cast<int>(frame.x), static_cast<int>(frame.y), static_cast<int>(frame.width),
            static_cast<int>(frame.height))
        .toImage();
}

// The same, also saved as a PNG.
inline QImage screenshot(const ShareableRect& frame, const std::filesystem::path& file)
{
    std::filesystem::create_directories(file.parent_path());
    const QImage shot = grabScreen(frame);
    EXPECT_TRUE(shot.save(QString::fromStdString(file.string())));
    return shot;
}

// Waits for the studio's window on the test X server and its preview's first frame.
inline void waitForStudioWindow(ShareableContent& content, const ChildProcess& studio, std::optional<ShareableWindow>& window)
{
    ASSERT_TRUE(testing::until([&] { return (window = studioWindow(content, studio.pid())).has_value(); }, 20s))
        << studio.standardError();
    ASSERT_TRUE(testing::until([&] { return studio.standardOutput().find("first frame") != std::string::npos; }, 20s));
}

// The middle of the pixels in `area` of a window's picture that `matches` (a button's face), when at
// least `least` of them do.
inline std::optional<QPoint> middleOf(const QImage& shot, const QRect& area, int least,
    const std::function<bool(const QColor&)>& matches)
{
    std::int64_t count = 0, sumX = 0, sumY = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), shot.height() - 1); ++y)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), shot.width() - 1); ++x)
            if (matches(shot.pixelColor(x, y))) {
                ++count;
                sumX += x;
                sumY += y;
            }
    if (count < least)
        return std::nullopt;
    return QPoint(static_cast<int>(sumX / count), static_cast<int>(sumY / count));
}

// The movie being written under `home` whose name starts with `stem` (a quick take's, or a
// project session's).
inline std::optional<std::filesystem::path> recordingPart(const std::filesystem::path& home = testing::TestHome::path(),
    std::string_view stem = "take-")
{
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(home, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        if (entry->path().filename().string().starts_with(stem) && entry->path().string().ends_with(".mp4.part"))
            return entry->path();
    }
    return std::nullopt;
}

// Presses the keys in order and lets them go in the reverse order, as a person types a chord.
inline void pressChord(testing::XTestInput& input, std::initializer_list<std::uint32_t> keys)
{
    input.chord(keys);
}

inline void click(testing::XTestInput& input, const ShareableRect& frame, int x, int y)
{
    input.moveTo(static_cast<int>(frame.x) + x, static_cast<int>(frame.y) + y);
    input.button(1, true);
    input.button(1, false);
    input.sync();
}

// Presses the Go Live page's red button (Go live, or Stop while live) once it can be pressed (the
// page's top bar saved as `shot` meanwhile); the pointer left over it lightens its red a little.
inline void pressTheLiveButton(testing::XTestInput& input, const ShareableRect& frame, const std::filesystem::path& shot)
{
    const QRect bar(700, 20, 420, 70); // the page's top bar
    std::optional<QPoint> button;
    ASSERT_TRUE(testing::until([&] {
        button = middleOf(screenshot(frame, shot), bar, 400,
            [](const QColor& colour) { return testing::near(colour, ZephylTheme::tally(), 24); });
        return button.has_value();
    }, 30s)) << "the Go Live page shows its button";
    click(input, frame, button->x(), button->y());
}

// Opens the Go Live page from the side bar and presses its red Go live button.
inline void pressGoLive(testing::XTestInput& input, const ShareableRect& frame, const std::filesystem::path& shot)
{
    click(input, frame, 700, 400);
    click(input, frame, 41, 400);
    pressTheLiveButton(input, frame, shot);
}

// A destination `name` at the ingest of the test services, reached as `host`, under `key`, turned
// on, its key in the keyring the studio asks; the ingest's address.
inline std::string ingestDestination(const std::string& key, const std::string& name = "Ingest", const std::string& host = "127.0.0.1")
{
    const LegacyPaths paths {testing::TestHome::path()};
    const std::string ingest = "rtmp://" + host + ":" + std::string(std::getenv("OSTREL_TEST_RTMP_PORT")) + "/live";
    const StreamPresetRecord destination
        = StreamPresetEdit::save(paths.streamPresetsFile(), name, ingest, StreamPlatform::custom, "");
    (void)StreamPresetEdit::setEnabled(paths.streamPresetsFile(), destination.id, true);
    DestinationSecrets::keychain(Keychain::standard()).save(destination.id, key);
    return ingest;
}

// Why a test that goes live to the ingest of the test services cannot run here, when it cannot.
inline std::optional<std::string> liveServicesMissing()
{
    const char* port = std::getenv("OSTREL_TEST_RTMP_PORT");
    if (!port || !*port)
        return "OSTREL_TEST_RTMP_PORT is not set; run through scripts/test";
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return "needs the session bus of scripts/test-services";
    return std::nullopt;
}

// What a test that goes live from the studio drives: the X server, windows painted on it, and the
// keyring the studio asks for the destination's key.
struct LiveDesk {
    XcbShareableContent content;
    testing::XTestInput input;
    testing::XPainter painter;
    testing::KeyringDaemon keyring;
};

inline void expectUsable(LiveDesk& desk)
{
    ASSERT_TRUE(desk.input.connected()) << "needs the X server of scripts/test-services";
    ASSERT_TRUE(desk.painter.usable());
    ASSERT_NO_THROW(testing::waitUntilWritable(Keychain::standard()));
}

} // namespace
} // namespace ostrel
