/*
 * Checks the commands DesktopWorkspace launches by letting it find only scripts that record their
 * arguments. A test installs those scripts with chosen exit codes, calls the workspace, then
 * compares both the returned error and the logs. The exit code given to dbus-send decides whether
 * revealing a file ends there or goes on to xdg-open.
 */
#include "Platform/Workspace/DesktopWorkspace.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ostrel {
namespace {

// Stand-ins for the desktop programs on a private search path: each writes its arguments, one a
// line, to <name>.log and exits with the status the test gives it.
struct Programs {
    std::filesystem::path folder = testing::TestHome::path() / "bin";

    void install(const std::string& name, int status)
    {
        const std::filesystem::path script = folder / name;
        // The log is appended to, so it holds the arguments of every run in order. The script uses
        // only shell built-ins and absolute paths, because the search path it may inherit has just
        // this folder.
        testing::writeText(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" + (folder / name).string()
                + ".log\"\nexit " + std::to_string(status) + "\n");
        ::chmod(script.c_str(), 0755);
    }
    [[nodiscard]] std::string log(const std::string& name) const { return testing::readText(folder / (name + ".log")); }
    [[nodiscard]] DesktopWorkspace workspace() const { return DesktopWorkspace({{"PATH", folder.string()}}); }
};

TEST(DesktopWorkspaceTests, RevealAsksTheFileManagerToSelectTheFile)
{
    Programs programs;
    programs.install("dbus-send", 0);
    programs.install("xdg-open", 0);
    EXPECT_EQ(programs.workspace().reveal("/home/me/.ostrel/preview snapshot.jpg"), std::nullopt);
    // The path travels as a file URI, hence the space turned into %20; the closing "string:" is
    // the empty startup ID that ShowItems takes.
    EXPECT_EQ(programs.log("dbus-send"),
        "--session\n--print-reply\n--dest=org.freedesktop.FileManager1\n--type=method_call\n"
        "/org/freedesktop/FileManager1\norg.freedesktop.FileManager1.ShowItems\n"
        "array:string:file:///home/me/.ostrel/preview%20snapshot.jpg\nstring:\n");
    EXPECT_EQ(programs.log("xdg-open"), "");
}

TEST(DesktopWorkspaceTests, WithoutAFileManagerOnTheBusTheFolderOpens)
{
    Programs programs;
    programs.install("dbus-send", 1);
    programs.install("xdg-open", 0);
    EXPECT_EQ(programs.workspace().reveal("/home/me/takes/take.mp4"), std::nullopt);
    EXPECT_EQ(programs.log("xdg-open"), "/home/me/takes\n");

    // Neither program exists here, so the error that comes back is that of the fallback, not of
    // dbus-send.
    Programs missing;
    missing.folder = testing::TestHome::path() / "empty";
    EXPECT_EQ(missing.workspace().reveal("/home/me/takes/take.mp4"), "xdg-open is not installed");
}

TEST(DesktopWorkspaceTests, OnlyWebAddressesAreOpened)
{
    Programs programs;
    programs.install("xdg-open", 0);
    EXPECT_EQ(programs.workspace().openURL("HTTPS://example.com/watch?v=1"), std::nullopt);
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "--help", "https://", "ostrel://open"})
        EXPECT_EQ(programs.workspace().openURL(refused), "only web addresses are opened") << refused;
    // Since runs append, a single line proves that none of the refused addresses reached xdg-open.
    EXPECT_EQ(programs.log("xdg-open"), "HTTPS://example.com/watch?v=1\n");
}

} // namespace
} // namespace ostrel
