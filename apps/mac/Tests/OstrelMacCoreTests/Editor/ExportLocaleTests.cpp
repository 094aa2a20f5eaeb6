/*
 * Runs the export and editor text conversions under a German locale, where C number formatting
 * writes 1,5 for 1.5. Filter expressions, argument lists and typed times must still use a point in
 * both directions, writing and parsing. The fixture switches the locale of the whole process
 * before the test body and restores it afterwards.
 */
#include "Editor/CleanCutFinder.hpp"
#include "Editor/ExportRun.hpp"
#include "Editor/InstructionPlanner.hpp"
#include "Editor/ReviewClips.hpp"
#include "Editor/SequenceExport.hpp"
#include "Editor/ZoomFilter.hpp"
#include "Takes/CaptionTrack.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

namespace ostrel {
namespace {

// Sets the process locale as QApplication does from the environment, and puts it back.
class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asking with a null name changes nothing. The answer is copied into a string because a
        // later setlocale call may overwrite the buffer it points to.
        m_previous = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/setup generates de_DE.UTF-8";
        char written[16];
        // Proves the switch took effect; under a locale with decimal points the checks below would
        // pass without testing anything.
        std::snprintf(written, sizeof written, "%.1f", 1.5);
        ASSERT_STREQ(written, "1,5") << "the locale writes decimal commas";
    }
    void TearDown() override { std::setlocale(LC_ALL, m_previous.c_str()); }

private:
    std::string m_previous;
};

TEST_F(DecimalCommaLocale, ArgumentsFiltersAndSubtitlesKeepTheirDecimalPoint)
{
    const auto arguments = TakeExport::cutArguments("/in.mp4", "/out.mp4", {1500, 4250, "", "", true}, false, ColourMatrix::bt709);
    EXPECT_EQ(arguments[5], "1.500");
    EXPECT_EQ(arguments[7], "4.250");
    // Length of the silent sound input: 4250 less 1500 is 2750 ms.
    EXPECT_EQ(arguments[13], "2.750");

    const ClickEvent click{"c", 5000, 160, 90, 1, 0, "single", std::nullopt, ZoomEdit{0.5, 800, "linear"}};
    // The click at 5000 lies 0.75 s into a cut that starts at 4250, and the 800 ms zoom reaches
    // 0.4 s to either side.
    EXPECT_EQ(TakeExport::amountExpr(click, 4250), "0.5*(max(0,1-abs(time-0.75)/0.4))");
    EXPECT_EQ(TakeExport::cadence(29.97, ""), "29.97");
    EXPECT_EQ(TakeExport::parsedRate("29.97"), 29.97);

    EXPECT_EQ(CaptionTrack::srt({{1500, 2250, "Hallo", 0, 0}}), "1\n00:00:01,500 --> 00:00:02,250\nHallo\n\n");
    const auto found = CleanCut::find({{0, 1000, "eins"}, {1801, 5000, "zwei"}}, {{"clip-1", 0, 5000}}, std::nullopt,
        CleanCutOptions::card(), {});
    ASSERT_EQ(found.size(), 1u);
    // The gap between the words runs from 1000 to 1801, so 801 ms is shown as 0.8 s.
    EXPECT_EQ(found[0].label, "Silence 0.8 s");

    // A parser that follows the locale would stop at the point and read 1 second.
    EXPECT_EQ(ReviewClips::milliseconds("1.5"), 1500u);
    EXPECT_EQ(ReviewClips::secondsText(1500), "1.5");
    // Two minutes are 120000 ms and 5.5 seconds add 5500.
    EXPECT_EQ(TakeEditor::clockMs("2:05.5"), 125500u);
    EXPECT_EQ(TakeEditor::plan("move bubble 0.25 0.75").x, 0.25);

    const auto owner = testing::TestHome::path() / "owner.mp4";
    testing::writeText(owner, "owner");
    testing::writeText(testing::TestHome::path() / "music.m4a", "sound");
    const auto plan = TakeExport::planComposed(owner,
        {{"a", "audio", 0, 250, 1750, (testing::TestHome::path() / "music.m4a").string(), 0.5}}, "/usr/bin/ffmpeg", 640, 360,
        {}, FileManager::standard());
    // The sound starts 250 ms in and lasts 1750 ms, which makes the black picture 2 seconds long.
    EXPECT_EQ(plan.mixArguments[7], "color=c=black:s=640x360:r=30:d=2.000000");
    EXPECT_NE(plan.mixArguments[11].find("atrim=start=0.000:end=1.750"), std::string::npos) << plan.mixArguments[11];
    EXPECT_NE(plan.mixArguments[11].find("volume=0.5,"), std::string::npos);
}

} // namespace
} // namespace ostrel
