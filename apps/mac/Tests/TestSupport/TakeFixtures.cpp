#include "TakeFixtures.hpp"

#include "Support/ChildProcess.hpp"
#include "Support/Text.hpp"

#include <charconv>
#include <stdexcept>

namespace ostrel::testing {

using namespace std::chrono_literals;

void makeMovie(const std::filesystem::path& file, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all{"-v", "error", "-nostdin", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back(file.string());
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    const auto made = runProcess({.program = "/usr/bin/ffmpeg", .arguments = all}, 120s);
    if (made.exit.status != 0)
        throw std::runtime_error("ffmpeg could not make " + file.string() + ": " + made.error);
}

void makeTake(const std::filesystem::path& file, int seconds, int width, int height)
{
    const auto length = std::to_string(seconds);
    makeMovie(file, {"-f", "lavfi", "-i",
        "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=30:duration=" + length, "-f",
        "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + length, "-c:v", "libx264", "-preset",
        "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

std::string probeText(const std::filesystem::path& file, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all{"-v", "error"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back(file.string());
    const auto probed = runProcess({.program = "/usr/bin/ffprobe", .arguments = all}, 60s);
    if (probed.exit.status != 0)
        throw std::runtime_error("ffprobe could not read " + file.string() + ": " + probed.error);
    return trimmed(probed.output);
}

double streamSeconds(const std::filesystem::path& file, const std::string& selection)
{
    const auto text = probeText(file, {"-select_streams", selection, "-show_entries", "stream=duration", "-of", "csv=p=0"});
    double seconds = 0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    return seconds;
}

} // namespace ostrel::testing
