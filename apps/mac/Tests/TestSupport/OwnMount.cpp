/*
 * Runs the current test binary again under unshare, narrowed to one disabled test, and makes that
 * process's exit status an expectation of the calling test.
 */
#include "OwnMount.hpp"

#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace ostrel::testing {

void runOnOwnMount(const std::string& mount, const std::string& child, std::chrono::seconds limit)
{
    const std::filesystem::path disk = TestHome::path() / "small-disk";
    std::filesystem::create_directories(disk);
    const std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    ProcessOptions options;
    options.program = "/usr/bin/unshare";
    // After `sh -c`, the folder becomes "$0" and the rest "$@", so exec starts the binary only if
    // the mount worked.
    options.arguments = {"-rm", "sh", "-c", mount + R"( && exec "$@")", disk.string(),
        std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + suite + "." + child,
        "--gtest_also_run_disabled_tests"};
    options.environment["OSTREL_TEST_SMALL_DISK"] = disk.string();
    const ProcessResult result = runProcess(std::move(options), limit);
    EXPECT_EQ(result.exit, (ProcessExit {0, false})) << result.output << result.error;
}

} // namespace ostrel::testing
