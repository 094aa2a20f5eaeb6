#include "Platform/AudioCapture/AudioCaptureClock.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using TimePoint = AudioCaptureClock::TimePoint;
using Duration = AudioCaptureClock::Duration;

constexpr int rate = 48000;
constexpr std::size_t blockFrames = 960; // 20 ms
constexpr Duration blockLength = 20ms;
const TimePoint origin = TimePoint(1000s);

// One block as a sound server hands it over: when its first frame really entered the source, when
// the reader got it, how many frames already waited behind it, and how many frames the server
// reported lost just before it.
struct Arrival {
    TimePoint truth;
    TimePoint arrival;
    std::size_t queued = 0;
    std::size_t holeBefore = 0;
};

// `count` blocks of 20 ms whose audio is `lostAfter` late from block `lostFrom` on (audio the
// server dropped), read `delay(index)` after the block was complete, on a device whose clock runs
// `pace` times the monotonic one.
std::vector<Arrival> blocks(int count, const std::function<Duration(int)>& delay, double pace = 1.0,
    int lostFrom = -1, Duration lostAfter = 0s)
{
    std::vector<Arrival> made;
    for (int index = 0; index < count; ++index) {
        const Duration lost = lostFrom >= 0 && index >= lostFrom ? lostAfter : 0s;
        const auto start = origin + lost + std::chrono::duration_cast<Duration>(blockLength * index * pace);
        const auto end = start + std::chrono::duration_cast<Duration>(blockLength * pace);
        made.push_back({start, end + delay(index)});
    }
    return made;
}

// The reader is held up over blocks [from, to]: they all arrive with the last of them, each
// seeing the rest still queued behind it.
void holdUp(std::vector<Arrival>& made, int from, int to)
{
    for (int index = from; index <= to; ++index) {
        made[index].arrival = made[to].arrival;
        made[index].queued = static_cast<std::size_t>(to - index) * blockFrames;
    }
}

Duration jitter(int index)
{
    static std::mt19937 random(17);
    static std::vector<Duration> drawn;
    while (static_cast<int>(drawn.size()) <= index)
        drawn.push_back(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 8000)(random)));
    return drawn[static_cast<std::size_t>(index)];
}

std::vector<TimePoint> stamps(const std::vector<Arrival>& made)
{
    AudioCaptureClock clock(rate);
    std::vector<TimePoint> result;
    for (const Arrival& block : made) {
        clock.skip(block.holeBefore);
        result.push_back(clock.stamp(blockFrames, block.queued, block.arrival));
    }
    return result;
}

TEST(AudioCaptureClock, StampsFollowTheSampleCountAndTheRealCaptureTime)
{
    auto heldUp = blocks(500, [](int) { return 0ms; });
    holdUp(heldUp, 100, 107);
    auto burst = blocks(500, [](int) { return 1ms; });
    holdUp(burst, 0, 5);
    auto hole = blocks(500, [](int) { return 0ms; }, 1.0, 200, 500ms);
    hole[200].holeBefore = 24000;
    const struct {
        const char* label;
        std::vector<Arrival> blocks;
        Duration settled;  // from then on the stamps are within `bound` of the truth
        Duration bound;
        Duration earlier; // the most any stamp may lie off before that
    } cases[] = {
        {"arrivals with scheduling jitter", blocks(500, jitter), 2s, 3ms, 9ms},
        {"a first block read 40 ms late", blocks(500, [](int index) { return index == 0 ? 40ms : 0ms; }), 6s, 3ms, 41ms},
        {"a backlog at the first read", std::move(burst), 0s, 3ms, 3ms},
        {"a reader held up for 160 ms", std::move(heldUp), 0s, 3ms, 3ms},
        {"a hole the server reports", std::move(hole), 0s, 3ms, 3ms},
        {"a device clock 0.1% slow", blocks(3000, jitter, 1.001), 2s, 5ms, 9ms},
        {"a device clock 0.1% fast", blocks(3000, jitter, 0.999), 2s, 5ms, 9ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<TimePoint> stamped = stamps(c.blocks);
        Duration worst = 0s;
        Duration worstEarlier = 0s;
        for (std::size_t index = 0; index < stamped.size(); ++index) {
            const Duration off = stamped[index] > c.blocks[index].truth ? stamped[index] - c.blocks[index].truth
                                                                        : c.blocks[index].truth - stamped[index];
            if (c.blocks[index].truth - origin >= c.settled)
                worst = std::max(worst, off);
            else
                worstEarlier = std::max(worstEarlier, off);
            if (index > 0) {
                // Steady: each block lasts its own length, give or take the 1% slew.
                const Duration step = stamped[index] - stamped[index - 1];
                const Duration expected = c.blocks[index].holeBefore > 0 ? blockLength + 500ms : blockLength;
                EXPECT_GE(step, expected - blockLength / 100) << "block " << index;
                EXPECT_LE(step, expected + blockLength / 100) << "block " << index;
            }
        }
        EXPECT_LE(worst, c.bound);
        EXPECT_LE(worstEarlier, c.earlier);
    }
}

TEST(AudioCaptureClock, MovesOnAtOnceOnlyWhenAudioWasLost)
{
    // Half a second of audio never arrives: blocks from 200 on carry audio 0.5 s later than the
    // sample count says. The clock moves on once they have kept coming late for a quarter second.
    const auto made = blocks(500, jitter, 1.0, 200, 500ms);
    const std::vector<TimePoint> stamped = stamps(made);
    int jumps = 0;
    for (std::size_t index = 1; index < stamped.size(); ++index) {
        const Duration step = stamped[index] - stamped[index - 1];
        EXPECT_GT(step, 0s) << "block " << index;
        if (step > blockLength * 2) {
            ++jumps;
            EXPECT_GE(index, 212U);
            EXPECT_LE(index, 216U);
            EXPECT_NEAR(std::chrono::duration<double>(step).count(), 0.52, 0.01);
        }
    }
    EXPECT_EQ(jumps, 1);
    for (std::size_t index = 220; index < stamped.size(); ++index) {
        EXPECT_LE(stamped[index] - made[index].truth, 9ms) << "block " << index;
        EXPECT_LE(made[index].truth - stamped[index], 9ms) << "block " << index;
    }
}

TEST(AudioCaptureClock, MovesOnAtOnceWhenTheSourceHandedOverNothingForAWhile)
{
    // A microphone heard for two seconds, then silent for five (no block at all), then heard again:
    // the first block after the silence is stamped when it was captured, not five seconds early.
    for (const Duration quiet : {std::chrono::duration_cast<Duration>(5s), std::chrono::duration_cast<Duration>(12s)}) {
        const auto made = blocks(300, jitter, 1.0, 100, quiet);
        const std::vector<TimePoint> stamped = stamps(made);
        for (std::size_t index = 0; index < stamped.size(); ++index) {
            EXPECT_LE(stamped[index] - made[index].truth, 9ms) << "block " << index;
            EXPECT_LE(made[index].truth - stamped[index], 9ms) << "block " << index;
        }
    }
}

TEST(AudioCaptureClock, MovesBackAtOnceForAudioTheServerHeldBackBeforeTheFirstBlock)
{
    // A second of older audio comes in one burst with the first read, the server saying nothing of
    // it: the first stamp is a second late. The blocks' own arrivals prove it within the burst, and
    // from the first block after it the stamps are the real capture times, never later than the
    // block's arrival allows.
    auto made = blocks(300, jitter);
    for (int index = 0; index < 50; ++index)
        made[static_cast<std::size_t>(index)].arrival = made[49].arrival;
    const std::vector<TimePoint> stamped = stamps(made);
    for (std::size_t index = 0; index < stamped.size(); ++index) {
        EXPECT_LE(stamped[index] + blockLength, made[index].arrival + AudioCaptureClock::gapLimit) << "block " << index;
        if (index >= 50) {
            EXPECT_LE(stamped[index] - made[index].truth, 9ms) << "block " << index;
            EXPECT_LE(made[index].truth - stamped[index], 9ms) << "block " << index;
        }
    }
}

} // namespace
} // namespace ostrel
