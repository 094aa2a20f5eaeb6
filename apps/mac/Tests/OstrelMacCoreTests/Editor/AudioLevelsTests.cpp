/*
 * Covers the path from a movie name to loudness figures: candidate names for raw sound beside the
 * movie, the choice of the first usable file, the level of each 20 ms window, and the question
 * whether a time range is quiet. Sound is 48 kHz stereo with 16-bit samples, so a frame takes 4
 * bytes and a window 960 frames. The tests build such files byte by byte in the test home.
 */
#include "Support/FileManager.hpp"
#include "Takes/AudioLevels.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::TestHome;
using testing::writeText;

// `frames` stereo frames whose two samples are `left` and `right`.
std::string frames(std::size_t count, std::int16_t left, std::int16_t right)
{
    std::string bytes;
    for (std::size_t index = 0; index < count; ++index) {
        for (const auto value : {left, right}) {
            // Going through the unsigned type keeps the sign out of the shift; the low byte goes
            // first, so -32768 becomes 00 80.
            const auto bits = static_cast<std::uint16_t>(value);
            bytes += static_cast<char>(bits & 0xff);
            bytes += static_cast<char>(bits >> 8);
        }
    }
    return bytes;
}

fs::path movie()
{
    return TestHome::path() / "take-2024-05-01-0930.mp4";
}

TEST(AudioLevels, CandidatesTryTheFullNameThenTheStemForEachSourceInOrder)
{
    const auto candidates = pcmCandidates(movie());
    // Four sources with two names each; a movie without an extension gives the same name twice,
    // which is listed once.
    ASSERT_EQ(candidates.size(), 8u);
    EXPECT_EQ(candidates[0].filename(), "take-2024-05-01-0930.mp4.mix.pcm");
    EXPECT_EQ(candidates[1].filename(), "take-2024-05-01-0930.mix.pcm");
    EXPECT_EQ(candidates[2].filename(), "take-2024-05-01-0930.mp4.system.pcm");
    EXPECT_EQ(candidates[7].filename(), "take-2024-05-01-0930.camera.pcm");
    EXPECT_EQ(pcmCandidates(TestHome::path() / "plain").size(), 4u) << "without an extension the two names agree";
}

TEST(AudioLevels, TheFirstUsableFileWinsAndTooShortOnesArePassedOver)
{
    const auto folder = TestHome::path();
    // Two bytes are less than one frame, so this file is passed over although mix comes first in
    // order.
    writeText(folder / "take-2024-05-01-0930.mix.pcm", "ab");
    writeText(folder / "take-2024-05-01-0930.mic.pcm", frames(10, 0, 0));
    writeText(folder / "take-2024-05-01-0930.camera.pcm", frames(20, 0, 0));
    auto opened = openPCMSidecar(movie(), FileManager::standard());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->path.filename(), "take-2024-05-01-0930.mic.pcm");
    EXPECT_EQ(opened->frames, 10);

    writeText(folder / "take-2024-05-01-0930.system.pcm", frames(30, 0, 0));
    EXPECT_EQ(openPCMSidecar(movie(), FileManager::standard())->path.filename(), "take-2024-05-01-0930.system.pcm");
    // 21 bytes hold 5 whole frames, and the odd byte is not counted.
    writeText(folder / "take-2024-05-01-0930.mp4.mix.pcm", frames(5, 0, 0) + "x");
    opened = openPCMSidecar(movie(), FileManager::standard());
    EXPECT_EQ(opened->path.filename(), "take-2024-05-01-0930.mp4.mix.pcm");
    EXPECT_EQ(opened->frames, 5);
    // The size check must leave the handle at the start, or a reader would miss frames.
    EXPECT_EQ(std::ftell(opened->handle.get()), 0);

    EXPECT_FALSE(openPCMSidecar(TestHome::path() / "other.mp4", FileManager::standard()));
}

TEST(AudioLevels, LevelsAreTheRootMeanSquareOfEach20MsWindowAndTheRestOfTheLast)
{
    // The second window has only 40 frames, with left at 0.5 and right at 0. The mean covers both
    // channels: (0.25 + 0) / 2 = 0.125.
    writeText(TestHome::path() / "take-2024-05-01-0930.mix.pcm", frames(960, -32768, -32768) + frames(40, 16384, 0) + "xy");
    const auto levels = AudioLevels::read(movie(), FileManager::standard());
    ASSERT_TRUE(levels);
    ASSERT_EQ(levels->rms.size(), 2u);
    EXPECT_DOUBLE_EQ(levels->rms[0], 1.0);
    EXPECT_DOUBLE_EQ(levels->rms[1], std::sqrt(0.125));

    writeText(TestHome::path() / "take-2024-05-01-0930.mix.pcm", std::string(1922, '\0'));
    EXPECT_EQ(AudioLevels::read(movie(), FileManager::standard()), (AudioLevels{{0.0}})) << "480 frames, the last 2 bytes ignored";
}

TEST(AudioLevels, ALongFileIsReadAcrossChunksWithoutLosingAFrame)
{
    // 65 537 bytes do not end on a frame, so the carry between chunks is exercised.
    writeText(TestHome::path() / "take-2024-05-01-0930.mix.pcm", frames(16384, 0, 0) + frames(2000, 3277, 3277) + "z");
    const auto levels = AudioLevels::read(movie(), FileManager::standard());
    ASSERT_TRUE(levels);
    // 18384 frames fill 19 windows of 960 and part of a twentieth. The sound starts at frame
    // 16384, which is 64 frames into window 17 (17 * 960 = 16320).
    ASSERT_EQ(levels->rms.size(), 20u);
    EXPECT_DOUBLE_EQ(levels->rms[16], 0.0);
    EXPECT_NEAR(levels->rms[17], 3277.0 / 32768 * std::sqrt(896.0 / 960), 1e-9) << "window 17 starts with 64 silent frames";
    EXPECT_NEAR(levels->rms[18], 3277.0 / 32768, 1e-9);
}

TEST(AudioLevels, QuietTestCountsTheWindowsTheRangeTouches)
{
    // 17 quiet windows of 20 (85%) are enough, while 16 of 20 (80%) are not.
    std::vector<double> rms(20, 0.001);
    for (const auto loud : {0, 1, 2})
        rms[loud] = 0.5;
    const AudioLevels seventeen{rms};
    EXPECT_TRUE(seventeen.isQuiet(0, 400));
    rms[3] = 0.5;
    EXPECT_FALSE(AudioLevels{rms}.isQuiet(0, 400)) << "16 of 20";

    const AudioLevels levels{{0.0, 0.5}};
    EXPECT_TRUE(levels.isQuiet(0, 20)) << "window 0 only";
    // The end is exclusive: 20 stops before window 1, and 21 reaches into it.
    EXPECT_FALSE(levels.isQuiet(0, 21)) << "windows 0 and 1";
    EXPECT_FALSE((AudioLevels{{0.0, 0.0}}.isQuiet(20, 41))) << "past the measured sound";
    EXPECT_FALSE(levels.isQuiet(10, 10));
    EXPECT_FALSE(AudioLevels{}.isQuiet(0, 20));
}

} // namespace
} // namespace ostrel
