/*
 * Pins the exact text of the ffmpeg filter that zooms a recording around its clicks, and the way a
 * span is cut when many zooms fall into it. Numbers and rates are formatted first, each click
 * becomes an amount expression over time, the amounts decide where the window aims, and zoomFilter
 * joins these into one chain. fittedCuts sits on top: it splits a span at splitTime and gives each
 * cut the filter that zoomFilter builds for that cut alone. Expected strings are compared
 * character by character, so even a harmless rewrite of an expression fails here.
 */
#include "Editor/ZoomFilter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

using TakeExport::Cut;

// The defaults give a full-strength zoom whose window reaches 400 ms to each side of the click, so
// a click at 5000 covers 4600 to 5400.
ClickEvent zoomedClick(std::uint64_t timeMs, double magnitude = 1, std::uint64_t durationMs = 800,
    std::string easing = "ease-in-out", std::int32_t x = 100, std::int32_t y = 50)
{
    return {"click-" + std::to_string(timeMs), timeMs, x, y, 1, 0, "single", std::nullopt,
        ZoomEdit{magnitude, durationMs, std::move(easing)}};
}

TEST(ZoomFilter, NumberTextsHaveAtMostThreeDecimalsWithoutTrailingZeros)
{
    // Zeros are stripped only after a decimal point, so 100 stays whole, and a negative value that
    // rounds to nothing loses its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {{30, "30"}, {2.5, "2.5"}, {0.0004, "0"}, {-0.25, "-0.25"}, {29.97, "29.97"}, {100, "100"},
        {-0.0004, "0"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(TakeExport::fmtSeconds(item.value), item.text);
    }
}

TEST(ZoomFilter, CadenceKeepsAUsableRateTokenAndElseFallsBackToTheNumberOrThirty)
{
    // A usable rate token wins over the number and keeps its own spelling apart from outer
    // whitespace, so 30000/1001 stays an exact fraction. A zero numerator or denominator, a word,
    // a second slash or a rate of 500 sends the choice to fps. That number is checked as well:
    // 200, 0.5 and NaN all end at 30.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double fps;
        const char* rate;
        const char* text;
    } cases[] = {{30, "25", "25"}, {30, " 30000/1001\n", "30000/1001"}, {30, "29.97", "29.97"}, {24, "0/0", "24"},
        {30, "30/0", "30"}, {29.97, "word", "29.97"}, {30, "1/2/3", "30"}, {30, "500", "30"}, {200, "", "30"},
        {nan, "", "30"}, {0.5, "1/2", "30"}, {60, "", "60"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.rate);
        EXPECT_EQ(TakeExport::cadence(item.fps, item.rate), item.text);
    }
}

TEST(ZoomFilter, AmountRampsOverTheZoomWithItsEasingAndClampedMagnitude)
{
    // Times count from the start of the cut in seconds: a click at 5000 in a cut from 4000 peaks
    // at time 1. The inner max is a triangle p falling to 0 at 0.4 s on either side, and
    // ease-in-out shapes it as p²(3-2p).
    EXPECT_EQ(TakeExport::amountExpr(zoomedClick(5000), 4000),
        "1*(pow(max(0,1-abs(time-1)/0.4),2)*(3-2*(max(0,1-abs(time-1)/0.4))))");
    // Magnitude is held to 0 to 1, and a zero duration gets a half-width of 0.001 so that the
    // expression never divides by zero. A click before the cut gives a negative centre, hence the
    // double minus in the last case.
    const struct {
        ClickEvent event;
        std::uint64_t startMs;
        const char* amount;
    } cases[] = {
        {zoomedClick(1000, 0.5, 0, "linear"), 0, "0.5*(max(0,1-abs(time-1)/0.001))"},
        {zoomedClick(1000, 1.7, 400, "ease-in"), 0, "1*(pow(max(0,1-abs(time-1)/0.2),2))"},
        {zoomedClick(1000, -0.2, 400, "ease-out"), 0, "0*((1-pow(1-(max(0,1-abs(time-1)/0.2)),2)))"},
        {zoomedClick(800, 1, 800, "linear"), 1000, "1*(max(0,1-abs(time--0.2)/0.4))"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.amount);
        EXPECT_EQ(TakeExport::amountExpr(item.event, item.startMs), item.amount);
    }
    auto plain = zoomedClick(1000);
    plain.zoom.reset();
    EXPECT_EQ(TakeExport::amountExpr(plain, 0), "0");
}

TEST(ZoomFilter, TheStrongestZoomAimsTheWindowAndTheEarlierWinsATie)
{
    EXPECT_EQ(TakeExport::nested({}, "max"), "0");
    // ffmpeg's max takes two arguments, so longer lists nest to the right.
    EXPECT_EQ(TakeExport::nested({"a", "b", "c"}, "max"), "max(a,max(b,c))");
    EXPECT_EQ(TakeExport::pickCenter({"a"}, {"1"}), "1");
    EXPECT_EQ(TakeExport::pickCenter({"a", "b"}, {"1", "2"}), "if(gte(a,b),1,2)");
    // Each amount is compared with the largest of those after it, and gte lets the earlier one win
    // when they are equal.
    EXPECT_EQ(TakeExport::pickCenter({"a", "b", "c"}, {"1", "2", "3"}), "if(gte(a,max(b,c)),1,if(gte(b,c),2,3))");
}

TEST(ZoomFilter, TheChainHoldsTheWindowInsideThePictureAtTheGivenSizeAndRate)
{
    // At the peak the amount is 1, so z is 1/(1-0.5) = 2 and the window is 320x180. Centred on
    // 160,90 its corner lands exactly on 0,0; the min and max keep it inside the picture for
    // clicks nearer an edge. The quotes stop ffmpeg from reading the commas as filter separators.
    const auto filter = TakeExport::zoomFilter(640, 360, {zoomedClick(5000, 1, 800, "linear", 160, 90)}, 0, 10000, "30");
    EXPECT_EQ(filter,
        "fps=30,zoompan=z='1/(max(0.05,1-0.5*(1*(max(0,1-abs(time-5)/0.4)))))':x='min(max((160)-iw/zoom/2,0),iw-iw/"
        "zoom)':y='min(max((90)-ih/zoom/2,0),ih-ih/zoom)':d=1:s=640x360:fps=30");
    EXPECT_EQ(TakeExport::zoomFilter(1, 360, {zoomedClick(5000)}, 0, 10000, "30"), "");
    EXPECT_EQ(TakeExport::zoomFilter(640, 1, {zoomedClick(5000)}, 0, 10000, "30"), "");
    EXPECT_EQ(TakeExport::zoomFilter(640, 360, {zoomedClick(5000)}, 6000, 10000, "30"), "") << "window 4600-5400";
}

TEST(ZoomFilter, AZeroLengthZoomStillHasAOneMillisecondWindow)
{
    EXPECT_TRUE(TakeExport::zoomOverlaps(zoomedClick(5000, 1, 0), 5000, 5001));
    EXPECT_FALSE(TakeExport::zoomOverlaps(zoomedClick(5000, 1, 0), 5001, 6000));
    // Times are unsigned, so 100 minus the 400 ms half-width has to stop at 0 rather than wrap to
    // a huge start.
    EXPECT_TRUE(TakeExport::zoomOverlaps(zoomedClick(100, 1, 800), 0, 1)) << "a window before 0 starts at 0";
}

TEST(ZoomFilter, NineSpreadZoomsSplitAtTheFifthClickAndOverlappingOnesStayOneCut)
{
    std::vector<ClickEvent> spread;
    for (std::uint64_t k = 0; k < 9; ++k)
        spread.push_back(zoomedClick(1000 + k * 1000, 1, 400));
    // The fifth zoom runs from 4800 to 5200, across the cut at 5000, so it belongs to both filters
    // and each half carries five zooms.
    const auto cuts = TakeExport::fittedCuts(spread, 0, 10000, 640, 360, "30");
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0].startMs, 0u);
    EXPECT_EQ(cuts[0].endMs, 5000u);
    EXPECT_EQ(cuts[1].startMs, 5000u);
    EXPECT_EQ(cuts[1].endMs, 10000u);
    EXPECT_EQ(cuts[0].filter, TakeExport::zoomFilter(640, 360, spread, 0, 5000, "30"));
    EXPECT_EQ(cuts[1].filter, TakeExport::zoomFilter(640, 360, spread, 5000, 10000, "30"));

    std::vector<ClickEvent> covering;
    // Each window reaches 10 s both ways and covers the whole span, so a split would leave all
    // nine zooms on both sides and gain nothing.
    for (std::uint64_t k = 0; k < 9; ++k)
        covering.push_back(zoomedClick(4000 + k * 100, 1, 20000));
    EXPECT_EQ(TakeExport::fittedCuts(covering, 0, 10000, 640, 360, "30").size(), 1u);

    EXPECT_EQ(TakeExport::fittedCuts(spread, 3000, 3001, 640, 360, "30").size(), 1u) << "a 1 ms span is never split";
    EXPECT_EQ(TakeExport::fittedCuts({}, 0, 10000, 640, 360, "30"), (std::vector<Cut>{{0, 10000, "", "", false}}));
}

TEST(ZoomFilter, SplitTimeTakesTheUpperMiddleClickOrTheMiddleOfTheSpan)
{
    // With four clicks inside the span, index 4/2 = 2 picks the one at 6000.
    EXPECT_EQ(TakeExport::splitTime(0, 10000, {zoomedClick(2000), zoomedClick(4000), zoomedClick(6000), zoomedClick(8000)}),
        6000u);
    // A click on the span's end would leave an empty second part, so the midpoint is used instead.
    EXPECT_EQ(TakeExport::splitTime(0, 10000, {zoomedClick(10000)}), 5000u);
    EXPECT_EQ(TakeExport::splitTime(0, 1, {}), std::nullopt);
}

} // namespace
} // namespace ostrel
