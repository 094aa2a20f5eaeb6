// The "Software Update" window on the test X server, as a person sees it while nothing is known
// yet, when an update is available and when its install failed: each state is taken from the
// screen and saved for the record.
#include "UpdateCheckWindow.hpp"

#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FileManager.hpp"
#include "Support/NotificationCenter.hpp"
#include "TestHome.hpp"
#include "Update/UpdateTransport.hpp"
#include "UpdateSession.hpp"
#include "Wait.hpp"

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// Answers every fetch with the feed of the version the test publishes at that moment.
class FeedTransport final : public UpdateTransport {
public:
    explicit FeedTransport(const std::string& version) : m_version(version) {}
    std::string fetch(const std::string&) override
    {
        const std::string entry = R"({"url":"https://feeds.test/b.tar.gz","signature":"s","sha256":"ab"})";
        return std::string(R"({"version":")")
            .append(m_version)
            .append(R"(","notes":"Faster takes and a steadier camera.","platforms":{"linux-x86_64":)")
            .append(entry)
            .append(R"(,"linux-aarch64":)")
            .append(entry)
            .append("}}");
    }

private:
    const std::string& m_version;
};

UpdateSettings settings()
{
    UpdateSettings settings;
    settings.installedVersion = "0.2.32";
    settings.feeds = {"https://feeds.test/latest.json"};
    settings.platform = "linux-x86_64";
    settings.paths = LegacyPaths {testing::TestHome::path() / "data"};
    // No installed app to replace: the install fails before any download.
    return settings;
}

// The window as the X server shows it, saved under the build folder.
QImage screenshot(QWidget& window, const char* name)
{
    QImage shot;
    EXPECT_TRUE(testing::until([&] {
        QApplication::processEvents();
        shot = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
        return window.isVisible() && !shot.isNull() && shot.width() == window.width();
    }, 10s));
    const std::filesystem::path folder = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(shot.save(QString::fromStdString((folder / name).string())));
    return shot;
}

QString text(const QWidget& window, const char* label)
{
    const auto* found = window.findChild<QLabel*>(label);
    return found && !found->isHidden() ? found->text() : QString();
}

TEST(UpdateCheckWindowIntegration, ShowsItsCheckingIdleAvailableAndFailedStatesOnTheScreen)
{
    FakeMainExecutor main;
    FakeBackgroundTasks background;
    const auto notifications = NotificationCenter::make(main);
    std::string published = "0.2.32";
    UpdateSession session {UpdateSession::Services {settings(), main, background, FileManager::standard(), {},
        [&published] { return std::make_unique<FeedTransport>(published); }, {}}};
    UpdateCheckWindow window {session, notifications};
    const auto finish = [&] {
        background.runAll();
        main.drain();
        QApplication::processEvents();
    };

    window.show();
    window.raise();
    EXPECT_EQ(text(window, "updateStatus"), "Checking…");
    screenshot(window, "update-checking.png");

    finish();
    EXPECT_EQ(text(window, "updateStatus"), "You're up to date (v0.2.32).");
    screenshot(window, "update-idle.png");

    published = "0.2.33";
    notifications->post(UpdateCheckWindow::checkForUpdatesName);
    main.drain();
    finish();
    EXPECT_EQ(text(window, "updateStatus"), "Version 0.2.33 is available.");
    const QImage available = screenshot(window, "update-available.png");

    session.install();
    finish();
    EXPECT_EQ(text(window, "updateProgress"), "The app in its install folder could not be replaced.");
    const QImage failed = screenshot(window, "update-failed.png");
    EXPECT_NE(available, failed) << "the failure shows on the screen";
}

} // namespace
} // namespace ostrel
