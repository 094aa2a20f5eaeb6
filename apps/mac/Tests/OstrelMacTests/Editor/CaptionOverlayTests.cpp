/*
 * Pins a playhead clock and checks which caption line the overlay shows, the name it gives to
 * assistive tools, and the size and place of the caption box. Layout is asked for a given preview
 * size, so no window has to be shown.
 */
#include "Pages/Editor/Timeline/CaptionOverlay.hpp"
#include "Pages/Editor/Timeline/PlayheadClock.hpp"
#include "QtTestApplication.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

CaptionLine line(std::uint64_t startMs, std::uint64_t endMs, std::string text)
{
    return {startMs, endMs, std::move(text), 0, 0};
}

TEST(CaptionOverlay, ShowsTheLineThatHoldsThePlayhead)
{
    PlayheadClock clock;
    CaptionOverlay overlay(clock);
    overlay.setLines({line(1000, 2000, "first"), line(3000, 5000, "second"), line(4000, 4500, "over")});
    // A line holds its start but not its end: 1000 shows "first", 2000 shows nothing. Where two
    // overlap, the one that starts later wins, so 4200 gives "over", and 4500 falls back to
    // "second", which runs on to 5000.
    const std::vector<std::pair<std::uint64_t, std::optional<std::string>>> cases = {
        {999, std::nullopt}, {1000, "first"}, {2000, std::nullopt}, {2500, std::nullopt}, {4200, "over"}, {4500, "second"},
        {5000, std::nullopt}};
    for (const auto& [ms, text] : cases) {
        SCOPED_TRACE(ms);
        clock.pin(ms);
        const auto shown = overlay.shown();
        EXPECT_EQ(shown ? std::optional<std::string>(shown->text) : std::nullopt, text);
        EXPECT_EQ(overlay.accessibleName().toStdString(), text ? std::string("Caption: ").append(*text) : std::string());
    }
    overlay.setLines({});
    EXPECT_FALSE(overlay.layout({1280, 720}));
}

TEST(CaptionOverlay, SizesTheBoxByThePreviewAndKeepsTwoLinesAtMost)
{
    PlayheadClock clock;
    CaptionOverlay overlay(clock);
    // The three heights agree with 5% of the height held between 11 and 30: 720 would give 36, 180
    // would give 9, and 400 gives 20.
    EXPECT_DOUBLE_EQ(CaptionOverlay::captionSize(720), 30);
    EXPECT_DOUBLE_EQ(CaptionOverlay::captionSize(180), 11);
    EXPECT_DOUBLE_EQ(CaptionOverlay::captionSize(400), 20);
    overlay.setLines({line(0, 10000, "Hello there")});
    const auto small = overlay.layout({1280, 720});
    ASSERT_TRUE(small);
    EXPECT_NEAR(small->box.center().x(), 640, 0.01);
    EXPECT_NEAR(small->box.bottom(), 720 * 0.94, 0.01);
    EXPECT_NEAR(small->text.left() - small->box.left(), 18, 0.01);
    EXPECT_NEAR(small->text.top() - small->box.top(), 9, 0.01);
    EXPECT_LT(small->box.width(), 400);

    std::string longText;
    for (int word = 0; word < 80; ++word)
        longText.append("caption ");
    overlay.setLines({line(0, 10000, longText)});
    const auto wide = overlay.layout({1280, 720});
    ASSERT_TRUE(wide);
    // 1100.8 is 86% of the preview's 1280 width.
    EXPECT_LE(wide->box.width(), 1100.8 + 0.01);
    const auto lines = wide->words.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
}

} // namespace
} // namespace ostrel
