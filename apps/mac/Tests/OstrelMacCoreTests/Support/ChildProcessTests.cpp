#include "Support/ChildProcess.hpp"

#include "ProcessChildren.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace ostrel {
namespace {

TEST(ChildProcess, PassesArgumentsVerbatimWithoutAShell)
{
    const auto result = runProcess({.program = "/bin/echo", .arguments = {"a b", "$HOME", "; rm -rf /"}});
    EXPECT_EQ(result.exit, (ProcessExit {0, false}));
    EXPECT_EQ(result.output, "a b $HOME ; rm -rf /\n");
}

TEST(ChildProcess, FeedsInputAndReportsExitCodeAndErrorOutput)
{
    auto child = ChildProcess::launch({.program = "/bin/sh",
        .arguments = {"-c", "cat; echo oops >&2; exit 3"},
        .pipeInput = true});
    EXPECT_TRUE(child->writeInput("hello"));
    child->closeInput();
    EXPECT_EQ(child->wait(), (ProcessExit {3, false}));
    EXPECT_EQ(child->standardOutput(), "hello");
    EXPECT_EQ(child->standardError(), "oops\n");
}

TEST(ChildProcess, WritingToAChildThatQuitFailsInsteadOfKillingUs)
{
    auto child = ChildProcess::launch({.program = "/bin/true", .pipeInput = true});
    child->wait();
    const std::string chunk(1 << 20, 'x');
    EXPECT_FALSE(child->writeInput(chunk));
}

TEST(ChildProcess, TimeoutKillsAndMissingProgramThrows)
{
    const auto result = runProcess({.program = "/bin/sleep", .arguments = {"30"}}, std::chrono::milliseconds(50));
    EXPECT_EQ(result.exit, (ProcessExit {128 + 9, true}));
    EXPECT_THROW((void)runProcess({.program = "/nonexistent/program"}), std::system_error);
}

// A program named without a folder is found on the child's search path as a shell finds it:
// folders in order, a file that may not be run passed over, the studio's own PATH when the child's
// environment names none, and the launcher that outlives the studio alike.
TEST(ChildProcess, AProgramNamedWithoutAFolderIsFoundOnTheSearchPath)
{
    namespace fs = std::filesystem;
    const fs::path home = testing::TestHome::path();
    const auto tool = [&](const char* folder, const char* says, fs::perms perms) {
        fs::create_directories(home / folder);
        testing::writeText(home / folder / "ostrel-tool", std::string("#!/bin/sh\necho ") + says + " \"$@\" > \"$OUT\"\n");
        fs::permissions(home / folder / "ostrel-tool", perms);
    };
    tool("plain", "plain", fs::perms::owner_read | fs::perms::owner_write);
    tool("first", "first", fs::perms::owner_all);
    tool("second", "second", fs::perms::owner_all);
    const std::string out = (home / "said.txt").string();
    const std::string path = (home / "plain").string() + "::" + (home / "first").string() + ":" + (home / "second").string();

    auto result = runProcess({.program = "ostrel-tool", .arguments = {"a b"}, .environment = {{"PATH", path}, {"OUT", out}}});
    EXPECT_EQ(result.exit, (ProcessExit {0, false})) << result.error;
    EXPECT_EQ(testing::readText(out), "first a b\n");

    const std::string studioPath = std::getenv("PATH");
    ::setenv("PATH", ((home / "second").string() + ":" + studioPath).c_str(), 1);
    result = runProcess({.program = "ostrel-tool", .environment = {{"OUT", out}}});
    ::setenv("PATH", studioPath.c_str(), 1);
    EXPECT_EQ(result.exit, (ProcessExit {0, false})) << result.error;
    EXPECT_EQ(testing::readText(out), "second\n") << "the studio's own PATH";

    fs::remove(out);
    (void)launchDetached({.program = "ostrel-tool", .arguments = {"detached"}, .environment = {{"PATH", path}, {"OUT", out}}});
    EXPECT_TRUE(testing::until([&] { return testing::readText(out) == "first detached\n"; }, std::chrono::seconds(10)));

    struct Refusal {
        const char* program;
        std::string path;
        const char* what;
    };
    for (const Refusal& refusal : {Refusal {"ostrel-tool", (home / "plain").string(), "cannot start ostrel-tool: Permission denied"},
             Refusal {"ostrel-missing", path, "cannot start ostrel-missing: No such file or directory"},
             Refusal {"ostrel-tool", "", "cannot start ostrel-tool: No such file or directory"}}) {
        SCOPED_TRACE(refusal.path);
        try {
            (void)runProcess({.program = refusal.program, .environment = {{"PATH", refusal.path}}});
            ADD_FAILURE() << "started";
        } catch (const std::system_error& error) {
            EXPECT_STREQ(error.what(), refusal.what);
        }
    }
}

TEST(ChildProcess, EnvironmentAddsAndRemovesVariables)
{
    ::setenv("OSTREL_TEST_DROPPED", "1", 1);
    const auto result = runProcess({.program = "/bin/sh",
        .arguments = {"-c", "echo ${OSTREL_TEST_ADDED}-${OSTREL_TEST_DROPPED:-gone}"},
        .environment = {{"OSTREL_TEST_ADDED", "yes"}},
        .removedEnvironment = {"OSTREL_TEST_DROPPED"}});
    EXPECT_EQ(result.output, "yes-gone\n");
}

TEST(ChildProcess, DetachedProgramRunsInItsOwnSessionAndNeverWritesThroughALink)
{
    namespace fs = std::filesystem;
    const fs::path log = testing::TestHome::path() / "detached.log";
    const pid_t pid = launchDetached({.program = "/bin/sh",
        .arguments = {"-c", "echo $(ps -o sid= -p $$); echo err >&2; echo done > \"$0\"", log.string().append(".end")},
        .outputFile = log});
    ASSERT_TRUE(testing::until([&] { return fs::exists(log.string().append(".end")); }, std::chrono::seconds(10)));
    EXPECT_EQ(testing::readText(log), std::to_string(pid) + "\nerr\n");
    EXPECT_EQ(fs::status(log).permissions(), fs::perms(0600));

    const fs::path target = testing::TestHome::path() / "target.txt";
    testing::writeText(target, "keep");
    fs::create_symlink(target, testing::TestHome::path() / "planted.log");
    EXPECT_THROW((void)launchDetached({.program = "/bin/echo", .arguments = {"over"},
                     .outputFile = testing::TestHome::path() / "planted.log"}),
        std::system_error);
    EXPECT_EQ(testing::readText(target), "keep");
}

TEST(ChildProcess, AWholeEnvironmentIsAllTheChildSees)
{
    ::setenv("OSTREL_TEST_INHERITED", "1", 1);
    const auto result = runProcess({.program = "/usr/bin/env",
        .environment = {{"OSTREL_TEST_GIVEN", "yes"}, {"OSTREL_TEST_EMPTY", ""}},
        .replaceEnvironment = true});
    EXPECT_EQ(result.exit, (ProcessExit {0, false}));
    EXPECT_EQ(result.output, "OSTREL_TEST_EMPTY=\nOSTREL_TEST_GIVEN=yes\n");
}

TEST(ChildProcess, DiscardedStandardOutputLeavesTheErrorOutputDrained)
{
    // More than a pipe holds on standard output, which must not stall the child.
    const auto result = runProcess({.program = "/bin/sh",
        .arguments = {"-c", "head -c 1000000 /dev/zero; echo report >&2"},
        .discardStandardOutput = true});
    EXPECT_EQ(result.exit, (ProcessExit {0, false}));
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error, "report\n");
}

// A process id that has ended: gone, or a zombie nobody has collected yet.
bool ended(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return true;
    const std::string stat = testing::readText("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

// The process id a stand-in wrote to `file`, once it has; 0 when it never does.
pid_t saidPid(const std::filesystem::path& file)
{
    pid_t pid = 0;
    (void)testing::until([&] {
        const std::string said = testing::readText(file);
        if (said.empty() || said.back() != '\n')
            return false;
        pid = static_cast<pid_t>(std::stol(said));
        return true;
    }, std::chrono::seconds(20));
    return pid;
}

// Each way the studio ends a child whose own child ignores SIGTERM and holds its pipes: at once, and
// with nothing of the child's group left. The old launcher's wait read the pipes to their end,
// which the grandchild held off for good.
TEST(ChildProcess, EndingAChildEndsItsWholeGroupAtOnceHoweverItIsEnded)
{
    using Ending = std::function<void(std::unique_ptr<ChildProcess>&)>;
    const std::pair<const char*, Ending> endings[] = {
        {"end()", [](auto& child) { EXPECT_EQ(child->end(), (ProcessExit {128 + SIGTERM, true})); }},
        {"kill()", [](auto& child) { child->kill(); EXPECT_EQ(child->wait(), (ProcessExit {128 + SIGKILL, true})); }},
        {"terminate(), then the destructor", [](auto& child) { child->terminate(); child.reset(); }},
        {"the destructor", [](auto& child) { child.reset(); }},
        {"endAll()", [](auto& child) { ChildProcess::endAll(); (void)child->wait(); }},
    };
    const auto program = testing::TestHome::path() / "stubborn";
    testing::writeStubbornProgram(program);
    for (const auto& [label, ending] : endings) {
        SCOPED_TRACE(label);
        std::filesystem::remove(program.string() + ".pid");
        auto child = ChildProcess::launch({.program = program});
        const pid_t pid = saidPid(program.string() + ".pid");
        ASSERT_EQ(pid, child->pid()) << child->standardError();
        EXPECT_EQ(::getpgid(pid), pid) << "the child leads a group of its own";
        ASSERT_EQ(testing::groupMembers(pid).size(), 2u) << "the stand-in and its child";

        const auto asked = std::chrono::steady_clock::now();
        ending(child);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
        EXPECT_TRUE(testing::until([&] { return testing::groupMembers(pid).empty(); }, std::chrono::seconds(5)))
            << "the child's own child lives on";
        for (const pid_t left : testing::groupMembers(pid))
            ::kill(left, SIGKILL);
    }
}

// What a child leaves holding its pipes beyond the studio's reach never holds up the wait, while
// every byte the child itself wrote is read: a child that ended on its own (what it left running
// in its group is left alone, as a clipboard owner must be), one ended whose own child left the
// group, and one that hands over what it starts (a browser), which outlives the child's kill.
TEST(ChildProcess, WaitingNeverWaitsForWhatTheChildLeftBehindAndLeavesItAlone)
{
    const auto left = testing::TestHome::path() / "left.pid";
    struct Case {
        const char* label;
        std::string script;
        bool handsOver;
        std::function<ProcessExit(ChildProcess&)> ending;
        ProcessExit exit;
    };
    const std::string named = "\"" + left.string() + "\"";
    const std::string keeper = "sleep 300 & echo $! > " + named + "; ";
    const std::string escaper = "setsid sh -c 'echo $$ > " + named + "; exec sleep 300' & ";
    const std::string waitForLeft = "while [ ! -s " + named + " ]; do sleep 0.01; done; ";
    // More than a pipe holds, written last.
    const std::string lots = "head -c 200000 /dev/zero | tr '\\0' x; ";
    const Case cases[] = {
        {"ended on its own", keeper + lots + "exit 4", false, [](ChildProcess& child) { return child.wait(); }, {4, false}},
        {"its own child left the group", escaper + waitForLeft + lots + "exec sleep 300", false,
            [](ChildProcess& child) { return child.end(); }, {128 + SIGTERM, true}},
        {"hands over what it starts", keeper + lots + "exec sleep 300", true,
            [](ChildProcess& child) {
                child.kill();
                return child.wait();
            },
            {128 + SIGKILL, true}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        std::filesystem::remove(left);
        auto child = ChildProcess::launch(
            {.program = "/bin/sh", .arguments = {"-c", test.script}, .handsOverWhatItStarts = test.handsOver});
        const pid_t behind = saidPid(left);
        ASSERT_NE(behind, 0);
        // Signalled once it has written all; the one that ends itself is waited for as it writes.
        if (test.exit.signaled) {
            ASSERT_TRUE(testing::until([&] { return child->standardOutput().size() == 200000; }, std::chrono::seconds(20)));
        }

        const auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(test.ending(*child), test.exit);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
        EXPECT_EQ(child->standardOutput(), std::string(200000, 'x'));
        const pid_t pid = child->pid();
        child.reset();
        EXPECT_TRUE(testing::stillFalseAfter([&] { return ended(behind); }, std::chrono::milliseconds(100)))
            << "the studio ended what the child left";
        if (test.handsOver) {
            EXPECT_EQ(::getsid(behind), pid) << "what it starts is in a session of the child's own";
        }
        ::kill(behind, SIGKILL);
    }
}

// Run as a process of its own by the test below: a stand-in studio that starts a long child from a
// worker thread that then ends, says the child's id, and waits to be killed.
TEST(ChildProcessHolder, DISABLED_StartsAChildAndWaits)
{
    if (!std::getenv("OSTREL_CHILD_HOLDER"))
        GTEST_SKIP() << "only as the holder process";
    std::unique_ptr<ChildProcess> child;
    std::thread([&child] { child = ChildProcess::launch({.program = "/bin/sleep", .arguments = {"300"}}); }).join();
    std::cout << "child " << child->pid() << std::endl;
    ::pause();
}

TEST(ChildProcess, AChildEndsWithTheStudioEvenWhenTheStudioIsKilled)
{
    const auto holder = ChildProcess::launch({.program = "/proc/self/exe",
        .arguments = {"--gtest_filter=ChildProcessHolder.DISABLED_StartsAChildAndWaits", "--gtest_also_run_disabled_tests"},
        .environment = {{"OSTREL_CHILD_HOLDER", "1"}}});
    pid_t child = 0;
    ASSERT_TRUE(testing::until([&] {
        const std::string said = holder->standardOutput();
        const auto at = said.find("child ");
        if (at == std::string::npos || said.find('\n', at) == std::string::npos)
            return false;
        child = static_cast<pid_t>(std::stol(said.substr(at + 6)));
        return true;
    }, std::chrono::seconds(20))) << holder->standardError();
    EXPECT_TRUE(testing::stillFalseAfter([&] { return ended(child); }, std::chrono::milliseconds(300)))
        << "the child outlives the thread that started it";

    holder->kill();
    (void)holder->wait();
    EXPECT_TRUE(testing::until([&] { return ended(child); }, std::chrono::seconds(5))) << "an orphan lives on";
    if (!ended(child))
        ::kill(child, SIGKILL);
}

} // namespace
} // namespace ostrel
