/*
 * Feeds ffmpeg progress text and log lines to ForwarderProgress and checks the figures it keeps.
 * Reports build on earlier ones: a computed bitrate needs two of them, and a field keeps its value
 * until a usable one replaces it. Lines that are not progress fields become the last error, with
 * the destination's key masked.
 */
#include "Live/DestinationTarget.hpp"
#include "Live/ForwarderProgress.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The key appears only in the full URL, so the masking test can look for it both inside an address
// and on its own.
const DestinationTarget target("id", "Main", StreamPlatform::custom, "rtmp://h/app", "rtmp://h/app/secretkey1", DestinationTarget::Kind::rtmp);

TEST(ForwarderProgress, ComputesABitrateOnlyWhenNoneIsReported)
{
    ForwarderProgress progress;
    progress.feed("bitrate=N/A\ntotal_size=1000\nout_time_us=1000000\nprogress=continue\n", target);
    // The first report has no earlier one to measure against, so there is no figure yet.
    EXPECT_EQ(progress.bitrateKbps, std::nullopt);
    progress.feed("bitrate=N/A\ntotal_size=126000\nout_time_us=2000000\nprogress=continue\n", target);
    // From 1,000 to 126,000 bytes is 125,000 bytes, or 1,000,000 bits, over one second of output:
    // 1000 kbit/s.
    EXPECT_DOUBLE_EQ(*progress.bitrateKbps, 1000.0);
    progress.feed("bitrate=2500.0kbits/s\ntotal_size=999999\nout_time_us=3000000\nprogress=end\n", target);
    // The totals would give about 6992 here, so this shows that the reported figure wins.
    EXPECT_DOUBLE_EQ(*progress.bitrateKbps, 2500.0);
    EXPECT_TRUE(progress.ended);
    // A later continue clears the end mark, and the carriage return before the line break is
    // tolerated.
    progress.feed("progress=continue\r\n", target);
    EXPECT_FALSE(progress.ended);
    progress.feed("progress=other\n", target);
    EXPECT_FALSE(progress.ended);
}

TEST(ForwarderProgress, ReadsFiguresFieldByField)
{
    ForwarderProgress progress;
    progress.feed("speed=1.01x\ndrop_frames=-1\nout_time_us=-5000\ndup_frames=2\nfps=30\n", target);
    // N/A leaves the earlier speed in place, while the valid drop count is taken.
    progress.feed("speed=N/A\ndrop_frames=4\n", target);
    EXPECT_DOUBLE_EQ(*progress.speed, 1.01);
    EXPECT_EQ(progress.outTimeUS, -5000);
    EXPECT_EQ(progress.dupFrames, 2);
    EXPECT_EQ(progress.dropFrames, 4);
    EXPECT_EQ(progress.lastError, std::nullopt);
    // 3 + 2 from the arguments plus the 4 frames ffmpeg dropped; without a report only the 5
    // remain.
    EXPECT_EQ(progress.stats(3, 2, 1, {}).dropped, 9);
    EXPECT_EQ(ForwarderProgress().stats(3, 2, 1, {}).dropped, 5);
}

TEST(ForwarderProgress, KeepsTheLastErrorLineMaskedAndSkipsOverlongLines)
{
    struct Case {
        const char* label;
        std::string bytes;
        std::optional<std::string> lastError;
    };
    const std::vector<Case> cases = {
        {"plain log line", "Connection refused\n", "Connection refused"},
        {"bracketed prefix with =", "[flv @ 0x1] key=value\n", "[flv @ 0x1] key=value"},
        {"key of the destination masked", "Error opening rtmp://h/app/secretkey1 (secretkey1)\n", "Error opening rtmp://h/*** (***)"},
        {"last line without a break at the end", "tail error", "tail error"},
        {"overlong line skipped", std::string(20000, 'x').append("\nnext line\n"), "next line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ForwarderProgress progress;
        progress.feed(c.bytes, target);
        // The empty feed marks the end of the output, and the text without a line break must be
        // the last error by then.
        progress.feed("", target);
        EXPECT_EQ(progress.lastError, c.lastError);
    }
}

} // namespace
} // namespace ostrel
