/*
 * Makes short movies with ffmpeg and reads their tracks from start to end. The picture test
 * encodes each frame's number in its grey, so order, time and rotation can be checked from the
 * pixels alone. The sound test reads one file as decoded samples and another as compressed
 * packets.
 */
#include "Platform/Media/MovieTrackReader.hpp"

#include "TestHome.hpp"
#include "TakeFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ostrel {
namespace {

using testing::makeMovie;
using testing::TestHome;

TEST(MovieTrackReaderIntegration, DecodesEveryPictureInOrderUprightAtTheAskedSize)
{
    const auto plain = TestHome::path() / "counting.mov";
    // Lossless coding (qp 0) keeps the greys exact, and B-frames make the decode order differ from
    // the order shown. The white box marks the top-left corner.
    makeMovie(plain, {"-f", "lavfi", "-i", "color=black:size=64x48:rate=10:duration=1", "-vf",
                         "geq=lum='16+20*N':cb=128:cr=128,drawbox=x=0:y=0:w=16:h=12:color=white:t=fill", "-c:v",
                         "libx264", "-qp", "0", "-bf", "2"});
    const auto movie = TestHome::path() / "turned.mov";
    // The stream is copied and only tagged, so the stored picture stays 64x48 and the reader has
    // to do the turning.
    makeMovie(movie, {"-i", plain.string(), "-c", "copy", "-metadata:s:v:0", "rotate=90"});
    auto reader = VideoTrackReader::open(movie);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->shownWidth(), 48);
    EXPECT_EQ(reader->shownHeight(), 64);

    std::vector<std::uint8_t> picture(24 * 32 * 4);
    std::vector<double> times;
    std::vector<int> frames;
    while (const auto seconds = reader->next(24, 32, picture.data(), 24 * 4)) {
        times.push_back(*seconds);
        // Column 20, row 16 lies clear of the box, which covers columns 0 to 5 and rows 24 to 31
        // after turning and halving. Limited range stretches to full range by 255/219, so frame 3
        // reads about 70, and 70 / 23.3 gives 3.
        const double grey = picture[(16 * 24 + 20) * 4 + 1];
        frames.push_back(static_cast<int>(std::lround(grey / (20 * 255.0 / 219.0))));
        EXPECT_GT(picture[(30 * 24 + 1) * 4 + 1], 200); // the top-left box, shown at the bottom left
    }
    // The loop ends in the same way at the end of the track and on an error; this tells the two
    // apart.
    EXPECT_FALSE(reader->failed());
    ASSERT_EQ(times.size(), 10U);
    for (std::size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(times[i], static_cast<double>(i) / 10, 1e-6);
        EXPECT_EQ(frames[i], static_cast<int>(i));
    }
}

TEST(MovieTrackReaderIntegration, ReadsTheSoundDecodedOrAsItsPackets)
{
    const auto pcm = TestHome::path() / "stereo.mov";
    makeMovie(pcm, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-ac", "2", "-c:a", "pcm_s16le"});
    auto decoded = AudioTrackReader::open(pcm);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->codec(), "pcm_s16le");
    EXPECT_EQ(decoded->channels(), 2);
    std::size_t samples = 0;
    float loudest = 0;
    while (const auto chunk = decoded->nextChunk()) {
        samples += chunk->samples.size();
        for (const float sample : chunk->samples)
            loudest = std::max(loudest, std::fabs(sample));
    }
    // Samples are counted over both channels, so one second is 96000 values.
    EXPECT_EQ(samples, 2U * 48000U);
    EXPECT_GT(loudest, 0.05F);
    EXPECT_LE(loudest, 1.0F);

    const auto aac = TestHome::path() / "sound.m4a";
    makeMovie(aac, {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1", "-c:a", "aac"});
    auto packets = AudioTrackReader::open(aac);
    ASSERT_TRUE(packets);
    EXPECT_FALSE(packets->setupBytes().empty());
    std::int64_t covered = 0;
    while (const auto packet = packets->nextPacket()) {
        EXPECT_FALSE(packet->data.empty());
        covered = packet->presentation + packet->duration;
    }
    // The last packet's end is measured in samples; the margin is two AAC frames of 1024, as the
    // encoder works in whole frames.
    EXPECT_NEAR(static_cast<double>(covered), 48000.0, 2048.0);
    EXPECT_EQ(AudioTrackReader::open(TestHome::path() / "missing.m4a"), nullptr);
}

} // namespace
} // namespace ostrel
