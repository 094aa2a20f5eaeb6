/*
 * Reads single frames from movies made with ffmpeg and compares the probed track details with how
 * those movies were made. A frame's grey gives its number, which shows whether the right moment
 * was decoded; a white corner box shows whether a rotation tag was followed. The sound test covers
 * a file with no picture track.
 */
#include "Platform/Media/JPEGWriter.hpp"
#include "Platform/Media/MovieProbe.hpp"
#include "Platform/Media/VideoFrameReader.hpp"

#include "TestHome.hpp"
#include "TakeFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ostrel {
namespace {

using testing::makeMovie;
using testing::TestHome;

// Frame N of the fixture is a flat grey of luma 16 + 20 N (10 frames a second, one key frame), so
// the grey of a decoded frame tells which frame it is.
std::filesystem::path countingMovie()
{
    const auto file = TestHome::path() / "counting.mp4";
    // Lossless coding keeps the greys exact, so rounding in frameIndex has plenty of room.
    makeMovie(file, {"-f", "lavfi", "-i", "color=black:size=64x48:rate=10:duration=1",
                        "-vf", "geq=lum='16+20*N':cb=128:cr=128", "-c:v", "libx264", "-qp", "0", "-g", "100",
                        "-bf", "2", "-pix_fmt", "yuv420p"});
    return file;
}

int frameIndex(const VideoFrameReader::Frame& frame)
{
    // Reads the green byte of the middle pixel and undoes the stretch from limited to full range.
    // Frame 5 has luma 116, shown as about 116.4; divided by 23.3 that gives 5.
    const double grey = frame.bgra[(frame.height / 2 * frame.width + frame.width / 2) * 4 + 1];
    return static_cast<int>(std::lround(grey / (20 * 255.0 / 219.0)));
}

TEST(VideoFrameReaderIntegration, ShowsTheFrameThatHoldsTheTimeNotTheNearestKeyFrame)
{
    const auto movie = countingMovie();
    // Frame 5 covers 0.5 up to 0.6 s, so 0.55 still shows it. Times before the start give the
    // first frame and times past the end the last. With its only key frame at 0, a reader that
    // merely sought would show frame 0 each time.
    const struct {
        double seconds;
        int frame;
    } cases[] = {{0, 0}, {0.5, 5}, {0.55, 5}, {0.95, 9}, {-1, 0}, {7, 9}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.seconds);
        const auto frame = VideoFrameReader::frame(movie, entry.seconds);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frameIndex(*frame), entry.frame);
    }
    EXPECT_EQ(VideoFrameReader::frame(TestHome::path() / "missing.mp4", 0), std::nullopt);
}

TEST(VideoFrameReaderIntegration, TurnsAndFitsThePictureAsItIsShown)
{
    const auto plain = TestHome::path() / "corner.mp4";
    makeMovie(plain, {"-f", "lavfi", "-i", "color=black:size=64x48:rate=10:duration=1",
                         "-vf", "drawbox=x=0:y=0:w=16:h=12:color=white:t=fill", "-c:v", "libx264", "-qp", "0"});
    const auto turned = TestHome::path() / "turned.mp4";
    makeMovie(turned, {"-i", plain.string(), "-c", "copy", "-metadata:s:v:0", "rotate=90"});

    // Turned, the picture is 48x64; fitting it into 32x32 halves it to 24x32 and keeps its shape.
    const auto frame = VideoFrameReader::frame(turned, 0.5, VideoFrameReader::Size {32, 32});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 24);
    EXPECT_EQ(frame->height, 32);
    const auto green = [&](int x, int y) { return frame->bgra[(static_cast<std::size_t>(y) * frame->width + x) * 4 + 1]; };
    // The tag turns the picture a quarter counter-clockwise, as ffmpeg itself shows it: the
    // top-left box ends up at the bottom left.
    EXPECT_GT(green(1, frame->height - 2), 200);
    // A dark top left rules out a picture left unturned, and a dark bottom right rules out a half
    // turn.
    EXPECT_LT(green(1, 1), 50);
    EXPECT_LT(green(frame->width - 2, frame->height - 2), 50);
    EXPECT_TRUE(JPEGWriter::encodeBGRA(frame->bgra.data(), frame->width, frame->height, frame->bytesPerRow, 0.7));

    const auto video = MovieProbe::firstVideoTrack(turned);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, "h264");
    // The probe gives the stored size and leaves the turn to the rotation field: 270 degrees
    // clockwise is the same quarter turn counter-clockwise.
    EXPECT_EQ(video->width, 64);
    EXPECT_EQ(video->height, 48);
    EXPECT_DOUBLE_EQ(video->frameRate, 10);
    EXPECT_EQ(video->rotation, 270);
    EXPECT_GT(video->bitRate, 0);
    EXPECT_EQ(video->frameDuration, (MediaTime {1, 10}));
    EXPECT_TRUE(video->timeRange.isValid());
    EXPECT_EQ(MovieProbe::firstAudioTrack(turned), std::nullopt);
}

TEST(VideoFrameReaderIntegration, ProbesTheFirstSoundTrack)
{
    const auto sound = TestHome::path() / "sound.mov";
    makeMovie(sound, {"-f", "lavfi", "-i", "sine=sample_rate=44100:duration=1", "-ac", "2", "-c:a", "pcm_s16le"});
    const auto audio = MovieProbe::firstAudioTrack(sound);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codec, "pcm_s16le");
    EXPECT_EQ(audio->channels, 2);
    EXPECT_EQ(audio->sampleRate, 44100);
    EXPECT_EQ(audio->timeRange.start, MediaTime::zero());
    EXPECT_NEAR(audio->timeRange.duration.seconds(), 1.0, 0.01);
    // A file with sound alone has no video track to report, just as the silent movie above has no
    // audio track.
    EXPECT_EQ(MovieProbe::firstVideoTrack(sound), std::nullopt);
}

} // namespace
} // namespace ostrel
