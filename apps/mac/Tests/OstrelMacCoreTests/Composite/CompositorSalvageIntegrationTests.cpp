// A studio killed in the middle of a take: a child process (this test program, running only the
// recording half below) notes the take for recovery as the studio does when it starts recording,
// then records through the compositor until it is killed with SIGKILL. What it leaves must be a
// readable ".part" of the seconds recorded, its recovery entry, and, after the salvage that the
// recovery runs, a playable movie with its index first.
#include "Composite/Compositor.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/CrashRecovery.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Platform/Media/MovieSalvage.hpp"
#include "Platform/Media/PixelBuffer.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"

#include "ProbedMovie.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TestHome;

constexpr const char* movieVariable = "OSTREL_TEST_KILLED_TAKE";
constexpr const char* libraryVariable = "OSTREL_TEST_KILLED_TAKE_LIBRARY";

PixelBufferRef picture(int width, int height, std::uint8_t value)
{
    PixelBufferRef buffer = PixelBuffer::allocate(*PixelLayout::of(pixelFormatBGRA, width, height), false);
    for (int y = 0; y < height; ++y)
        std::memset(buffer->plane(0) + buffer->bytesPerRow(0) * y, value, static_cast<std::size_t>(width) * 4);
    return buffer;
}

// The recording half, run only inside the child that the test below starts (and kills).
TEST(CompositorSalvage, DISABLED_RecordsUntilKilled)
{
    const char* movie = std::getenv(movieVariable);
    const char* library = std::getenv(libraryVariable);
    ASSERT_TRUE(movie && library) << "started by KilledRecordingLeavesAPartThatTheSalvageMakesPlayable";
    (void)LibraryDesk::noteRecovery(LegacyPaths {library}, "recording", movie, FileManager::standard());
    Compositor compositor(TestHome::path(), nullptr);
    ASSERT_TRUE(compositor.claimEmptyRecording(movie, RecordCodec::h264));
    const PixelBufferRef camera = picture(320, 240, 180);
    std::vector<float> tone(1600);
    double phase = 0;
    auto next = std::chrono::steady_clock::now();
    // Never stopped: a minute is far more than the killer waits for.
    for (int frame = 0; frame < 30 * 60; ++frame) {
        (void)compositor.presentPreview(*picture(1280, 720, std::uint8_t(frame * 7)), "display-1", "Display");
        (void)compositor.presentCamera(*camera, "camera", "Camera");
        for (float& sample : tone) {
            sample = float(0.3 * std::sin(phase));
            phase += 2 * M_PI * 440 / 48000;
        }
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        (void)compositor.ingestMicrophone(tone, 48000, now - 1600.0 / 48000, std::nullopt, "Tone");
        next += 33'333us;
        std::this_thread::sleep_until(next);
    }
}

TEST(CompositorSalvage, KilledRecordingLeavesAPartThatTheSalvageMakesPlayable)
{
    const fs::path movie = TestHome::path() / "take-2026-03-02-1130.mp4";
    const fs::path part = movie.string() + ".part";
    const LegacyPaths library {TestHome::path() / "library"};
    ProcessOptions options;
    options.program = fs::read_symlink("/proc/self/exe");
    options.arguments = {"--gtest_filter=CompositorSalvage.DISABLED_RecordsUntilKilled", "--gtest_also_run_disabled_tests"};
    options.environment[movieVariable] = movie.string();
    options.environment[libraryVariable] = library.home.string();
    const auto recorder = ChildProcess::launch(options);

    const auto recorded = [&] {
        if (!fs::exists(part))
            return 0.0;
        const auto probed = testing::probe(part);
        return probed ? probed->duration : 0.0;
    };
    ASSERT_TRUE(testing::until([&] { return recorded() >= 3.0 || !recorder->isRunning(); }, 30s))
        << recorder->standardOutput();
    ASSERT_TRUE(recorder->isRunning()) << recorder->standardOutput();
    recorder->kill();
    EXPECT_EQ(recorder->wait(), (ProcessExit {128 + SIGKILL, true}));

    EXPECT_FALSE(fs::exists(movie)) << "nothing finished the movie";
    const auto left = testing::probe(part);
    ASSERT_TRUE(left) << "the .part reads after the kill";
    EXPECT_GE(left->duration, 3.0);
    const auto items = CrashRecovery::read(library.dotOstrel(), FileManager::standard());
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].kind, "recording");
    EXPECT_EQ(items[0].path, movie.string());

    EXPECT_EQ(MovieSalvage::finalize(part), std::nullopt);
    EXPECT_FALSE(fs::exists(part));
    const auto saved = testing::probe(movie);
    ASSERT_TRUE(saved);
    EXPECT_EQ(testing::decodeErrors(movie), "");
    // At most the fragment the kill cut short, a second, is lost.
    EXPECT_GE(saved->duration, left->duration - 1.0);
    const auto video = saved->first("video");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->width, 1280);
    EXPECT_EQ(video->height, 720);
    EXPECT_GT(video->packets, 0);
    const auto audio = saved->first("audio");
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codec, "aac");
    EXPECT_TRUE(testing::indexComesFirst(movie));
}

} // namespace
} // namespace ostrel
