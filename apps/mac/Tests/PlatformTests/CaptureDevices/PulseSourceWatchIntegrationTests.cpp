#include "Platform/CaptureDevices/PulseSourceWatch.hpp"

#include "Support/ChildProcess.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

std::string pactl(std::vector<std::string> arguments)
{
    const auto result = runProcess({.program = "/usr/bin/pactl", .arguments = std::move(arguments)}, std::chrono::seconds(10));
    EXPECT_EQ(result.exit.status, 0) << result.error;
    auto output = result.output;
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

TEST(PulseSourceWatchIntegration, ReportsAMicrophoneTheServerRemovesButNotAMonitor)
{
    const auto microphone = pactl({"load-module", "module-null-source", "source_name=ostrel_watch_mic"});
    const auto output = pactl({"load-module", "module-null-sink", "sink_name=ostrel_watch_sink"});
    std::mutex mutex;
    std::vector<std::string> removed;
    auto watch = PulseSourceWatch::start([&](const std::string& name) {
        const std::lock_guard lock(mutex);
        removed.push_back(name);
    });
    ASSERT_TRUE(watch);
    pactl({"unload-module", output});
    pactl({"unload-module", microphone});
    ASSERT_TRUE(testing::until([&] {
        const std::lock_guard lock(mutex);
        return !removed.empty();
    }, 5s));
    const std::lock_guard lock(mutex);
    EXPECT_EQ(removed, std::vector<std::string>{"ostrel_watch_mic"});
}

// A microphone that comes after the watch started is reported, a monitor and one listed before the
// start are not.
TEST(PulseSourceWatchIntegration, ReportsAMicrophoneTheServerAddsButNotAMonitor)
{
    const auto before = pactl({"load-module", "module-null-source", "source_name=ostrel_watch_before"});
    std::mutex mutex;
    std::vector<std::string> arrived;
    auto watch = PulseSourceWatch::start({}, [&](const std::string& name) {
        const std::lock_guard lock(mutex);
        arrived.push_back(name);
    });
    ASSERT_TRUE(watch);
    const auto output = pactl({"load-module", "module-null-sink", "sink_name=ostrel_watch_later_sink"});
    const auto microphone = pactl({"load-module", "module-null-source", "source_name=ostrel_watch_later"});
    const bool heard = testing::until([&] {
        const std::lock_guard lock(mutex);
        return !arrived.empty();
    }, 5s);
    pactl({"unload-module", microphone});
    pactl({"unload-module", output});
    pactl({"unload-module", before});
    ASSERT_TRUE(heard);
    const std::lock_guard lock(mutex);
    EXPECT_EQ(arrived, std::vector<std::string>{"ostrel_watch_later"});
}

} // namespace
} // namespace ostrel
