/*
 * Drives an update session over fake executors and reads the window's named child widgets to see
 * how each session state is shown. A check or an install queues background work whose result goes
 * through the main executor, so nothing moves on until the rig runs both, background first. What a
 * check finds is decided by the rig's feed text, which has to be set before the check starts.
 * Between those steps the tests can look at the running states, such as a check or a download in
 * progress.
 */
#include "UpdateCheckWindow.hpp"

#include "Kit/BusyIndicator.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/Paper.hpp"
#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FileManager.hpp"
#include "Support/NotificationCenter.hpp"
#include "TestHome.hpp"
#include "Update/UpdateTransport.hpp"
#include "UpdateSession.hpp"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Holds its own copy of the text, so a fetch returns what the rig's text was when the factory made
// the transport. The address asked for is ignored.
class TextTransport final : public UpdateTransport {
public:
    explicit TextTransport(std::string text) : m_text(std::move(text)) {}
    std::string fetch(const std::string&) override { return m_text; }

private:
    std::string m_text;
};

// The arguments are pasted into the JSON without escaping, so they must not contain quotes or
// backslashes. Both Linux platforms get the same entry. An empty url makes a release that is
// available but cannot be installed.
std::string feed(const std::string& version, const std::string& url = "https://feeds.test/b.tar.gz",
    const std::string& notes = "Faster takes and a steadier camera.")
{
    return std::string(R"({"version":")")
        .append(version)
        .append(R"(","notes":")")
        .append(notes)
        .append(R"(","platforms":{"linux-x86_64":{"url":")")
        .append(url)
        .append(R"(","signature":"s","sha256":"ab"},"linux-aarch64":{"url":")")
        .append(url)
        .append(R"(","signature":"s","sha256":"ab"}}})");
}

// Owns everything a window test needs, in an order that matters: the session uses the executors
// and the feed text, and the window uses the session and the notifications. Each is therefore
// built after what it uses and destroyed before it.
struct WindowRig {
    FakeMainExecutor main;
    FakeBackgroundTasks background;
    std::shared_ptr<NotificationCenter> notifications = NotificationCenter::make(main);
    std::string text = feed("0.2.33");
    // The factory captures this rig by address and reads the text when it is called, so the rig
    // must stay where it was built.
    UpdateSession session {UpdateSession::Services {settings(), main, background, FileManager::standard(), {},
        [this] { return std::make_unique<TextTransport>(text); }, {}}};
    UpdateCheckWindow window {session, notifications};

    // No destination is set, so an install has no app to replace and ends in the failed state
    // without a download.
    static UpdateSettings settings()
    {
        UpdateSettings settings;
        settings.installedVersion = "0.2.32";
        settings.feeds = {"https://feeds.test/latest.json"};
        settings.platform = "linux-x86_64";
        settings.paths = LegacyPaths {testing::TestHome::path() / "data"};
        return settings;
    }

    // Background tasks come first because they post their results to the main executor. Draining
    // first would leave those results waiting.
    void finishWork()
    {
        background.runAll();
        main.drain();
    }
    // Finish any running check before calling this: a session with a check in progress does not
    // start another.
    void checkWith(std::string feedText)
    {
        text = std::move(feedText);
        session.check();
        finishWork();
    }

    template<typename Widget>
    Widget& child(const char* name)
    {
        auto* found = window.findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // A hidden label reads as empty, so a table row can say "not shown" with "". isHidden() tells
    // only whether the widget itself was hidden, so it also works while the window has not been
    // shown.
    QString label(const char* name) { return child<QLabel>(name).isHidden() ? QString() : child<QLabel>(name).text(); }
    bool shown(const char* name) { return !child<QWidget>(name).isHidden(); }
    // The one button shown, with its enabled state ("" when none).
    std::string button()
    {
        for (const char* name : {"installAndRelaunch", "checkAgain"}) {
            auto& found = child<KitButton>(name);
            if (!found.isHidden())
                return std::string(name) + (found.isEnabled() ? "" : " (disabled)");
        }
        return "";
    }
};

TEST(UpdateCheckWindow, ShowsEachStateOfTheSession)
{
    const QString checkPrompt = "Check for updates to compare this install with the latest release.";
    WindowRig rig;
    // The state text only names the row in a failure; the other fields are what the window must
    // show. An empty string means that the label is hidden or blank, or that no button is shown.
    struct Row {
        const char* state;
        bool spinner;
        QString status;
        QString notes;
        QString progress;
        QString error;
        std::string button;
    };
    // The rows share one rig and run in order, each starting from the state the row before it
    // left, so they cannot be moved freely. The row with 0.2.34 leaves its check running, and the
    // next one finishes it before starting its own. Release 0.2.4 counts as older than 0.2.32
    // because 4 is less than 32; compared as text it would come out newer.
    std::vector<std::pair<std::function<void()>, Row>> rows = {
        {[] {}, {"no report and not checking", false, checkPrompt, "", "", "", "checkAgain"}},
        {[&] { rig.session.check(); }, {"first check running", true, "Checking…", "", "", "", ""}},
        {[&] { rig.finishWork(); }, {"available", false, "Version 0.2.33 is available.",
                                          "Faster takes and a steadier camera.", "", "", "installAndRelaunch"}},
        {[&] { rig.text = feed("0.2.34"); rig.session.check(); },
            {"a new check over an installable report", true, "Checking…", "Faster takes and a steadier camera.", "", "",
                "installAndRelaunch"}},
        {[&] { rig.finishWork(); rig.checkWith(feed("0.2.32")); },
            {"up to date", false, "You're up to date (v0.2.32).", "", "", "", ""}},
        {[&] { rig.checkWith(feed("0.2.4")); },
            {"newer", false, "This build (v0.2.32) is newer than the published release (v0.2.4).", "", "", "", ""}},
        {[&] { rig.checkWith(feed("0.2.33", "")); },
            {"available without an archive", false, "Version 0.2.33 is available.", "Faster takes and a steadier camera.", "",
                "", "checkAgain"}},
        {[&] { rig.checkWith("<html>gone</html>"); },
            {"unavailable", false, "Update feed unreachable", "", "",
                "https://feeds.test/latest.json: update feed was not json: <html>gone</html>", "checkAgain"}},
        {[&] { rig.checkWith(feed("0.2.33")); rig.session.install(); },
            {"install running", true, "Version 0.2.33 is available.", "Faster takes and a steadier camera.", "Downloading…",
                "", "installAndRelaunch (disabled)"}},
        {[&] { rig.finishWork(); },
            {"install failed", false, "Version 0.2.33 is available.", "Faster takes and a steadier camera.",
                "The app in its install folder could not be replaced.", "", "installAndRelaunch"}},
    };
    for (const auto& [step, row] : rows) {
        SCOPED_TRACE(row.state);
        step();
        EXPECT_EQ(rig.shown("updateSpinner"), row.spinner);
        EXPECT_EQ(rig.label("updateStatus"), row.status);
        EXPECT_EQ(rig.label("updateNotes"), row.notes);
        EXPECT_EQ(rig.label("updateProgress"), row.progress);
        EXPECT_EQ(rig.label("updateCheckError"), row.error);
        EXPECT_EQ(rig.button(), row.button);
    }
    // The last row left a failed install, so the progress label now carries the error and must
    // have the danger colour.
    EXPECT_EQ(rig.child<QLabel>("updateProgress").palette().color(QPalette::WindowText), Paper::danger());
    EXPECT_EQ(rig.child<QWidget>("updateStatusRow").accessibleName(), "Update status");
    EXPECT_EQ(rig.child<QLabel>("updateProgress").accessibleName(), "Update progress");
}

TEST(UpdateCheckWindow, ChecksOnceWhenOpenedAndOnTheMenuNotification)
{
    WindowRig rig;
    // Showing the window starts the first check. The notification arrives while it is running, so
    // one pending task proves that it started no second one.
    rig.window.show();
    rig.notifications->post(UpdateCheckWindow::checkForUpdatesName);
    rig.main.drain();
    EXPECT_TRUE(rig.session.checking());
    EXPECT_EQ(rig.background.pending(), 1u);
    rig.finishWork();

    // The first check is over by now, so the same notification starts a new one.
    rig.notifications->post(UpdateCheckWindow::checkForUpdatesName);
    rig.main.drain();
    EXPECT_TRUE(rig.session.checking());
    rig.finishWork();

    // Opened again while an install downloads: the progress shows and no check starts.
    rig.window.hide();
    // The finished checks reported 0.2.33 with an archive, so the install can start. Its
    // background task is not run, which keeps the session downloading while the window is shown
    // again.
    rig.session.install();
    rig.window.show();
    EXPECT_FALSE(rig.session.checking());
    EXPECT_TRUE(rig.shown("updateSpinner"));
    EXPECT_EQ(rig.label("updateProgress"), "Downloading…");
    EXPECT_EQ(rig.button(), "installAndRelaunch (disabled)");
}

TEST(UpdateCheckWindow, ReturnInstallsAnInstallableUpdateOnly)
{
    WindowRig rig;
    rig.checkWith(feed("0.2.33"));
    rig.window.show();
    // Showing the window started a check of its own. Finishing it means that the one pending task
    // counted below is the install.
    rig.finishWork();
    QTest::keyClick(&rig.window, Qt::Key_Return);
    EXPECT_EQ(rig.session.phase(), "downloading");
    EXPECT_EQ(rig.background.pending(), 1u);
    // Return during the download adds nothing: the count stays at one.
    QTest::keyClick(&rig.window, Qt::Key_Return);
    EXPECT_EQ(rig.background.pending(), 1u);

    WindowRig idle;
    // The release equals the installed version, so there is nothing to install and Return leaves
    // the phase empty.
    idle.checkWith(feed("0.2.32"));
    QTest::keyClick(&idle.window, Qt::Key_Return);
    EXPECT_EQ(idle.session.phase(), "");
}

} // namespace
} // namespace ostrel
