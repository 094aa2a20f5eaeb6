// The at-rest sampler reads /proc while the process it watches goes on: a thread may end between
// the listing of its folder and the read of its files, or between a file's open and its read.
#include "ProcessRest.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace ostrel {
namespace {

TEST(ProcessRest, SamplesAProcessWhoseThreadsEndWhileItReadsThem)
{
    std::atomic<bool> stop {false};
    std::jthread churn([&] {
        while (!stop)
            std::thread([] {}).join();
    });
    const testing::ProcessSample first = testing::sampleProcess(::getpid());
    testing::ProcessSample last;
    for (int sample = 0; sample < 2000; ++sample)
        ASSERT_NO_THROW(last = testing::sampleProcess(::getpid()));
    stop = true;
    EXPECT_TRUE(last.threads.contains(::getpid()));
    EXPECT_GT(testing::restBetween(::getpid(), first, last).cores, 0);
}

TEST(ProcessRest, AFileWhoseReadFailsAfterItOpenedReadsAsNothing)
{
    // A folder opens as a file and fails at the first read, as a /proc file of an ended thread does.
    EXPECT_EQ(testing::readText(std::filesystem::temp_directory_path()), "");
}

} // namespace
} // namespace ostrel
