/*
 * Checks how a take's sound becomes a short list of peaks for drawing. waveform first reuses what
 * it remembers for an unchanged movie, then looks for a matching cache file beside it, and
 * otherwise reads the raw samples. The tests write those side files into the test home, and each
 * uses its own movie names so that remembered results do not leak between them.
 */
#include "Support/FileManager.hpp"
#include "Takes/StageWaveform.hpp"

#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::TestHome;
using testing::writeText;

// Packs stereo 16-bit samples, left before right, low byte first, four bytes to a frame. Going
// through the unsigned type keeps the bit pattern of negative samples, so the shift yields the
// plain high byte.
std::string frames(const std::vector<std::pair<std::int16_t, std::int16_t>>& samples)
{
    std::string bytes;
    for (const auto& [left, right] : samples) {
        for (const auto sample : {left, right}) {
            const auto value = static_cast<std::uint16_t>(sample);
            bytes.push_back(static_cast<char>(value & 0xff));
            bytes.push_back(static_cast<char>(value >> 8));
        }
    }
    return bytes;
}

// The content is only a placeholder: these tests need the movie's size and modification time,
// while the sound comes from the side files.
fs::path movieAt(const std::string& name)
{
    const auto movie = TestHome::path() / name;
    writeText(movie, "movie bytes");
    return movie;
}

TEST(StageWaveform, ReadsTheLoudestFrameOfEachBucketRoundedToThousandths)
{
    const auto movie = movieAt("short.mp4");
    std::vector<std::pair<std::int16_t, std::int16_t>> samples(100, {0, 0});
    samples[3] = {-32768, 0};
    samples[4] = {16384, -8192};
    // The two extra bytes are half a frame and must not add a peak. With 100 frames for 480
    // buckets, each frame gets its own value.
    writeText(TestHome::path() / "short.mix.pcm", frames(samples) + "xy");
    const auto peaks = EditorStage::waveform(movie, FileManager::standard());
    ASSERT_EQ(peaks.size(), 100u);
    // 32768 / 32767 is slightly above one and is capped at 1.0.
    EXPECT_EQ(peaks[3], 1.0);
    // The louder channel counts: 16384 / 32767 is about 0.500015, which rounds to 0.5. The raw
    // peaks below keep the unrounded value.
    EXPECT_EQ(peaks[4], 0.5);
    const auto raw = EditorStage::peaks(frames(samples), 480, 65536);
    EXPECT_DOUBLE_EQ(raw[4], 16384.0 / 32767.0);
}

TEST(StageWaveform, ChunksThatSplitFramesGiveTheSameValues)
{
    std::vector<std::pair<std::int16_t, std::int16_t>> samples;
    for (int index = 0; index < 1000; ++index)
        samples.emplace_back(static_cast<std::int16_t>(index * 31), static_cast<std::int16_t>(-index * 7));
    const auto bytes = frames(samples);
    const auto whole = EditorStage::peaks(bytes, 480, bytes.size());
    EXPECT_EQ(whole.size(), 480u);
    // Sizes 1, 3 and 5 cut through samples and frames, so leftover bytes must carry over to the
    // next chunk; 4097 exceeds the 4000 bytes and reads them in one go.
    for (const std::size_t chunk : {1u, 3u, 5u, 4097u}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(EditorStage::peaks(bytes, 480, chunk), whole);
    }
    // Three bytes do not complete a frame.
    EXPECT_TRUE(EditorStage::peaks("abc", 480, 1).empty());
    EXPECT_TRUE(EditorStage::peaks(bytes, 0, 1).empty());
}

TEST(StageWaveform, AMatchingCacheFileWinsAndAStaleOneIsPassedOver)
{
    const auto movie = movieAt("cached.mp4");
    writeText(TestHome::path() / "cached.mix.pcm", frames({{32767, 0}}));
    const auto identity = EditorStage::fileIdentity(movie, FileManager::standard());
    ASSERT_TRUE(identity);
    // One millisecond of difference in the modification time is enough to reject this file, so 0.1
    // must not appear in the result.
    writeText(TestHome::path() / "cached.mp4.wave.json",
        nlohmann::json{{"bytes", identity->bytes}, {"modifiedMs", identity->modifiedMs + 1}, {"peaks", {0.1}}}.dump());
    // Size and time match here, so the cache is used instead of the samples, which would give 1.0.
    // The entry that is not a number is dropped and its neighbours stay.
    writeText(TestHome::path() / "cached.wave.json",
        nlohmann::json{{"bytes", identity->bytes}, {"modifiedMs", identity->modifiedMs}, {"peaks", {0.2, "x", 0.3}}}.dump());
    EXPECT_EQ(EditorStage::waveform(movie, FileManager::standard()), (std::vector<double>{0.2, 0.3}));

    const auto texts = movieAt("texts.mp4");
    const auto textsIdentity = EditorStage::fileIdentity(texts, FileManager::standard());
    // A matching cache with no numbers at all counts as no cache, and reading goes on to the
    // microphone samples.
    writeText(TestHome::path() / "texts.wave.json",
        nlohmann::json{{"bytes", textsIdentity->bytes}, {"modifiedMs", textsIdentity->modifiedMs}, {"peaks", {"a"}}}.dump());
    writeText(TestHome::path() / "texts.mic.pcm", frames({{0, 16384}}));
    EXPECT_EQ(EditorStage::waveform(texts, FileManager::standard()), std::vector<double>{0.5});
}

TEST(StageWaveform, RemembersAnUnchangedTakeAndForgetsEverythingPastThirteen)
{
    const auto movie = movieAt("kept.mp4");
    writeText(TestHome::path() / "kept.mix.pcm", frames({{32767, 0}}));
    EXPECT_EQ(EditorStage::waveform(movie, FileManager::standard()), std::vector<double>{1.0});
    // Only the movie's identity is compared, so rewriting the samples alone still returns the
    // remembered 1.0. Moving the movie's time forward below forces a fresh read.
    writeText(TestHome::path() / "kept.mix.pcm", frames({{0, 0}}));
    EXPECT_EQ(EditorStage::waveform(movie, FileManager::standard()), std::vector<double>{1.0});
    fs::last_write_time(movie, fs::last_write_time(movie) + std::chrono::seconds(5));
    EXPECT_EQ(EditorStage::waveform(movie, FileManager::standard()), std::vector<double>{0.0});

    // Fourteen other takes push the first one out of memory. Its movie has not changed since, so
    // reading 0.5 afterwards shows that it really was forgotten.
    for (int index = 0; index < 14; ++index) {
        const auto other = movieAt("other-" + std::to_string(index) + ".mp4");
        writeText(TestHome::path() / ("other-" + std::to_string(index) + ".mix.pcm"), frames({{8192, 0}}));
        (void)EditorStage::waveform(other, FileManager::standard());
    }
    writeText(TestHome::path() / "kept.mix.pcm", frames({{16384, 0}}));
    EXPECT_EQ(EditorStage::waveform(movie, FileManager::standard()), std::vector<double>{0.5});
}

TEST(StageWaveform, SlicesThePeaksUnderAClip)
{
    const std::vector<double> peaks(480, 0.25);
    // 480 peaks over 10000 ms make 48 per second. A 1 ms clip covers far less than one peak but
    // still gets one, and an end beyond the take is clamped.
    EXPECT_EQ(EditorStage::clipPeaks(peaks, 10000, 0, 1000).size(), 48u);
    EXPECT_TRUE(EditorStage::clipPeaks(peaks, 10000, 10000, 12000).empty());
    EXPECT_EQ(EditorStage::clipPeaks(peaks, 10000, 5000, 5001).size(), 1u);
    EXPECT_EQ(EditorStage::clipPeaks(peaks, 10000, 0, 20000).size(), 480u);
    EXPECT_TRUE(EditorStage::clipPeaks(peaks, 0, 0, 10).empty());
    EXPECT_EQ(EditorStage::pcmCandidates("/t/take-2024-05-01-0930.mp4").at(2), fs::path("/t/take-2024-05-01-0930.mp4.system.pcm"));
}

} // namespace
} // namespace ostrel
