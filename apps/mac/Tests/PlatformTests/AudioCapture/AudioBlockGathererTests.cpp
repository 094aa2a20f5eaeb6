#include "Platform/AudioCapture/AudioBlockGatherer.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
const AudioBlockGatherer::TimePoint firstFrameAt = AudioBlockGatherer::TimePoint(1000s);

// Stereo frames numbered from `first` on: frame n holds n and -n.
std::vector<float> numberedFrames(int first, std::size_t count)
{
    std::vector<float> samples;
    for (std::size_t index = 0; index < count; ++index) {
        samples.push_back(static_cast<float>(first + static_cast<int>(index)));
        samples.push_back(-static_cast<float>(first + static_cast<int>(index)));
    }
    return samples;
}

// Pieces of a sound server's own cycle lengths come out as blocks of the length asked for, every
// frame once and in order, each block stamped with the time of its first frame.
TEST(AudioBlockGatherer, HandsOnWholeBlocksOfPiecesOfAnyLength)
{
    constexpr int perSecond = 48000;
    constexpr std::size_t length = 960; // 20 ms
    const struct {
        const char* label;
        std::vector<std::size_t> pieces;
    } cases[] = {
        {"the block's length", {960, 960, 960}},
        {"a server cycle of 7.7 ms", {368, 368, 368, 368, 368, 368, 368, 368}},
        {"longer than a block", {2500, 100}},
        {"a frame at a time, then the rest", {1, 1, 1, 957, 960}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AudioBlockGatherer gatherer(2, perSecond, length);
        std::vector<AudioBlock> out;
        int next = 0;
        for (const std::size_t piece : c.pieces) {
            const std::vector<float> samples = numberedFrames(next, piece);
            const auto at = firstFrameAt + std::chrono::microseconds(static_cast<std::int64_t>(next) * 1'000'000 / perSecond);
            for (AudioBlock& done : gatherer.add(samples.data(), piece, at))
                out.push_back(std::move(done));
            next += static_cast<int>(piece);
        }
        const std::size_t total = std::accumulate(c.pieces.begin(), c.pieces.end(), std::size_t {0});
        ASSERT_EQ(out.size(), total / length);
        for (std::size_t index = 0; index < out.size(); ++index) {
            const AudioBlock& done = out[index];
            EXPECT_EQ(done.frameCount(), length);
            EXPECT_EQ(done.channels, 2);
            EXPECT_EQ(done.sampleRate, perSecond);
            EXPECT_EQ(done.samples.front(), static_cast<float>(index * length)) << "block " << index;
            EXPECT_EQ(done.samples.back(), -static_cast<float>((index + 1) * length - 1)) << "block " << index;
            const auto offset = std::chrono::duration<double>(done.capturedAt - firstFrameAt).count();
            EXPECT_NEAR(offset, 0.020 * static_cast<double>(index), 1e-5) << "block " << index;
        }
        const std::optional<AudioBlock> rest = gatherer.flush();
        EXPECT_EQ(rest ? rest->frameCount() : 0, total % length);
        EXPECT_FALSE(gatherer.flush()) << "flushed once";
    }
}

// A hole in the stream ends the block before it short; the next block starts at the next piece's
// own time.
TEST(AudioBlockGatherer, ABlockCutShortByAHoleAndTheNextOneKeepsItsOwnTime)
{
    AudioBlockGatherer gatherer(1, 1000, 10);
    const std::vector<float> piece(6, 0.5F);
    EXPECT_TRUE(gatherer.add(piece.data(), 6, firstFrameAt).empty());
    const std::optional<AudioBlock> cut = gatherer.flush();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->frameCount(), 6u);
    EXPECT_EQ(cut->capturedAt, firstFrameAt);

    const std::vector<float> after(10, 0.25F);
    const std::vector<AudioBlock> blocks = gatherer.add(after.data(), 10, firstFrameAt + 1s);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks.front().capturedAt, firstFrameAt + 1s);
    EXPECT_EQ(blocks.front().samples, after);
}

} // namespace
} // namespace ostrel
