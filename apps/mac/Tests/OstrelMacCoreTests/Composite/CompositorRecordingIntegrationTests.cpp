// A short take through the compositor with the real encoder and writer: claimed, fed screen and
// camera frames at their pace, a click on the captured display, stopped by two callers at once;
// the movie is read back with ffprobe, the clicks and the bubble track with their readers.
#include "Composite/Compositor.hpp"

#include "Platform/Media/PixelBuffer.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "Takes/BubbleSidecar.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <future>
#include <thread>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::TestHome;
using namespace std::chrono_literals;

// Fills row by row, using the buffer's own row length, because a row may be longer than its
// visible pixels.
PixelBufferRef picture(int width, int height, std::uint8_t value)
{
    PixelBufferRef buffer = PixelBuffer::allocate(*PixelLayout::of(pixelFormatBGRA, width, height), false);
    for (int y = 0; y < height; ++y)
        std::memset(buffer->plane(0) + buffer->bytesPerRow(0) * y, value, static_cast<std::size_t>(width) * 4);
    return buffer;
}

// Returns the bare values, one to a line, without keys or section names. The exit status is not
// looked at here; a failed run shows up when the caller compares the text.
std::string probe(const fs::path& movie, const std::string& entries, const std::string& stream)
{
    ProcessOptions options;
    options.program = "/usr/bin/ffprobe";
    options.arguments = {"-v", "error", "-select_streams", stream, "-show_entries", entries, "-of",
        "default=noprint_wrappers=1:nokey=1", movie.string()};
    return runProcess(options).output;
}

TEST(CompositorRecording, RecordsATakeWithItsClicksAndBubbleTrackAndStopsOnce)
{
    Compositor compositor(TestHome::path(), nullptr);
    compositor.setBubbleShape(BubbleShape::circle);
    // Describes display 7 at the same 640 by 360 as the screen pictures, so the click at (100, 50)
    // falls inside what is recorded.
    compositor.setCaptureFrame(ClickDisplay {7, 0, 0, 640, 360, 640, 360});
    const fs::path movie = TestHome::path() / "take-2026-01-01-1200.mp4";
    ASSERT_TRUE(compositor.claimEmptyRecording(movie, RecordCodec::h264));
    EXPECT_FALSE(compositor.claimEmptyRecording(TestHome::path() / "other.mp4", RecordCodec::h264))
        << "a running recording is left alone";
    EXPECT_EQ(compositor.recordingURL(), movie);
    // Movie time is counted from the first picture, so before one arrives there is no position to
    // give.
    EXPECT_EQ(compositor.pictureMilliseconds(std::chrono::steady_clock::now()), std::nullopt) << "no picture yet";

    const PixelBufferRef screen = picture(640, 360, 90);
    const PixelBufferRef camera = picture(320, 180, 200);
    for (int i = 0; i < 45; ++i) {
        // The screen first: the first delivered frame fixes the movie's size.
        (void)compositor.presentPreview(*screen, "display-7", "Display");
        (void)compositor.presentCamera(*camera, "cam", "Cam");
        // Ten rounds have gone by, so there is a picture to time the click against.
        if (i == 10) {
            const auto at = compositor.pictureMilliseconds(std::chrono::steady_clock::now());
            ASSERT_TRUE(at);
            // The press and the release 80 ms later are noted as one pair at the same point, and
            // both use movie time rather than the clock.
            compositor.notePointer(ClickPointer {100, 50, 1, {}}, {}, *at);
            compositor.notePointer(ClickPointer {100, 50, 0, {}}, {}, *at + 80);
        }
        // The frames come at their own pace, as a 30 frames a second capture delivers them.
        std::this_thread::sleep_for(33ms);
    }

    // Both stops run on threads of their own, so that they can overlap; launched lazily, they
    // would run one after the other in the calls to get.
    auto first = std::async(std::launch::async, [&] { return compositor.stopRecording(); });
    auto second = std::async(std::launch::async, [&] { return compositor.stopRecording(); });
    const auto a = first.get();
    const auto b = second.get();
    // Exactly one caller receives the path. Which one is left open, so the next check takes
    // whichever has it.
    EXPECT_NE(a.has_value(), b.has_value()) << "one stop owns the files";
    EXPECT_EQ(a.value_or(b.value_or(fs::path())), movie);
    EXPECT_FALSE(compositor.isFinishingRecording());
    EXPECT_FALSE(compositor.isRecording());
    EXPECT_EQ(compositor.lastRecordingFailure(), "");
    // 45 rounds were fed; the lower bound leaves room for a slow machine.
    EXPECT_GE(compositor.lastEncodedFrames(), 35);

    EXPECT_EQ(probe(movie, "stream=codec_name,width,height", "v:0"), "h264\n640\n360\n");
    // The movie has a mono audio track although this test never hands in a microphone block.
    EXPECT_EQ(probe(movie, "stream=codec_name,sample_rate,channels", "a:0"), "aac\n48000\n1\n");
    const auto segments = BubbleSidecar::read(movie, FileManager::standard());
    ASSERT_TRUE(segments);
    ASSERT_FALSE(segments->empty());
    EXPECT_EQ(segments->front().shape, "circle");
    // The timeline document lies beside the movie and shares its name up to the extension.
    std::ifstream timeline(movie.parent_path() / "take-2026-01-01-1200.timeline.json");
    const std::string document((std::istreambuf_iterator<char>(timeline)), std::istreambuf_iterator<char>());
    EXPECT_NE(document.find("\"single\""), std::string::npos) << "the click is in the timeline document";

    EXPECT_EQ(compositor.stopRecording(), std::nullopt) << "nothing left to stop";
}

TEST(CompositorRecording, ATakeWithoutACameraGetsNoBubbleTrack)
{
    Compositor compositor(TestHome::path(), nullptr);
    const fs::path movie = TestHome::path() / "screen-only.mp4";
    ASSERT_TRUE(compositor.claimEmptyRecording(movie, RecordCodec::h264));
    const PixelBufferRef screen = picture(640, 360, 90);
    for (int i = 0; i < 20; ++i) {
        (void)compositor.presentPreview(*screen, "display-7", "Display");
        std::this_thread::sleep_for(33ms);
    }
    // Stopping must hand back the claimed path before the absence of the track means anything,
    // since the files are finished by then.
    ASSERT_EQ(compositor.stopRecording(), movie);
    // At least half of the 20 pictures must be encoded, so the missing track cannot be explained
    // by an empty take.
    EXPECT_GE(compositor.lastEncodedFrames(), 10);
    EXPECT_FALSE(fs::exists(BubbleSidecar::file(movie))) << "no camera was in the take";
}

} // namespace
} // namespace ostrel
