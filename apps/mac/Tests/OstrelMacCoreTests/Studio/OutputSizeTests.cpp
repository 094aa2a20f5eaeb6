/*
 * Checks how the output picture size is worked out, how pixels are scaled to it, and how the
 * chosen long edge is stored. The size rules shrink a source to the long edge, never enlarge it
 * and keep both sides even and at least 2. The store reads its own file, then an older file in the
 * recording folder, then falls back to 1080p. Saving merges into the existing JSON object and
 * refuses a file that does not hold one.
 */
#include "Studio/OutputSizeMath.hpp"
#include "Studio/OutputSizeStore.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::TestHome;

TEST(OutputSizeMath, FitsWithoutEnlargingAndKeepsSidesEven)
{
    struct Case {
        const char* label;
        std::int64_t width, height, longEdge;
        OutputFrame expected;
    };
    // The laptop case scales by 1920 / 3024, so the height 1964 becomes about 1246.98 and ends at
    // the even 1246. A side that would end below 2 is raised to 2, as with 100 by 3 at a long edge
    // of 50, where the height would be 1.5.
    const Case cases[] = {
        {"retina laptop", 3024, 1964, 1920, {1920, 1246}},
        {"1440p down", 2560, 1440, 1920, {1920, 1080}},
        {"smaller than the edge", 1280, 800, 1920, {1280, 800}},
        {"odd sides", 1279, 719, 3840, {1278, 718}},
        {"tiny source", 1, 1, 1920, {2, 2}},
        {"tiny long edge", 1920, 1080, 1, {2, 2}},
        {"odd, no enlarging", 1921, 1081, 3840, {1920, 1080}},
        {"a side scaling to 1", 100, 3, 50, {50, 2}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(OutputSizeMath::fit(item.width, item.height, item.longEdge), item.expected);
    }
    EXPECT_EQ(OutputSizeMath::even(1081), 1080);
    EXPECT_EQ(OutputSizeMath::even(3), 2);
}

TEST(OutputSizeMath, DeliveredSizeAndCaptionFollowFitOrFill)
{
    const FramePicture fit {FrameFit::fit, FillCrop::center, FillAspect::source};
    const FramePicture tall {FrameFit::fill, FillCrop::center, FillAspect::tall};
    // A source of 0 by 0 has no shape of its own, so the result takes 16:9: 1280 by 720.
    EXPECT_EQ(OutputSizeMath::delivered(0, 0, 1280, fit), (OutputFrame {1280, 720}));
    // Filling a tall frame keeps the full height of 1080 and cuts the width to 9:16 of it. That is
    // 607.5, which goes down to the even 606.
    EXPECT_EQ(OutputSizeMath::delivered(1920, 1080, 1920, tall), (OutputFrame {606, 1080}));
    // Without a source size the caption names the long edge instead of a canvas share, and the
    // unlisted 2000 reads as 1080p.
    EXPECT_EQ(OutputSizeMath::caption(0, 0, 2000, fit), "1080p");
    EXPECT_EQ(OutputSizeMath::caption(0, 0, 3840, fit), "4K");
    // The share compares widths: 1920 / 3024 is 63.49%, shown as 63%.
    EXPECT_EQ(OutputSizeMath::caption(3024, 1964, 1920, fit), "Output 1920\u00d71246 \u00b7 63% of the canvas");
}

TEST(OutputSizeMath, ScalesByNearestNeighbour)
{
    // 4 by 2 pixels of 4 bytes each. Every byte holds its own index, so a misplaced pixel or
    // swapped channel shows up in the comparison.
    std::vector<std::uint8_t> source(4 * 2 * 4);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(OutputSizeMath::scale(source, 4, 2, {4, 2}), source);
    const auto half = OutputSizeMath::scale(source, 4, 2, {2, 2});
    ASSERT_TRUE(half);
    // Columns 0 and 2 of rows 0 and 1.
    const std::vector<std::uint8_t> expected {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27};
    EXPECT_EQ(*half, expected);
    const auto doubled = OutputSizeMath::scale(source, 4, 2, {8, 4});
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->size(), 8u * 4 * 4);
    // The second output pixel, bytes 4 to 7, repeats source pixel 0 because each source column now
    // covers two output columns.
    EXPECT_EQ(std::vector<std::uint8_t>(doubled->begin() + 4, doubled->begin() + 8), (std::vector<std::uint8_t> {0, 1, 2, 3}));
    // 4 by 3 pixels would need 48 bytes and the buffer has 32, so the scaler must refuse rather
    // than read past its end.
    EXPECT_FALSE(OutputSizeMath::scale(source, 4, 3, {2, 2})) << "short buffer";
    EXPECT_FALSE(OutputSizeMath::scale(source, 4, 2, {1, 2}));

    // Into reused memory: what was there before is all written over, whatever its size, and a
    // refused scale leaves it as it was.
    std::vector<std::uint8_t> into(100, 0xEE);
    ASSERT_TRUE(OutputSizeMath::scaleInto(source, 4, 2, {2, 2}, into));
    EXPECT_EQ(into, expected);
    // The buffer now starts too small, 8 bytes for a result of 128, so this covers growing where
    // the 100 bytes above covered shrinking to 16.
    into.assign(8, 0xEE);
    ASSERT_TRUE(OutputSizeMath::scaleInto(source, 4, 2, {8, 4}, into));
    EXPECT_EQ(into, *doubled);
    EXPECT_FALSE(OutputSizeMath::scaleInto(source, 4, 3, {2, 2}, into));
    EXPECT_EQ(into, *doubled);
}

TEST(OutputSizeStore, LoadsTheFileThenTheLegacyFileThenTheDefault)
{
    FileManager files;
    const auto home = TestHome::path();
    struct Case {
        const char* label;
        const char* file;
        const char* legacy;
        OutputPick expected;
    };
    // A number is cut to its whole part before it is matched, so 1280.7 picks 720p, while 2000
    // matches no pick and gives the default. A file without a usable "longEdge" passes the
    // question on to the older file, which spells its key "output_long_edge".
    const Case cases[] = {
        {"nothing", nullptr, nullptr, OutputPick::p1080},
        {"other number", R"({"longEdge": 2000})", nullptr, OutputPick::p1080},
        {"text", R"({"longEdge": "2560"})", nullptr, OutputPick::p1080},
        {"written as a double", R"({"longEdge": 2560.0})", nullptr, OutputPick::p1440},
        {"whole part", R"({"longEdge": 1280.7})", nullptr, OutputPick::p720},
        {"legacy", R"({"other": 1})", R"({"output_long_edge": 3840})", OutputPick::p4k},
        {"damaged falls to legacy", "[1]", R"({"output_long_edge": 1280})", OutputPick::p720},
        {"file wins", R"({"longEdge": 2560})", R"({"output_long_edge": 3840})", OutputPick::p1440},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        // Both files go before each case, or the one written by an earlier case would decide this
        // result. Removing a file that is not there is no error.
        std::filesystem::remove(OutputSizeStore::file(home));
        std::filesystem::remove(OutputSizeStore::studioLive(home, files));
        if (item.file)
            testing::writeText(OutputSizeStore::file(home), item.file);
        if (item.legacy)
            testing::writeText(OutputSizeStore::studioLive(home, files), item.legacy);
        EXPECT_EQ(OutputSizeStore::load(home, files), item.expected);
    }
}

TEST(OutputSizeStore, LegacyFileLiesInTheRecordingFolder)
{
    FileManager files;
    const auto home = TestHome::path();
    // The older file is looked up through the "folder" setting, so moving the recording folder
    // moves the place that load falls back to.
    testing::writeText(home / ".ostrel" / "settings.json", R"({"folder": ")" + (home / "Takes").string() + R"("})");
    EXPECT_EQ(OutputSizeStore::studioLive(home, files), home / "Takes" / "studio-live.json");
}

TEST(OutputSizeStore, SaveKeepsOtherKeysAndLeavesDamagedFilesAlone)
{
    FileManager files;
    const auto home = TestHome::path();
    const auto path = OutputSizeStore::file(home);
    EXPECT_EQ(OutputSizeStore::save(OutputPick::p4k, home, files), std::nullopt);
    EXPECT_EQ(OutputSizeStore::load(home, files), OutputPick::p4k);
    testing::writeText(path, R"({"keep": "me", "longEdge": 1920})");
    EXPECT_EQ(OutputSizeStore::save(OutputPick::p720, home, files), std::nullopt);
    EXPECT_EQ(nlohmann::json::parse(testing::readText(path)), (nlohmann::json {{"keep", "me"}, {"longEdge", 1280}}));
    // Damage covers more than broken syntax: an array is valid JSON but has no keys to merge into,
    // and an empty file does not parse.
    for (const char* damaged : {"[1, 2]", "{broken", ""}) {
        SCOPED_TRACE(damaged);
        testing::writeText(path, damaged);
        EXPECT_EQ(OutputSizeStore::save(OutputPick::p720, home, files),
            "The output size file is damaged. It was left alone.");
        EXPECT_EQ(testing::readText(path), damaged);
    }
    // With the first flag false, the second one alone decides: true blocks the change, false
    // allows it.
    EXPECT_FALSE(OutputSizeStore::allowsChange(false, true));
    EXPECT_TRUE(OutputSizeStore::allowsChange(false, false));
}

} // namespace
} // namespace ostrel
