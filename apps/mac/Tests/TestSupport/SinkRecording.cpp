#include "SinkRecording.hpp"

#include "Support/ChildProcess.hpp"

#include <pulse/simple.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include <unistd.h>

namespace ostrel::testing {

void SinkRecordingCloser::operator()(pa_simple* record) const
{
    pa_simple_free(record);
}

// pactl with `arguments`; its output, or none when it failed.
static std::optional<std::string> pactl(std::vector<std::string> arguments)
{
    const ProcessResult result = runProcess({.program = "/usr/bin/pactl", .arguments = std::move(arguments)},
        std::chrono::seconds(30));
    if (result.exit != ProcessExit {0, false})
        return std::nullopt;
    return result.output;
}

PrivateSink::PrivateSink()
{
    const std::string name = "ostrel_test_" + std::to_string(::getpid());
    const auto module = pactl({"load-module", "module-null-sink", "sink_name=" + name});
    if (!module)
        return;
    m_module = *module;
    m_module.erase(std::remove_if(m_module.begin(), m_module.end(), [](char c) { return !std::isdigit(static_cast<unsigned char>(c)); }),
        m_module.end());
    // A new sink may become the server's pick of default; the other tests' streams stay on theirs.
    (void)pactl({"set-default-sink", "ostrel_null"});
    ::setenv("PULSE_SINK", name.c_str(), 1);
}

PrivateSink::~PrivateSink()
{
    if (m_module.empty())
        return;
    ::unsetenv("PULSE_SINK");
    (void)pactl({"unload-module", m_module});
}

SinkRecording recordTheNullSink()
{
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 48000, 1};
    const char* own = std::getenv("PULSE_SINK");
    const std::string monitor = std::string(own && *own ? own : "ostrel_null") + ".monitor";
    int error = 0;
    return SinkRecording(pa_simple_new(nullptr, "Ostrel tests", PA_STREAM_RECORD, monitor.c_str(), "Null sink monitor",
        &spec, nullptr, nullptr, &error));
}

double loudestTenth(pa_simple* record, double seconds)
{
    double loudest = 0;
    std::vector<float> block(4800);
    int error = 0;
    for (int tenth = 0; tenth < static_cast<int>(seconds * 10); ++tenth) {
        if (pa_simple_read(record, block.data(), block.size() * sizeof(float), &error) < 0)
            break;
        double sum = 0;
        for (const float sample : block)
            sum += double(sample) * sample;
        loudest = std::max(loudest, std::sqrt(sum / double(block.size())));
    }
    return loudest;
}

} // namespace ostrel::testing
