/*
 * Makes small real movies with ffmpeg and checks the length and shown size that are read back from
 * them. The portrait movie is copied from the landscape one, so that one has to be made first.
 */
#include "Takes/MovieDuration.hpp"
#include "Support/ChildProcess.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::TestHome;

// Runs ffmpeg with the given arguments, putting the output file last as ffmpeg expects. "-nostdin"
// keeps it from waiting for input, and "-y" lets it overwrite.
void makeMovie(const std::filesystem::path& file, const std::vector<std::string>& extra)
{
    std::vector<std::string> arguments{"-v", "error", "-nostdin", "-y"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(file.string());
    const auto made = runProcess({.program = "/usr/bin/ffmpeg", .arguments = arguments}, 60s);
    ASSERT_EQ(made.exit.status, 0) << made.error;
}

TEST(MovieDurationIntegration, ReadsLengthAndShownSizeOfRealMovies)
{
    const auto landscape = TestHome::path() / "wide.mp4";
    makeMovie(landscape, {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=2", "-c:v", "mpeg4"});
    EXPECT_EQ(MovieDuration::milliseconds(landscape), 2000u);
    EXPECT_EQ(MovieSize::shown(landscape), (MovieProbe::ShownSize{320, 180}));

    const auto portrait = TestHome::path() / "portrait.mp4";
    // The pictures are copied as they are, still 320 by 180; the rotation mark alone makes the
    // shown size 180 by 320.
    makeMovie(portrait, {"-i", landscape.string(), "-c", "copy", "-metadata:s:v:0", "rotate=90"});
    EXPECT_EQ(MovieSize::shown(portrait), (MovieProbe::ShownSize{180, 320}));

    const auto sound = TestHome::path() / "sound.m4a";
    makeMovie(sound, {"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac"});
    EXPECT_EQ(MovieSize::shown(sound), (MovieProbe::ShownSize{0, 0}));
    // AAC is stored in whole frames with padding, so the length is compared with a tolerance.
    EXPECT_NEAR(static_cast<double>(MovieDuration::milliseconds(sound)), 1000.0, 50.0);

    testing::writeText(TestHome::path() / "broken.mp4", "not a movie");
    // A file that is no movie and a file that is not there both give 0 instead of an error.
    EXPECT_EQ(MovieDuration::milliseconds(TestHome::path() / "broken.mp4"), 0u);
    EXPECT_EQ(MovieDuration::milliseconds(TestHome::path() / "missing.mp4"), 0u);
}

} // namespace
} // namespace ostrel
