/*
 * Makes movies with ffmpeg and answers questions about them from ffprobe's JSON or the raw bytes.
 * probeMovie's answer is meant to be handed to probedStream, which accepts a failed probe, so a
 * test can chain the two and check for null once.
 */
#include "TestMovie.hpp"

#include "TestHome.hpp"

#include "Support/ChildProcess.hpp"

#include <gtest/gtest.h>

namespace ostrel::testing {

using namespace std::chrono_literals;

void makeMovie(const std::filesystem::path& file, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all {"-v", "error", "-nostdin", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back(file.string());
    std::filesystem::create_directories(file.parent_path());
    const auto made = runProcess({.program = "/usr/bin/ffmpeg", .arguments = all}, 120s);
    // This ends only makeMovie; the test's next statements still run unless it checks for the
    // failure.
    ASSERT_EQ(made.exit.status, 0) << made.error;
}

nlohmann::json probeMovie(const std::filesystem::path& file)
{
    const auto probed = runProcess({.program = "/usr/bin/ffprobe",
                                       .arguments = {"-v", "error", "-print_format", "json", "-show_format", "-show_streams",
                                           file.string()}},
        60s);
    if (probed.exit.status != 0)
        return nullptr;
    // Output that is not JSON gives a discarded value instead of an exception, and probedStream
    // turns that into null as it is no object.
    return nlohmann::json::parse(probed.output, nullptr, /*allow_exceptions=*/false);
}

nlohmann::json probedStream(const nlohmann::json& probe, const std::string& kind)
{
    if (!probe.is_object() || !probe.contains("streams"))
        return nullptr;
    for (const auto& stream : probe["streams"]) {
        if (stream.value("codec_type", "") == kind)
            return stream;
    }
    return nullptr;
}

bool indexComesFirst(const std::filesystem::path& file)
{
    const auto bytes = readText(file);
    const auto moov = bytes.find("moov");
    const auto mdat = bytes.find("mdat");
    // Both must be found: npos is the largest value, so a missing mdat would otherwise pass as
    // coming later.
    return moov != std::string::npos && mdat != std::string::npos && moov < mdat;
}

} // namespace ostrel::testing
