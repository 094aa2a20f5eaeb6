/*
 * Checks that MonoSampleReader turns the sound of a media file into mono floats at the rate asked
 * for, and that a file it cannot use raises a MediaReadError naming the path and the reason. The
 * media are made on the spot by running ffmpeg, so the tests need it at the path given in
 * `makeMedia`.
 */
#include "Platform/Media/MonoSampleReader.hpp"

#include "Support/ChildProcess.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::TestHome;
using testing::ThrowsError;

// Makes a file with ffmpeg's test sources: `sources` are the -f lavfi inputs, `codec` the options.
fs::path makeMedia(const std::string& name, const std::vector<std::string>& sources, const std::vector<std::string>& codec)
{
    const fs::path path = TestHome::path() / name;
    std::vector<std::string> arguments {"-loglevel", "error", "-y"};
    for (const std::string& source : sources) {
        arguments.insert(arguments.end(), {"-f", "lavfi", "-i", source});
    }
    // The codec options must follow all the inputs, because ffmpeg applies options to the next
    // file named, here the output.
    arguments.insert(arguments.end(), codec.begin(), codec.end());
    arguments.push_back(path.string());
    const ProcessResult made = runProcess({.program = "/usr/bin/ffmpeg", .arguments = arguments}, std::chrono::seconds(60));
    // An EXPECT, since an ASSERT cannot be used in a function that returns a value; the path is
    // returned even if ffmpeg failed.
    EXPECT_EQ(made.exit, (ProcessExit {0, false})) << made.error;
    return path;
}

// Gives 0 for no samples, so an empty result fails the lower bound below.
double peak(const std::vector<float>& samples)
{
    float largest = 0;
    for (float sample : samples)
        largest = std::max(largest, std::abs(sample));
    return largest;
}

TEST(MonoSampleReader, MixesAnyTakeSoundDownToMonoAtTheAskedRate)
{
    const struct {
        const char* label;
        fs::path media;
    } cases[] = {
        {"stereo AAC in a movie with a picture",
            makeMedia("take.mp4", {"sine=frequency=440:sample_rate=48000:duration=1.5", "color=size=64x64:duration=1.5"},
                {"-ac", "2", "-c:a", "aac", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-shortest"})},
        {"mono 8 kHz WAV", makeMedia("voice.wav", {"sine=frequency=440:sample_rate=8000:duration=1.5"}, {"-c:a", "pcm_s16le"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<float> samples = MonoSampleReader::read(c.media, 16000);
        // 1.5 s at 16 kHz is 24000 samples, and 800 either way are allowed. The cases cover
        // lowering the rate from 48 kHz and raising it from 8 kHz.
        EXPECT_NEAR(static_cast<double>(samples.size()), 1.5 * 16000, 0.05 * 16000);
        EXPECT_GT(peak(samples), 0.05);
        EXPECT_LE(peak(samples), 1.0);
    }
}

TEST(MonoSampleReader, FilesWithoutSoundFailInWords)
{
    const fs::path silentMovie = makeMedia("picture.mp4", {"color=size=64x64:duration=0.5"}, {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    EXPECT_THAT([&] { (void)MonoSampleReader::read(silentMovie, 16000); },
        ThrowsError<MediaReadError>(silentMovie.string() + " has no sound"));
    const fs::path absent = TestHome::path() / "absent.mov";
    EXPECT_THAT([&] { (void)MonoSampleReader::read(absent, 16000); },
        ThrowsError<MediaReadError>(absent.string() + " cannot be opened: No such file or directory"));
    const fs::path text = TestHome::path() / "notes.mp4";
    // The name promises a movie but the content is plain text, so the failure comes from reading
    // the data, not from a missing file.
    testing::writeText(text, "not a movie at all");
    EXPECT_THAT([&] { (void)MonoSampleReader::read(text, 16000); },
        ThrowsError<MediaReadError>(text.string() + " cannot be opened: Invalid data found when processing input"));
}

} // namespace
} // namespace ostrel
