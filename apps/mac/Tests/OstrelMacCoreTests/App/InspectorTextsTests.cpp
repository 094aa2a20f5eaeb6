/*
 * Checks the texts and figures the inspector shows about output, disk space and looks. The space
 * warning compares the bytes free where recordings go with the bytes one minute takes at the
 * chosen size and rate, and an unknown amount of free space gives no warning.
 */
#include "App/InspectorTexts.hpp"
#include "Support/FreeSpace.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace ostrel {
namespace {

TEST(InspectorTextsTests, OutputLineNamesSizeRateAndCodec)
{
    EXPECT_EQ(InspectorTexts::outputLine(OutputPick::p1080, RecordRate::fps30, RecordCodec::h264), "1080p · 30 fps · H.264");
    EXPECT_EQ(InspectorTexts::outputLine(OutputPick::p4k, RecordRate::fps60, RecordCodec::hevc), "4K · 60 fps · HEVC");
}

TEST(InspectorTextsTests, FreeSpaceInDecimalUnits)
{
    // Units are powers of ten. Small figures keep one decimal, while 123.4 GB drops it. The unit
    // is chosen before rounding, so 999.6 GB reads as 1000 GB and not as 1.0 TB.
    const std::pair<std::uintmax_t, const char*> cases[] = {
        {1'234'500'000'000, "~ 1.2 TB free"},
        {123'400'000'000, "~ 123 GB free"},
        {5'500'000'000, "~ 5.5 GB free"},
        {0, "~ 0.0 GB free"},
        {999'600'000'000, "~ 1000 GB free"},
        {1'000'000'000'000, "~ 1.0 TB free"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(InspectorTexts::freeSpace(bytes), text) << bytes;
}

TEST(InspectorTextsTests, RecordingFolderIsMeasuredAtItsNearestExistingParent)
{
    const std::filesystem::path home = testing::TestHome::path();
    EXPECT_TRUE(InspectorTexts::recordingFreeBytes(home)) << "without settings the data folder's volume is measured";
    // The settings name a folder three levels below the home, none of which exist, so the nearest
    // parent to measure is the home itself.
    testing::writeText(home / ".ostrel" / "settings.json",
        R"({"folder": ")" + (home / "not" / "made" / "yet").string() + R"("})");
    // Other tests write to the same volume meanwhile: the two are compared in a moment when the
    // home's own figure held still around the look at the missing folder.
    std::optional<std::uintmax_t> before;
    std::optional<std::uintmax_t> missing;
    // If the volume never holds still in twenty tries, the last pair is compared as it is.
    for (int attempt = 0; attempt < 20; ++attempt) {
        before = FreeSpace::available(home);
        missing = FreeSpace::available(home / "not" / "made" / "yet");
        if (FreeSpace::available(home) == before)
            break;
    }
    EXPECT_EQ(missing, before);
    EXPECT_TRUE(InspectorTexts::recordingFreeBytes(home));
}

TEST(InspectorTextsTests, LessThanAMinuteAtTheChosenRateIsAWarning)
{
    // 1920 × 1080 × 30 / 5 bits of picture and 128 kb/s of sound, for 60 s.
    const std::uintmax_t minute = InspectorTexts::minuteOfRecording(OutputPick::p1080, RecordRate::fps30, false);
    // The picture takes 1920 × 1080 × 30 / 5 = 12,441,600 bits a second. With 128,000 for sound
    // that is 12,569,600, and times 60 / 8 it gives 94,272,000 bytes.
    EXPECT_EQ(minute, 94'272'000U);
    EXPECT_GT(InspectorTexts::minuteOfRecording(OutputPick::p1080, RecordRate::fps60, true), minute);
    // By the same formula 1280 × 720 × 30 / 5 is 5,529,600 bits a second, which is under the floor
    // of 6,000,000, so the floor is used and a minute takes 45,960,000 bytes.
    EXPECT_EQ(InspectorTexts::minuteOfRecording(OutputPick::p720, RecordRate::fps30, false), (6'000'000U + 128'000U) * 60 / 8)
        << "the bit rate's floor";
    const std::string warning = "Less than a minute of recording fits in the space left on this disk.";
    EXPECT_EQ(InspectorTexts::lowSpaceWarning(48'000, minute), warning);
    EXPECT_EQ(InspectorTexts::lowSpaceWarning(minute - 1, minute), warning);
    // The limit itself is enough: space for exactly one minute gives no warning, one byte less
    // does.
    EXPECT_EQ(InspectorTexts::lowSpaceWarning(minute, minute), "");
    EXPECT_EQ(InspectorTexts::lowSpaceWarning(std::nullopt, minute), "") << "unknown is not a warning";
}

TEST(InspectorTextsTests, LookTitleSaysWhenNoLookIsSaved)
{
    EXPECT_EQ(InspectorTexts::lookTitle(""), "Look: none saved");
    EXPECT_EQ(InspectorTexts::lookTitle("Morning show"), "Look: Morning show");
}

} // namespace
} // namespace ostrel
