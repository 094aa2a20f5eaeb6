/*
 * Writes a sine tone to a WAV file with ffmpeg and plays sound files with paplay. Neither function
 * asserts anything, so the outcome is the caller's to check.
 */
#include "TestTone.hpp"

#include <chrono>
#include <vector>

namespace ostrel::testing {

ProcessResult writeTone(const std::filesystem::path& path, int sampleRate, int channels, int seconds, int hertz)
{
    std::string expression;
    // In aevalsrc a bar separates channels. Two channels at 440 Hz give
    // "0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t)", and the rate and length follow after colons.
    for (int channel = 0; channel < channels; ++channel)
        expression += std::string(channel == 0 ? "" : "|") + "0.5*sin(2*PI*" + std::to_string(hertz) + "*t)";
    expression += ":s=" + std::to_string(sampleRate) + ":d=" + std::to_string(seconds);
    return runProcess({.program = "/usr/bin/ffmpeg",
                          .arguments = {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "aevalsrc=" + expression,
                              "-c:a", "pcm_s16le", path.string()}},
        std::chrono::seconds(30));
}

std::unique_ptr<ChildProcess> playSound(const std::filesystem::path& file, const std::string& sink)
{
    std::vector<std::string> arguments;
    // Without --device, paplay leaves the choice of sink to the server.
    if (!sink.empty())
        arguments.push_back("--device=" + sink);
    arguments.push_back(file.string());
    return ChildProcess::launch({.program = "/usr/bin/paplay", .arguments = arguments});
}

} // namespace ostrel::testing
