#include "Platform/CaptureDevices/PulseMicrophones.hpp"

#include "Support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

std::string pactl(std::vector<std::string> arguments)
{
    const auto result = runProcess({.program = "/usr/bin/pactl", .arguments = std::move(arguments)}, std::chrono::seconds(10));
    EXPECT_EQ(result.exit.status, 0) << result.error;
    auto output = result.output;
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

bool lists(const PulseSourceList& list, const std::string& name)
{
    return std::any_of(list.microphones.begin(), list.microphones.end(),
        [&](const CaptureDevice& device) { return device.uniqueID == name; });
}

// The studio records "the default microphone" when none is chosen; on a machine whose default
// source is a sink's monitor that monitor must be listed, or the source it records reads as not
// connected. Other monitors stay out.
TEST(PulseMicrophonesIntegration, ListsADefaultSourceThatIsAMonitorAndNoOtherMonitor)
{
    const std::string before = pactl({"get-default-source"});
    const auto microphone = pactl({"load-module", "module-null-source", "source_name=ostrel_list_mic"});
    const auto first = pactl({"load-module", "module-null-sink", "sink_name=ostrel_list_a"});
    const auto second = pactl({"load-module", "module-null-sink", "sink_name=ostrel_list_b"});

    pactl({"set-default-source", "ostrel_list_a.monitor"});
    const PulseSourceList withMonitor = PulseMicrophones::list();
    EXPECT_EQ(withMonitor.defaultSource, "ostrel_list_a.monitor");
    EXPECT_TRUE(lists(withMonitor, "ostrel_list_mic"));
    EXPECT_TRUE(lists(withMonitor, "ostrel_list_a.monitor"));
    EXPECT_FALSE(lists(withMonitor, "ostrel_list_b.monitor"));

    pactl({"set-default-source", "ostrel_list_mic"});
    const PulseSourceList withMicrophone = PulseMicrophones::list();
    EXPECT_TRUE(lists(withMicrophone, "ostrel_list_mic"));
    EXPECT_FALSE(lists(withMicrophone, "ostrel_list_a.monitor"));

    if (!before.empty())
        pactl({"set-default-source", before});
    pactl({"unload-module", second});
    pactl({"unload-module", first});
    pactl({"unload-module", microphone});
}

} // namespace
} // namespace ostrel
