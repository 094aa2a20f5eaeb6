/*
 * Runs the relaunch step with real scripts and processes, then judges it by what lands on disk.
 * Stub apps leave a marker file when started, so a test can tell whether and when the new program
 * ran. Each relaunch takes the id of a process to outlive: a live child proves that the script
 * waits, an already collected one lets it go straight on. Scripts and log share one runtime
 * folder, whose permissions and links are checked as well.
 */
#include "Update/UpdateRelaunch.hpp"

#include "ErrorMatchers.hpp"
#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"
#include "Update/UpdateError.hpp"
#include "UpdateFixtures.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::ThrowsError;

// Reads the entry itself and does not follow a link, so a link in its place cannot pass with its
// target's mode.
fs::perms modeOf(const fs::path& path)
{
    return fs::symlink_status(path).permissions();
}

// The order of the result is unspecified, so callers rely on its size or on a single entry.
std::vector<fs::path> scripts(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".sh")
            found.push_back(entry.path());
    }
    return found;
}

// The process id of a child that has ended and been collected: nothing answers kill -0 for it.
pid_t endedProcess()
{
    auto child = ChildProcess::launch({.program = "/bin/true"});
    const pid_t pid = child->pid();
    // Until it is waited for, an ended child remains a zombie that kill -0 still finds, and a
    // script given its id would keep looping.
    child->wait();
    return pid;
}

TEST(UpdateRelaunch, ScriptWaitsForTheProcessAndStartsTheInstalledProgram)
{
    // kill -0 sends no signal and only asks whether the process exists. The exec puts the program
    // in the shell's place, so no bash stays behind it.
    EXPECT_EQ(UpdateRelaunch::relaunchScript(4242, "/home/o/.local/share/ostrel/Ostrel.app"),
        "#!/bin/bash\n"
        "while kill -0 4242 2>/dev/null; do\n"
        "  sleep 0.2\n"
        "done\n"
        "exec '/home/o/.local/share/ostrel/Ostrel.app/bin/OstrelMac'");
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // \' and reopens it: o'neil becomes o'\''neil.
    const std::string quote = "/home/o'neil/it's/Ostrel.app";
    EXPECT_EQ(UpdateRelaunch::relaunchScript(7, quote).substr(UpdateRelaunch::relaunchScript(7, quote).rfind('\n') + 1),
        R"(exec '/home/o'\''neil/it'\''s/Ostrel.app/bin/OstrelMac')");
    // The shell reads the quoted path back unchanged.
    const auto said = runProcess({.program = "/bin/bash", .arguments = {"-c", "printf %s " + UpdateRelaunch::quoted(quote)}});
    EXPECT_EQ(said.output, quote);
}

TEST(UpdateRelaunch, StartsTheNewAppOnlyOnceTheOldProcessHasEnded)
{
    const fs::path app = testing::TestHome::path() / "apps" / "Ostrel.app";
    const fs::path marker = testing::TestHome::path() / "started.txt";
    testing::writeStubApp(app, {.version = "0.2.33", .marker = marker});
    auto standIn = ChildProcess::launch({.program = "/bin/sleep", .arguments = {"30"}});

    const fs::path folder = UpdateRelaunch::relaunch(app, UpdateRelaunch::runtimeFolder(), standIn->pid());

    EXPECT_EQ(folder, fs::path(std::getenv("XDG_RUNTIME_DIR")) / "ostrel");
    EXPECT_EQ(modeOf(folder), fs::perms::owner_all);
    ASSERT_EQ(scripts(folder).size(), 1u);
    EXPECT_EQ(modeOf(scripts(folder).front()), fs::perms(0755));
    EXPECT_TRUE(scripts(folder).front().filename().string().starts_with("ostrel-relaunch-"));
    // 600 ms spans about three of the script's 0.2 s sleeps, enough for a script that ignored the
    // process to show itself.
    EXPECT_TRUE(testing::stillFalseAfter([&] { return fs::exists(marker); }, 600ms));

    standIn->kill();
    // The kill alone is not enough: the script sees the process as gone only after this wait has
    // collected it.
    standIn->wait();
    // The stub makes its marker before it writes the word in, so wait for the word itself.
    EXPECT_TRUE(testing::until([&] { return fs::exists(marker) && testing::readText(marker) == "started\n"; }, 10s));
    EXPECT_EQ(modeOf(folder / UpdateRelaunch::logName), fs::perms(0600));
}

TEST(UpdateRelaunch, EachRelaunchHasItsOwnScriptAndTheLogKeepsTheLatest)
{
    const fs::path folder = UpdateRelaunch::runtimeFolder();
    for (const std::string word : {"first", "second"}) {
        const fs::path app = testing::TestHome::path() / word / "Ostrel.app";
        testing::writeStubApp(app, {.version = "0.2.33", .marker = app / "ran"});
        // A program that says its word, then leaves the marker.
        testing::writeText(app / "bin" / "OstrelMac", "#!/bin/bash\necho " + word + "\ntouch '" + (app / "ran").string() + "'\n");
        fs::permissions(app / "bin" / "OstrelMac", fs::perms(0755));
        UpdateRelaunch::relaunch(app, folder, endedProcess());
        // The marker is touched after the echo, so once it exists the word has been written and
        // the next round cannot mix with this one.
        ASSERT_TRUE(testing::until([&] { return fs::exists(app / "ran"); }, 10s));
    }
    EXPECT_EQ(scripts(folder).size(), 2u);
    // Only the second word is left, so each relaunch starts the log afresh instead of appending.
    EXPECT_EQ(testing::readText(folder / UpdateRelaunch::logName), "second\n");
}

TEST(UpdateRelaunch, NeverWritesThroughALinkPlantedForItsFolderOrLog)
{
    const fs::path app = testing::TestHome::path() / "apps" / "Ostrel.app";
    testing::writeStubApp(app, {.version = "0.2.33"});
    const fs::path target = testing::TestHome::path() / "victim.txt";
    testing::writeText(target, "keep me");

    const fs::path folder = UpdateRelaunch::runtimeFolder();
    fs::create_directories(folder);
    fs::create_symlink(target, folder / UpdateRelaunch::logName);
    EXPECT_THAT([&] { UpdateRelaunch::relaunch(app, folder, endedProcess()); },
        ThrowsError<UpdateError>("The updated app could not be opened."));
    EXPECT_EQ(testing::readText(target), "keep me");

    const fs::path linked = testing::TestHome::path() / "elsewhere";
    fs::create_directories(linked);
    // Removes the planted link without following it, so the target file survives.
    fs::remove_all(folder);
    fs::create_directory_symlink(linked, folder);
    EXPECT_THROW(UpdateRelaunch::relaunch(app, folder, endedProcess()), fs::filesystem_error);
    // Still empty, so the refusal came before a script or log was written through the link.
    EXPECT_TRUE(fs::is_empty(linked));

    // A folder others may enter is made owner-only before anything is written into it.
    fs::remove(folder);
    fs::create_directories(folder);
    // Set explicitly, because the umask may have narrowed the mode the folder was created with.
    fs::permissions(folder, fs::perms(0777));
    UpdateRelaunch::relaunch(app, folder, endedProcess());
    EXPECT_EQ(modeOf(folder), fs::perms::owner_all);
}

} // namespace
} // namespace ostrel
