/*
 * Tests the update session at two levels. FakeRig steps it by hand over fake executors and a fixed
 * feed, which shows the rules for when a check or an install may start. InstalledRig lets it work
 * for real: an https server on the loopback address, background threads, an app folder on disk and
 * a process that the relaunch waits for. There the results still arrive through the fake main
 * executor, so the waits have to drain it. In both, an install needs a finished check whose report
 * offers an archive.
 */
#include "UpdateSession.hpp"

#include "LoopbackHTTPServer.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FileManager.hpp"
#include "TestHome.hpp"
#include "Update/UpdateChannel.hpp"
#include "Update/UpdateDesk.hpp"
#include "Update/UpdateError.hpp"
#include "Update/UpdateRelaunch.hpp"
#include "Update/UpdateTransport.hpp"
#include "UpdateFixtures.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHTTPServer;

// Answers every feed with one text, counting the fetches.
class FixedTransport final : public UpdateTransport {
public:
    // The session owns the transports its factory makes, so the count lives in a shared integer
    // that the test can still read when they are gone.
    explicit FixedTransport(std::string text, std::shared_ptr<int> fetches) : m_text(std::move(text)), m_fetches(std::move(fetches)) {}
    std::string fetch(const std::string&) override
    {
        ++*m_fetches;
        return m_text;
    }

private:
    std::string m_text;
    std::shared_ptr<int> m_fetches;
};

// The base for both rigs. It names no destination, so an install in FakeRig fails at once;
// InstalledRig fills in the destination, key, feed and trust.
UpdateSettings testSettings()
{
    UpdateSettings settings;
    settings.installedVersion = "0.2.32";
    settings.feeds = {"https://feeds.test/latest.json"};
    settings.platform = "linux-x86_64";
    settings.paths = LegacyPaths {testing::TestHome::path() / "data"};
    settings.runtimeFolder = UpdateRelaunch::runtimeFolder();
    return settings;
}

// Offers only linux-x86_64, the platform in testSettings(). An empty url gives a release without
// an archive, and the values are pasted in unescaped.
std::string feed(const std::string& version, const std::string& url = "https://feeds.test/b.tar.gz")
{
    return std::string(R"({"version":")")
        .append(version)
        .append(R"(","notes":"Faster takes.","platforms":{"linux-x86_64":{"url":")")
        .append(url)
        .append(R"(","signature":"s","sha256":"ab"}}})");
}

// A session over fake executors whose checks read `text`.
struct FakeRig {
    FakeMainExecutor main;
    FakeBackgroundTasks background;
    std::shared_ptr<int> fetches = std::make_shared<int>(0);
    // Read by the session's factory at the time it makes a transport, so a new text counts from
    // the next check on.
    std::string text = feed("0.2.33");
    int changes = 0;
    UpdateSession session {UpdateSession::Services {testSettings(), main, background, FileManager::standard(), {},
        [this] { return std::make_unique<FixedTransport>(text, fetches); }, {}}};

    FakeRig() { QObject::connect(&session, &UpdateSession::changed, [this] { ++changes; }); }

    void finishWork()
    {
        background.runAll();
        main.drain();
    }
    void checkWith(std::string feedText)
    {
        text = std::move(feedText);
        session.check();
        finishWork();
    }
};

TEST(UpdateSession, InstallNeedsAnAvailableReportWithAnArchive)
{
    FakeRig rig;
    // No check has run yet, so there is no report and the call changes nothing.
    rig.session.install();
    EXPECT_EQ(rig.session.phase(), "");
    // Each text fails in its own way: the installed version itself, an older one, a feed that is
    // not JSON, and a newer version without an archive. In all four cases the phase stays empty
    // and no work is queued.
    for (const std::string& text : {feed("0.2.32"), feed("0.2.31"), std::string("<html>"), feed("0.2.33", "")}) {
        SCOPED_TRACE(text);
        rig.checkWith(text);
        rig.session.install();
        EXPECT_EQ(rig.session.phase(), "");
        EXPECT_EQ(rig.background.pending(), 0u);
    }
}

TEST(UpdateSession, OneCheckAtATimePublishesItsReportAndSavesIt)
{
    FakeRig rig;
    rig.session.check();
    EXPECT_TRUE(rig.session.checking());
    // The second call comes while the first check is running and is dropped, so one task is
    // pending and one fetch is counted at the end.
    rig.session.check();
    EXPECT_EQ(rig.background.pending(), 1u);
    rig.finishWork();
    EXPECT_FALSE(rig.session.checking());
    ASSERT_TRUE(rig.session.report());
    EXPECT_EQ(rig.session.report()->status, "available");
    EXPECT_EQ(*rig.fetches, 1);
    // The report is also written to disk, and reading it back must give an equal one.
    EXPECT_EQ(UpdateDesk::loadSaved(testSettings().paths, true, FileManager::standard()), rig.session.report());
}

TEST(UpdateSession, BusyInstallKeepsChecksOutAndAFailureLetsThemIn)
{
    FakeRig rig;
    rig.checkWith(feed("0.2.33"));
    rig.session.install();
    EXPECT_EQ(rig.session.phase(), "downloading");
    EXPECT_EQ(rig.session.received(), 0u);
    // The total is empty and not zero, because the size is not known before the download has
    // begun.
    EXPECT_EQ(rig.session.total(), std::nullopt);
    // Both calls are refused while the install is busy. The one pending task is the install
    // itself.
    rig.session.check();
    rig.session.install();
    EXPECT_FALSE(rig.session.checking());
    EXPECT_EQ(rig.background.pending(), 1u);

    // The test program does not run from an installed app, so the install fails at once.
    rig.finishWork();
    EXPECT_EQ(rig.session.phase(), "failed");
    EXPECT_EQ(rig.session.installError(), "The app in Applications could not be replaced.");

    // A failed install may be tried again without a new check, since the report still stands.
    // Starting it clears the old error.
    rig.session.install();
    EXPECT_EQ(rig.session.phase(), "downloading");
    EXPECT_EQ(rig.session.installError(), "");
    rig.finishWork();
    // A check after a failure is let in and resets both the phase and the error.
    rig.session.check();
    EXPECT_EQ(rig.session.phase(), "");
    EXPECT_EQ(rig.session.installError(), "");
    EXPECT_TRUE(rig.session.checking());
}

// Used by the tests, which pass it to the new app before the rig exists, and by the rig, which
// looks for it. Both must mean the same file.
fs::path markerPath()
{
    return testing::TestHome::path() / "b-started.txt";
}

// The studio as installed: A (0.2.32) in a folder of its own, an https feed server with B (0.2.33)
// signed by the test key, and a stand-in for the studio's process that the relaunch waits for.
struct InstalledRig {
    fs::path home = testing::TestHome::path();
    fs::path destination = home / "share" / "ostrel" / "Ostrel.app";
    fs::path marker = markerPath();
    testing::MinisignKey key;
    LoopbackHTTPServer::Certificate certificate = fakes::LoopbackWebSocketServer::selfSigned("127.0.0.1");
    // Needs the certificate above it, so the two members cannot change places.
    LoopbackHTTPServer server {std::chrono::seconds(60), certificate};
    FakeMainExecutor main;
    // Sleeps for 60 seconds, longer than the checks and installs are given, so it ends early only
    // when a test kills it.
    std::unique_ptr<ChildProcess> standIn = ChildProcess::launch({.program = "/bin/sleep", .arguments = {"60"}});
    std::vector<std::string> phases;
    int terminations = 0;
    // Declared last so that it is destroyed first: its callbacks use the counters, the phases and
    // the process above.
    std::unique_ptr<UpdateSession> session;

    // Without signedFor the feed carries an empty signature while the archive and its hash stay
    // right, so the signature is the only thing an install can stumble over.
    explicit InstalledRig(const testing::StubApp& b, bool signedFor = true)
    {
        testing::writeStubApp(destination, {.version = "0.2.32"});
        // The server's certificate is self-signed, so it is also handed to the session as an
        // authority; otherwise the https connection would be refused.
        testing::writeText(home / "authority.pem", certificate.certificatePEM);
        // The signature and the hash are made from the very bytes the server sends. Building the
        // archive a second time could give other bytes and break both.
        const std::string archive = testing::tarGz(testing::stubAppEntries(b));
        server.answer("/b.tar.gz", {.body = archive});
        const std::string signature = signedFor ? key.sign(archive, std::string("version:").append(b.version)) : std::string();
        server.answer("/latest.json", {.body = testing::feedJSON(b.version, server.url("/b.tar.gz"), signature,
                                           testing::sha256Hex(archive), "Faster takes.")});
        UpdateSettings settings = testSettings();
        settings.feeds = {server.url("/latest.json")};
        settings.platform = UpdateChannel::platformKey();
        settings.publicKey = key.publicKeyBase64();
        settings.destination = destination;
        settings.trust.authorities = home / "authority.pem";
        // Termination is only counted, so the test program keeps running. The last callback gives
        // the sleeping process's id as the one whose end the relaunch waits for.
        session = std::make_unique<UpdateSession>(UpdateSession::Services {settings, main, BackgroundTasks::detached(),
            FileManager::standard(), [this] { ++terminations; }, {}, [this] { return standIn->pid(); }});
        // The signal can come several times within one phase, so repeats in a row are dropped and
        // the list holds just the steps. The check before an install gives the empty first entry.
        QObject::connect(session.get(), &UpdateSession::changed, [this] {
            if (phases.empty() || phases.back() != session->phase())
                phases.push_back(session->phase());
        });
    }

    bool checked()
    {
        session->check();
        // Drains the main executor while it waits. Any report ends the wait, so this suits a
        // session's first check; on a later one the old report could end it too early.
        return testing::until([this] { return session->report().has_value(); }, 10s, &main);
    }
    // Returns true for a failed install as well, since both phases are ends. Callers have to look
    // at the phase or the error themselves.
    bool installEnded()
    {
        session->install();
        return testing::until([this] { return session->phase() == "relaunching" || session->phase() == "failed"; }, 30s, &main);
    }
    // Lists the folder that holds the app, so a single name shows that the swap left no other
    // files beside it. The order of a directory listing is not fixed; sort it before comparing
    // more than one name.
    [[nodiscard]] std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(destination.parent_path()))
            found.push_back(entry.path().filename().string());
        return found;
    }
};

TEST(UpdateSession, UpdatesTheInstalledAppAndRelaunchesItOnceTheOldProcessEnds)
{
    InstalledRig rig({.version = "0.2.33", .marker = markerPath()});
    ASSERT_TRUE(rig.checked());
    EXPECT_EQ(rig.session->report()->status, "available");
    ASSERT_TRUE(rig.installEnded());

    EXPECT_EQ(rig.session->installError(), "");
    EXPECT_EQ(rig.phases, (std::vector<std::string> {"", "downloading", "verifying-signature", "verifying-hash",
                              "installing", "relaunching"}));
    // The session asks the studio to quit once, after the new app is in place.
    EXPECT_EQ(rig.terminations, 1);
    EXPECT_GT(rig.session->received(), 0u);
    EXPECT_EQ(rig.session->total(), rig.session->received());
    EXPECT_EQ(testing::readText(rig.destination / "share" / "readme.txt"), "Ostrel 0.2.33\n");
    EXPECT_EQ(rig.names(), std::vector<std::string> {"Ostrel.app"});

    // The relaunch waits for the studio's process (here its stand-in), then B starts.
    EXPECT_TRUE(testing::stillFalseAfter([&] { return fs::exists(rig.marker); }, 500ms));
    rig.standIn->kill();
    // Waiting collects the killed child. Until then its process id would still exist, and the
    // relaunch could take it for a running studio.
    rig.standIn->wait();
    EXPECT_TRUE(testing::until([&] { return fs::exists(rig.marker); }, 10s));
}

TEST(UpdateSession, AFailedInstallKeepsTheDownloadFiguresAndTheInstalledApp)
{
    InstalledRig rig({.version = "0.2.33", .marker = markerPath()}, /*signedFor=*/false);
    // Taken before the install, so that the whole tree of the app can be compared afterwards.
    const auto before = testing::treePicture(rig.destination);
    ASSERT_TRUE(rig.checked());
    ASSERT_TRUE(rig.installEnded());
    EXPECT_EQ(rig.session->phase(), "failed");
    EXPECT_EQ(rig.session->installError(), "The update has no signature.");
    // The signature is looked at only after the whole archive has arrived, so the figures are
    // those of a finished download and stay after the failure.
    EXPECT_GT(rig.session->received(), 0u);
    EXPECT_EQ(rig.session->total(), rig.session->received());
    EXPECT_EQ(rig.terminations, 0);
    EXPECT_EQ(testing::treePicture(rig.destination), before);
    EXPECT_EQ(rig.names(), std::vector<std::string> {"Ostrel.app"});
}

TEST(UpdateSession, AFailedRelaunchSaysSoWithTheNewAppInstalled)
{
    InstalledRig rig({.version = "0.2.33"});
    fs::create_directories(UpdateRelaunch::runtimeFolder());
    // The name of the relaunch's log is already taken by a symbolic link. This makes the relaunch
    // fail, but only after the swap, so the new version stays installed and no quit is asked for.
    fs::create_symlink(rig.home / "elsewhere.log", UpdateRelaunch::runtimeFolder() / UpdateRelaunch::logName);
    ASSERT_TRUE(rig.checked());
    ASSERT_TRUE(rig.installEnded());
    EXPECT_EQ(rig.session->phase(), "failed");
    EXPECT_EQ(rig.session->installError(), "The updated app could not be opened.");
    EXPECT_EQ(testing::readText(rig.destination / "share" / "readme.txt"), "Ostrel 0.2.33\n");
    EXPECT_EQ(rig.terminations, 0);
}

TEST(UpdateSession, AQuitThatWaitedForTheSwapKeepsLaterSwapsOut)
{
    InstalledRig rig({.version = "0.2.33"});
    const auto before = testing::treePicture(rig.destination);
    ASSERT_TRUE(rig.checked());
    // No swap is running, so there is nothing to wait for, but the call also bars later ones. The
    // install below then fails when it is to replace the app, with the old one untouched.
    rig.session->waitForSwap();
    ASSERT_TRUE(rig.installEnded());
    EXPECT_EQ(rig.session->installError(), "The app in Applications could not be replaced.");
    EXPECT_EQ(testing::treePicture(rig.destination), before);
    EXPECT_EQ(rig.names(), std::vector<std::string> {"Ostrel.app"});
}

} // namespace
} // namespace ostrel
