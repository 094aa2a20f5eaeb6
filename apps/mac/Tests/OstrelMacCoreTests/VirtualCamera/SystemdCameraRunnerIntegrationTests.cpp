// The installer's requests carried out by SystemdCameraRunner against a stand-in systemctl (a
// script that logs its arguments and answers as the test says), with the real unit file.
#include "VirtualCamera/SystemdCameraRunner.hpp"

#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FakeMainTimer.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::TestHome;
using Kind = VirtualCameraInstallState::Kind;

// A systemctl that appends its arguments to calls.log and exits with the status in status.txt,
// printing message.txt on its error output.
fs::path stubSystemctl()
{
    const fs::path folder = TestHome::path() / "bin";
    fs::create_directories(folder);
    const fs::path script = folder / "systemctl";
    // The unnamed stream closes at the end of this statement, so the script is complete and no
    // longer open for writing when it is run. The order of cat's redirections matters: its output
    // goes to the script's error output first, and only then are its own complaints about a
    // missing message.txt dropped. Without a status.txt the exit status is 0, so an unprepared
    // stub succeeds silently.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "echo \"$*\" >> '" << (folder / "calls.log").string() << "'\n"
                          << "cat '" << (folder / "message.txt").string() << "' >&2 2>/dev/null\n"
                          << "exit $(cat '" << (folder / "status.txt").string() << "' 2>/dev/null || echo 0)\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// Needs the bin folder, so a Rig must be built first; otherwise the streams fail to open and
// nothing is written. The answer holds for later calls until it is replaced.
void answerWith(int status, const std::string& message)
{
    std::ofstream(TestHome::path() / "bin" / "status.txt") << status;
    std::ofstream(TestHome::path() / "bin" / "message.txt") << message;
}

// The log keeps growing over a test, one line for each call; if nothing was called it reads as
// empty.
std::string calls()
{
    std::ifstream in(TestHome::path() / "bin" / "calls.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The runner and installer are declared after the fakes and so are destroyed before them.
struct Rig {
    FakeMainExecutor main;
    FakeMainTimer timer;
    FakeBackgroundTasks background;
    bool loopback = false;
    fs::path application = TestHome::path() / "opt" / "OstrelMac";
    std::shared_ptr<SystemdCameraRunner> runner;
    std::shared_ptr<VirtualCameraInstaller> installer;

    // `named`: systemctl by its bare name, as the studio gives it, found on PATH.
    explicit Rig(bool named = false)
    {
        fs::create_directories(application.parent_path());
        for (const char* program : {"OstrelMac", "OstrelCamera"}) {
            std::ofstream(application.parent_path() / program) << "#!/bin/sh\n";
            fs::permissions(application.parent_path() / program, fs::perms::owner_all);
        }
        SystemdCameraRunner::Settings settings;
        settings.application = application;
        settings.unitFolder = TestHome::path() / "systemd" / "user";
        // Made even when the path is not handed over, so that a search of PATH has something to
        // find.
        const fs::path systemctl = stubSystemctl();
        if (!named)
            settings.systemctl = systemctl;
        settings.version = VirtualCameraVersion {"1", "1.0"};
        // Reads the flag at the time of the call, so a test can make the device appear later. It
        // captures this, so the Rig must stay where it was built.
        settings.findLoopback = [this]() -> std::optional<fs::path> {
            return loopback ? std::optional<fs::path>("/dev/video9") : std::nullopt;
        };
        runner = std::make_shared<SystemdCameraRunner>(settings, main, timer, background);
        // The test home lies in the temporary folder, where the installer refuses to install from.
        installer = std::make_shared<VirtualCameraInstaller>(true, "/opt/ostrel/OstrelMac", settings.version, runner);
    }

    fs::path unit() const { return TestHome::path() / "systemd" / "user" / "ostrel-camera.service"; }

    // Work finished in the background may post to the main executor, which may in turn queue more
    // background work, so the two alternate until none is left. The last drain covers main work
    // posted when no background task was waiting.
    void settle()
    {
        while (background.runNext())
            main.drain();
        main.drain();
    }
};

TEST(SystemdCameraRunner, InstallsTheUnitWaitsForTheCameraAndRemovesIt)
{
    Rig rig;
    rig.installer->install();
    rig.settle();
    // The reload comes first so that systemd knows the new unit before it is enabled.
    EXPECT_EQ(calls(), "--user daemon-reload\n--user enable --now ostrel-camera.service\n");
    std::ifstream in(rig.unit());
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string unit((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(unit.find("ExecStart=\"" + (rig.application.parent_path() / "OstrelCamera").string() + "\""), std::string::npos);
    EXPECT_NE(unit.find("Environment=\"OSTREL_CAMERA_APPLICATION=" + rig.application.string() + "\""), std::string::npos);
    EXPECT_EQ(SystemdCameraRunner::marker(unit), (VirtualCameraVersion {"1", "1.0"}));
    EXPECT_EQ(rig.installer->state().kind(), Kind::needsApproval) << "no loopback device yet";

    // Advancing the fake clock by a second sets off another look for the device, and the drain
    // delivers its result. Nothing has changed yet, so the state must stay the same.
    rig.timer.advance(std::chrono::seconds(1));
    rig.main.drain();
    EXPECT_EQ(rig.installer->state().kind(), Kind::needsApproval);
    rig.loopback = true;
    rig.timer.advance(std::chrono::seconds(1));
    rig.main.drain();
    EXPECT_EQ(rig.installer->state().kind(), Kind::installed);

    // A fresh look at the installed unit must agree: its marker equals the version in the
    // settings, so no update is due.
    rig.installer->refresh();
    rig.settle();
    EXPECT_EQ(rig.installer->state().kind(), Kind::installed);
    EXPECT_FALSE(rig.installer->needsUpdate());

    rig.installer->remove();
    rig.settle();
    EXPECT_EQ(rig.installer->state().kind(), Kind::notInstalled);
    EXPECT_FALSE(fs::exists(rig.unit()));
    // Searches instead of comparing, since the log still holds the calls from the install.
    EXPECT_NE(calls().find("--user disable --now ostrel-camera.service\n"), std::string::npos);
}

TEST(SystemdCameraRunner, InstallsThroughTheSystemctlFoundOnThePath)
{
    // Copied into a string because the setenv below may invalidate the pointer from getenv.
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", ((TestHome::path() / "bin").string() + ":" + path).c_str(), 1);
    Rig rig(/*named=*/true);
    // With the device present from the start, the install finishes without the timer being
    // advanced.
    rig.loopback = true;
    rig.installer->install();
    rig.settle();
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(rig.installer->state().text(), "Ostrel Camera is installed. Choose it in your call app.");
    EXPECT_EQ(calls(), "--user daemon-reload\n--user enable --now ostrel-camera.service\n");
}

TEST(SystemdCameraRunner, ReportsSystemctlsOwnWordsOrAskForANewLogin)
{
    Rig rig;
    answerWith(1, "Failed to enable unit: Access denied\n");
    rig.installer->install();
    rig.settle();
    // The message's line break is gone from the sentence.
    EXPECT_EQ(rig.installer->state().text(), "Ostrel Camera could not be installed. Failed to enable unit: Access denied");

    // The status is 1 as before, so it is the wording that turns the failure into advice to log in
    // again. The same installer is used, which shows that a failed install can be tried again.
    answerWith(1, "Failed to connect to bus: No medium found\n");
    rig.installer->install();
    rig.settle();
    EXPECT_EQ(rig.installer->state().text(), "Log out and back in to finish installing Ostrel Camera.");
}

} // namespace
} // namespace ostrel
