#include "SinkRecording.hpp"

#include "Support/ChildProcess.hpp"

#include <pulse/simple.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace ostrel::testing {

// The sink scripts/test-services loads for every test.
constexpr const char* sharedSink = "ostrel_null";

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

// The tab-separated fields of a line of pactl's short listings ("<index>\t<name>\t...").
static std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream row(line);
    for (std::string field; std::getline(row, field, '\t');)
        fields.push_back(field);
    return fields;
}

// The lines of a pactl short listing ("sinks", "sink-inputs", "modules"), split into fields.
static std::vector<std::vector<std::string>> listed(const std::string& what)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(pactl({"list", "short", what}).value_or(""));
    for (std::string line; std::getline(lines, line);)
        rows.push_back(fieldsOf(line));
    return rows;
}

// The name of the PrivateSink of `process`.
static std::string privateSinkName(int process)
{
    return "ostrel_test_" + std::to_string(process);
}

PrivateSink::PrivateSink(SinkUse use) : m_name(privateSinkName(::getpid())), m_use(use)
{
    const auto module = pactl({"load-module", "module-null-sink", "sink_name=" + m_name});
    if (!module)
        return;
    m_module = *module;
    m_module.erase(std::remove_if(m_module.begin(), m_module.end(), [](char c) { return !std::isdigit(static_cast<unsigned char>(c)); }),
        m_module.end());
    // A new sink may become the server's pick of default; beside it, the other streams stay on theirs.
    const bool ours = use == SinkUse::asTheDefault;
    (void)pactl({"set-default-sink", ours ? m_name : sharedSink});
    if (ours) {
        (void)pactl({"set-default-source", monitor()});
        // The server moves the streams of the old default to the new one, those that asked for the
        // shared sink by name among them; what plays there now is another test's, and goes back
        // (a stream moved by name stays where it was put).
        std::string index;
        for (const auto& sink : listed("sinks"))
            if (sink.size() >= 2 && sink[1] == m_name)
                index = sink[0];
        for (const auto& input : listed("sink-inputs"))
            if (input.size() >= 2 && !index.empty() && input[1] == index)
                (void)pactl({"move-sink-input", input[0], sharedSink});
    }
    ::setenv("PULSE_SINK", m_name.c_str(), 1);
    m_reader = keepAwake(m_name);
}

PrivateSink::~PrivateSink()
{
    if (m_module.empty())
        return;
    m_reader.reset();
    ::unsetenv("PULSE_SINK");
    if (m_use == SinkUse::asTheDefault) {
        (void)pactl({"set-default-sink", sharedSink});
        (void)pactl({"set-default-source", std::string(sharedSink) + ".monitor"});
    }
    (void)pactl({"unload-module", m_module});
}

void removeSinkLeftBy(int process)
{
    (void)pactl({"set-default-sink", sharedSink});
    (void)pactl({"set-default-source", std::string(sharedSink) + ".monitor"});
    const std::string argument = "sink_name=" + privateSinkName(process);
    // A module's line is "<index>\t<module>\t<arguments>".
    for (const auto& module : listed("modules"))
        if (module.size() >= 3 && module[2] == argument)
            (void)pactl({"unload-module", module[0]});
}

std::string ownSink()
{
    const char* own = std::getenv("PULSE_SINK");
    return own && *own ? own : sharedSink;
}

std::unique_ptr<ChildProcess> keepAwake(const std::string& sink)
{
    return ChildProcess::launch({.program = "/usr/bin/parec",
        .arguments = {"--latency-msec=10", "--raw", "-d", sink + ".monitor"}, .discardOutput = true});
}

SinkRecording recordTheNullSink()
{
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 48000, 1};
    const std::string monitor = ownSink() + ".monitor";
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
