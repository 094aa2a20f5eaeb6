#include "Platform/CaptureDevices/PulseSourceWatch.hpp"

#include "SoundServer.hpp"
#include "Support/ChildProcess.hpp"
#include "Wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <mutex>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string pactl(std::vector<std::string> arguments)
{
    const auto result = runProcess({.program = "/usr/bin/pactl", .arguments = std::move(arguments)}, std::chrono::seconds(10));
    EXPECT_EQ(result.exit.status, 0) << result.error;
    auto output = result.output;
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

// The source names a watch reported, from its thread.
class Reports {
public:
    CaptureDevices::Removed receiver()
    {
        return [this](const std::string& name) {
            const std::lock_guard lock(m_mutex);
            m_names.push_back(name);
        };
    }
    [[nodiscard]] std::vector<std::string> names() const
    {
        const std::lock_guard lock(m_mutex);
        return m_names;
    }
    [[nodiscard]] bool has(const std::string& name) const
    {
        const auto all = names();
        return std::find(all.begin(), all.end(), name) != all.end();
    }
    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_names.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_names;
};

// The processor time this process has used so far.
std::chrono::microseconds processorTime()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// A monitor is followed as a microphone is: the system sound and a default microphone that is a
// monitor go away with their output.
TEST(PulseSourceWatchIntegration, ReportsEachSourceTheServerRemovesMonitorsToo)
{
    const auto microphone = pactl({"load-module", "module-null-source", "source_name=ostrel_watch_mic"});
    const auto output = pactl({"load-module", "module-null-sink", "sink_name=ostrel_watch_sink"});
    Reports removed;
    auto watch = PulseSourceWatch::start(removed.receiver());
    ASSERT_TRUE(watch);
    pactl({"unload-module", output});
    pactl({"unload-module", microphone});
    ASSERT_TRUE(testing::until([&] { return removed.names().size() == 2; }, 5s));
    EXPECT_THAT(removed.names(), ElementsAre("ostrel_watch_sink.monitor", "ostrel_watch_mic"));
}

// A source that comes after the watch started is reported, monitors too; one listed before the
// start only by a watch that asks for what is listed.
TEST(PulseSourceWatchIntegration, ReportsEachSourceTheServerAddsAndWhatItListedOnlyWhenAsked)
{
    const auto before = pactl({"load-module", "module-null-source", "source_name=ostrel_watch_before"});
    Reports arrived;
    Reports listedToo;
    auto watch = PulseSourceWatch::start({}, arrived.receiver());
    auto listing = PulseSourceWatch::start({}, listedToo.receiver(), ListedAtStart::reported);
    ASSERT_TRUE(watch && listing);
    const auto output = pactl({"load-module", "module-null-sink", "sink_name=ostrel_watch_later_sink"});
    const auto microphone = pactl({"load-module", "module-null-source", "source_name=ostrel_watch_later"});
    const bool heard = testing::until([&] { return arrived.names().size() >= 2 && listedToo.has("ostrel_watch_later"); }, 5s);
    pactl({"unload-module", microphone});
    pactl({"unload-module", output});
    pactl({"unload-module", before});
    ASSERT_TRUE(heard);
    EXPECT_THAT(arrived.names(), ElementsAre("ostrel_watch_later_sink.monitor", "ostrel_watch_later"));
    EXPECT_THAT(listedToo.names(), Contains("ostrel_watch_before"));
    EXPECT_THAT(listedToo.names(), Contains("ostrel_null.monitor"));
}

// The server killed and started again: a running watch hears every source go and come back, a
// watch started while it is away keeps trying without spinning and hears what it brings back, and
// both follow the server's events again once it is back.
TEST(PulseSourceWatchIntegration, KeepsTryingWhileTheServerIsAwayAndReportsWhatItBringsBack)
{
    const testing::SoundServer::Restore restore;
    Reports removed;
    Reports arrived;
    auto running = PulseSourceWatch::start(removed.receiver(), arrived.receiver());
    ASSERT_TRUE(running);
    ASSERT_TRUE(testing::SoundServer::stop());
    EXPECT_TRUE(testing::until([&] { return removed.has("ostrel_null.monitor"); }, 5s)) << "the server took its sources";

    Reports laterArrived;
    const auto asked = std::chrono::steady_clock::now();
    auto later = PulseSourceWatch::start({}, laterArrived.receiver());
    ASSERT_TRUE(later) << "a watch starts while the server is away";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s) << "a server that is not there does not hold the start up";
    // Four tries in two seconds of waiting, each a refused connection, take far less than this.
    const auto spent = processorTime();
    EXPECT_TRUE(testing::stillFalseAfter([&] { return !laterArrived.names().empty(); }, 2s));
    EXPECT_LT(processorTime() - spent, 250ms) << "the retry sleeps between its tries";
    EXPECT_THAT(arrived.names(), IsEmpty());

    ASSERT_TRUE(testing::SoundServer::start());
    EXPECT_TRUE(testing::until([&] { return laterArrived.has("ostrel_null.monitor") && arrived.has("ostrel_null.monitor"); }, 5s))
        << "what the server lists when it is back came back";

    removed.clear();
    laterArrived.clear();
    const auto microphone = pactl({"load-module", "module-null-source", "source_name=ostrel_watch_after"});
    EXPECT_TRUE(testing::until([&] { return laterArrived.has("ostrel_watch_after"); }, 5s));
    pactl({"unload-module", microphone});
    EXPECT_TRUE(testing::until([&] { return removed.has("ostrel_watch_after"); }, 5s));
}

} // namespace
} // namespace ostrel
