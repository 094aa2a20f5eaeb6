/*
 * Checks the arithmetic and choices of WebCopy through tables of plain numbers, without making a
 * movie.
 */
#include "Share/WebCopy.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ostrel {
namespace {

// Sides round down to even numbers but not below 2: 3024x1964 scales to 1920x1246.98 and becomes
// 1920x1246. Smaller pictures are not enlarged.
TEST(WebCopy, FitsTheLongEdgeAndKeepsSidesEven)
{
    const struct {
        int width, height;
        WebCopy::Size fitted;
    } cases[] = {
        {1920, 1080, {1920, 1080}}, {3840, 2160, {1920, 1080}}, {2560, 1600, {1920, 1200}},
        {3024, 1964, {1920, 1246}}, {1080, 2400, {864, 1920}}, {1919, 1079, {1918, 1078}}, {1, 1, {2, 2}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::to_string(entry.width) + "x" + std::to_string(entry.height));
        EXPECT_EQ(WebCopy::fitted(entry.width, entry.height), entry.fitted);
    }
}

// 1080p at 30 fps gives 4976640, and 60 fps gives half as much again. Results stay between 1.5 and
// 8 million, and an unusable frame rate counts as 30.
TEST(WebCopy, AimsAtABitRateForTheSizeAndFrameRate)
{
    const struct {
        int width, height;
        double fps;
        std::int64_t bitrate;
    } cases[] = {
        {1920, 1080, 30, 4'976'640}, {1920, 1080, 60, 7'464'960}, {1920, 1080, 50, 6'635'520},
        {1920, 1080, 29.97, 4'976'640}, {1280, 720, 30, 2'211'840}, {640, 480, 30, 1'500'000},
        {1920, 1200, 60, 8'000'000}, {1920, 1080, std::nan(""), 4'976'640},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::to_string(entry.width) + "@" + std::to_string(entry.fps));
        EXPECT_EQ(WebCopy::targetBitrate(entry.width, entry.height, entry.fps), entry.bitrate);
    }
}

// The copy limit is 1.25 times the target: 4976640 * 1.25 = 6220800, still copied at exactly that
// rate. A rate of 0 is unknown and leads to an encode.
TEST(WebCopy, CopiesOnlySmallH264NearTheTargetRate)
{
    const WebCopy::Plan encode1080 = WebCopy::Encode {1920, 1080, 4'976'640};
    EXPECT_EQ(WebCopy::plan(true, 1920, 1080, 30, 6'220'800), WebCopy::Plan {WebCopy::Remux {}});
    EXPECT_EQ(WebCopy::plan(true, 1920, 1080, 30, 6'220'801), encode1080);
    EXPECT_EQ(WebCopy::plan(true, 1920, 1080, 30, 0), encode1080);
    EXPECT_EQ(WebCopy::plan(false, 1920, 1080, 30, 1'000'000), encode1080);
    EXPECT_TRUE(std::holds_alternative<WebCopy::Encode>(WebCopy::plan(true, 2560, 1440, 30, 1)));
}

TEST(WebCopy, NamesTheUploadAfterTheSource)
{
    EXPECT_EQ(WebCopy::uploadName("/takes/take-2024-05-01-1430.mov"), "take-2024-05-01-1430.mp4");
    // A path without a file name falls back to "video".
    EXPECT_EQ(WebCopy::uploadName("/takes/"), "video.mp4");
}

} // namespace
} // namespace ostrel
