/*
 * Checks the account bar against a real session file and settings file in the test's home folder,
 * with background work and main-thread calls held in fakes until a test runs them. A saved session
 * decides what a bar shows; a notification or a finished check with the service makes every bar of
 * the same rig read it again. That is why many tests follow one order: save the file, make the
 * bars, post or click, then drain or settle before looking at the other bars. Failures are brought
 * about by a damaged settings file, a refused removal, a 401 answer and a stopped server.
 */
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/ShareAccountControls.hpp"
#include "LoopbackHTTPServer.hpp"
#include "QtTestApplication.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FileManager.hpp"
#include "Support/NotificationCenter.hpp"
#include "TestHome.hpp"

#include <QLabel>
#include <QSignalSpy>

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace ostrel {
namespace {

using testing::LoopbackHTTPAnswer;
using testing::LoopbackHTTPServer;
using testing::TestHome;

// Each call names the same home folder, so the helpers, the bars and the assertions all work on
// the same files.
LegacyPaths testPaths()
{
    return LegacyPaths {TestHome::path()};
}

// Writes the session straight to disk and tells nobody. A bar that already exists learns of it
// only by a refresh or a notification.
void saveSession(const std::string& base, const std::string& token, const std::string& account)
{
    ShareDesk::storeSession(base, "desk", token, account, testPaths(), FileManager::standard());
}

// The services shared by the bars of one test. The bars keep pointers into the rig, so a rig must
// be declared before its bars and outlive them. The executor stands before the notifications,
// which are built on it.
struct AccountRig {
    FakeBackgroundTasks background;
    FakeMainExecutor executor;
    std::shared_ptr<NotificationCenter> notifications = NotificationCenter::make(executor);
    int resumed = 0;

    // The bar is refreshed before it is returned, so it already shows what is on disk. That
    // refresh also queues a check when there is a saved session.
    [[nodiscard]] std::unique_ptr<ShareAccountControls> bar(bool showsUploadSwitch = true, FileManager* files = nullptr)
    {
        ShareKitServices services;
        services.fileManager = files;
        services.notifications = notifications;
        services.background = &background;
        services.mainExecutor = &executor;
        services.resumeUploads = [this](const LegacyPaths&) { ++resumed; };
        auto made = std::make_unique<ShareAccountControls>(
            ShareAccountControls::Options {testPaths(), {}, "Ostrel URL", showsUploadSwitch, {}}, services);
        made->refresh();
        return made;
    }

    // Runs the background checks and what they post, until nothing is left.
    void settle()
    {
        // A finished check may post to the main executor, and what runs there may queue another
        // check, so both are emptied in turn until a round does nothing.
        while (background.runAll() + executor.drain() > 0) {
        }
    }
};

// The children are found by object name, so renaming one in the bar makes this lookup return null.
QString accountText(const ShareAccountControls& bar)
{
    return bar.findChild<QLabel*>("shareAccount-account")->text();
}

KitButton* signInButton(const ShareAccountControls& bar)
{
    return bar.findChild<KitButton*>("shareAccount-signIn");
}

TEST(ShareAccountControlsTests, ShowsTheSavedSessionOnlyWhenItHoldsAToken)
{
    struct Case {
        const char* label;
        // No value means that no file is written, which is a different case from a file whose
        // token is empty.
        std::optional<std::pair<std::string, std::string>> session; // token, account
        bool signedIn;
        const char* text;
    };
    const Case cases[] = {
        {"no file", std::nullopt, false, ""},
        {"account", std::pair<std::string, std::string>("tok", "ada@example.org"), true, "Signed in as ada@example.org"},
        {"no account", std::pair<std::string, std::string>("tok", ""), true, "Signed in"},
        {"no token", std::pair<std::string, std::string>("", "ada@example.org"), false, ""},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        // The home folder is shared by the cases, so the session of the one before has to go
        // first.
        std::filesystem::remove(ShareDesk::sessionFile(testPaths()));
        if (entry.session)
            saveSession("https://share.test", entry.session->first, entry.session->second);
        AccountRig rig;
        const auto bar = rig.bar();
        EXPECT_EQ(bar->signedIn(), entry.signedIn);
        // The bar itself is never shown, so visibility is asked relative to the bar; isVisible
        // would be false for both buttons.
        EXPECT_EQ(bar->findChild<QWidget*>("shareAccount-signOut")->isVisibleTo(bar.get()), entry.signedIn);
        EXPECT_EQ(signInButton(*bar)->isVisibleTo(bar.get()), !entry.signedIn);
        if (entry.signedIn) {
            EXPECT_EQ(accountText(*bar), entry.text);
        }
        // The check is only queued here, never run, so the made-up address is not contacted.
        EXPECT_EQ(rig.background.pending(), entry.signedIn ? 1u : 0u) << "only a saved session is checked";
    }
}

TEST(ShareAccountControlsTests, ABlankAddressTakesTheDefaultAndSignInFollowsTheAddress)
{
    ::setenv("OSTREL_SHARE_BASE", "https://share.example", /*overwrite=*/1);
    AccountRig rig;
    ShareKitServices services;
    services.background = &rig.background;
    services.mainExecutor = &rig.executor;
    int signIns = 0;
    // The last option is what a click on the sign-in button calls; the bar does not sign in by
    // itself.
    ShareAccountControls bar({testPaths(), {}, "Ostrel URL", true, [&] { ++signIns; }}, services);
    QSignalSpy edits(&bar, &ShareAccountControls::baseURLEdited);
    bar.setBaseURL("  ");
    bar.refresh();
    ::unsetenv("OSTREL_SHARE_BASE");
    // An address of spaces counts as blank. It is replaced by the default from the environment and
    // announced once, so that the page's own field can take it over.
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.at(0).at(0).toString(), "https://share.example") << "the page's address now holds the default";
    EXPECT_TRUE(signInButton(bar)->isEnabled());
    EXPECT_EQ(signInButton(bar)->toolTip(), "Sign this computer in");
    signInButton(bar)->click();
    EXPECT_EQ(signIns, 1);

    struct Case {
        const char* address;
        bool ready;
        const char* help;
    };
    // Plain http is accepted for this computer's own address and refused for another host, and an
    // address without a scheme is refused too.
    for (const Case& entry : {Case {"ftp://share.test", false, "Enter an https:// address."},
             Case {"http://share.test", false, "Enter an https:// address."},
             Case {"http://127.0.0.1:8080", true, "Sign this computer in"}, Case {"share.test", false, "Enter an https:// address."}}) {
        SCOPED_TRACE(entry.address);
        bar.setBaseURL(entry.address);
        EXPECT_EQ(signInButton(bar)->isEnabled(), entry.ready);
        EXPECT_EQ(signInButton(bar)->toolTip(), entry.help);
    }
}

TEST(ShareAccountControlsTests, TheUploadSwitchSavesAndResumesOnlyWhatTheFileHolds)
{
    saveSession("https://share.test", "tok", "ada@example.org");
    AccountRig rig;
    const auto bar = rig.bar();
    auto* toggle = bar->findChild<KitToggle*>("shareAccount-upload");
    EXPECT_TRUE(toggle->isOn()) << "no auto_upload key reads as on";
    // A second bar without the switch: the toggle still exists there but is hidden, so it must be
    // looked for by visibility, not by presence.
    const auto settingsBar = rig.bar(/*showsUploadSwitch=*/false);
    EXPECT_FALSE(settingsBar->findChild<KitToggle*>("shareAccount-upload")->isVisibleTo(settingsBar.get()));
    EXPECT_TRUE(toggle->isVisibleTo(bar.get()));

    // The signal is a request only. The switch changes once the bar has dealt with it, which is
    // what lets a refused save leave it where it was.
    emit toggle->toggleRequested(false);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(nlohmann::json::parse(testing::readText(testPaths().settingsFile()))["auto_upload"], false);
    // Turning uploads off has nothing to resume; only the change to on calls resumeUploads.
    EXPECT_EQ(rig.resumed, 0);
    emit toggle->toggleRequested(true);
    EXPECT_EQ(rig.resumed, 1);

    // Settings that cannot be parsed must not be overwritten, or whatever else they held would be
    // lost. The save is refused, the text stays as it was and the bar shows the reason.
    testing::writeText(testPaths().settingsFile(), "{ damaged");
    emit toggle->toggleRequested(false);
    EXPECT_TRUE(toggle->isOn()) << "a refused save puts the switch back";
    EXPECT_EQ(bar->findChild<QLabel*>("shareAccount-uploadError")->text(), "settings.json is damaged and was not replaced");
    EXPECT_EQ(testing::readText(testPaths().settingsFile()), "{ damaged");
    emit toggle->toggleRequested(true);
    EXPECT_EQ(rig.resumed, 1) << "nothing resumes after a refused save";
}

TEST(ShareAccountControlsTests, SigningOutOrAnArrivingSignInMovesEveryBar)
{
    AccountRig rig;
    const auto first = rig.bar();
    const auto second = rig.bar();
    // Both bars were made before the session existed, so only the notification can tell them of
    // it.
    saveSession("https://share.test", "tok", "ada@example.org");
    rig.notifications->post("ostrel.sign-in", {{"note", "Signed in."}});
    rig.executor.drain();
    EXPECT_TRUE(first->signedIn());
    EXPECT_TRUE(second->signedIn());
    testing::saveScreenshot(testing::render(*first, QSize(460, 150)), "share-account-signed-in");

    // The bar that was clicked changes without waiting. The other hears of it through the
    // executor, so it is looked at only after the drain.
    first->findChild<KitButton*>("shareAccount-signOut")->click();
    EXPECT_FALSE(first->signedIn()) << "at once in the bar that signed out";
    rig.executor.drain();
    EXPECT_FALSE(second->signedIn());
    EXPECT_FALSE(std::filesystem::exists(ShareDesk::sessionFile(testPaths())));
}

TEST(ShareAccountControlsTests, ASignOutThatCannotRemoveTheSessionStaysSignedInAndSaysWhy)
{
    saveSession("https://share.test", "tok", "ada@example.org");
    FakeFileManager files;
    // Makes one removal of the session file fail. The second click below meets no failure and
    // signs out.
    files.fail(FileOperation::remove, "share-session.json");
    AccountRig rig;
    const auto bar = rig.bar(/*showsUploadSwitch=*/true, &files);
    ::testing::internal::CaptureStderr();
    bar->findChild<KitButton*>("shareAccount-signOut")->click();
    (void)::testing::internal::GetCapturedStderr();
    // While the file remains the session would be read again, so the bar must not claim to be
    // signed out.
    EXPECT_TRUE(bar->signedIn()) << "the tokens are still on disk";
    EXPECT_TRUE(std::filesystem::exists(ShareDesk::sessionFile(testPaths())));
    const auto* note = bar->findChild<QLabel*>("shareAccount-signOutError");
    EXPECT_EQ(note->text().toStdString(), "Could not sign out. " + StoredFile::named(ShareDesk::sessionFile(testPaths()))
            + " could not be used: Input/output error.");
    EXPECT_TRUE(note->isVisibleTo(bar.get()));
    testing::saveScreenshot(testing::render(*bar, QSize(460, 170)), "share-account-sign-out-refused");

    bar->findChild<KitButton*>("shareAccount-signOut")->click();
    EXPECT_FALSE(bar->signedIn());
    // A sign-out that succeeds also clears the message left by the one before.
    EXPECT_EQ(note->text(), "");
}

TEST(ShareAccountControlsTests, ASessionTheServiceRefusesSignsOutEveryBarAndAnUnreachableOneNone)
{
    LoopbackHTTPServer refusing;
    // The service answers the session check with 401, a clear refusal, which ends the session in
    // both bars.
    refusing.answer("/api/auth/get-session", LoopbackHTTPAnswer {.status = 401});
    saveSession(refusing.url(""), "tok", "ada@example.org");
    AccountRig rig;
    const auto first = rig.bar();
    const auto second = rig.bar();
    rig.settle();
    EXPECT_FALSE(first->signedIn());
    EXPECT_FALSE(second->signedIn());
    // Shows that the service was really asked, so the sign-out came from its answer.
    EXPECT_FALSE(refusing.requests().empty());

    // Starting a server and stopping it gives a well-formed address where nothing answers.
    LoopbackHTTPServer stopped;
    const std::string base = stopped.url("");
    stopped.stop();
    // The refusal removed the session, so a new one is saved, and the post makes the bars that are
    // already there read it and check it.
    saveSession(base, "tok", "ada@example.org");
    rig.notifications->post("ostrel.account");
    rig.settle();
    // No answer says nothing about the token, so being offline must neither sign a bar out nor
    // delete the file.
    EXPECT_TRUE(first->signedIn());
    EXPECT_TRUE(second->signedIn());
    EXPECT_TRUE(std::filesystem::exists(ShareDesk::sessionFile(testPaths())));
}

} // namespace
} // namespace ostrel
