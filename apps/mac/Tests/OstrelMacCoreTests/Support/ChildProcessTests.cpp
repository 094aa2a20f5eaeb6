#include "Support/ChildProcess.hpp"

#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <system_error>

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

} // namespace
} // namespace ostrel
