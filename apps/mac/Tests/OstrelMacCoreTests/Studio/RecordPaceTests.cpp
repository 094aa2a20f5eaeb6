/*
 * Checks the recording settings: bit rate, frame spacing, and the stored frame rate, quality and
 * codec. The bit rate grows with pixels and frame rate between a floor and a ceiling. Frame
 * spacing works as a pair: one call tells when the next frame is due, and the other accepts frames
 * from that time on. The pace store falls back to the older file it shares with the output size,
 * while both stores merge on saving and refuse a damaged file.
 */
#include "Studio/OutputSizeStore.hpp"
#include "Studio/RecordCodecStore.hpp"
#include "Studio/RecordPaceMath.hpp"
#include "Studio/RecordPaceStore.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::TestHome;

TEST(RecordPaceMath, OneBitRateRuleWithinFloorAndCeiling)
{
    struct Case {
        const char* label;
        std::int64_t width, height, fps;
        bool high;
        std::uint32_t expected;
    };
    // The rate is width × height × fps × 0.2 bits, or 0.3 for high quality, held between 6 and 80
    // million. 1080p30 has 62,208,000 pixels a second, giving 12,441,600 or 18,662,400. 720p30
    // would come to 5,529,600 and is raised to the floor, and 4K60 would come to 99,532,800 and is
    // cut to the ceiling.
    const Case cases[] = {
        {"1080p30", 1920, 1080, 30, false, 12'441'600},
        {"1080p30 high", 1920, 1080, 30, true, 18'662'400},
        {"720p30 raised to the floor", 1280, 720, 30, false, 6'000'000},
        {"4K60 cut to the ceiling", 3840, 2160, 60, false, 80'000'000},
        {"1440p60 high", 2560, 1440, 60, true, 66'355'200},
        {"1080p60", 1920, 1080, 60, false, 24'883'200},
        {"1080p60 high", 1920, 1080, 60, true, 37'324'800},
        {"nothing at 0 fps", 0, 0, 0, true, 6'000'000},
        {"640x360p30 raised to the floor", 640, 360, 30, false, 6'000'000},
        {"4K30", 3840, 2160, 30, false, 49'766'400},
        {"4K30 high", 3840, 2160, 30, true, 74'649'600},
        {"4K60 high cut to the ceiling", 3840, 2160, 60, true, 80'000'000},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(RecordPaceMath::recordBitrateBps(item.width, item.height, item.fps, item.high), item.expected);
    }
}

TEST(RecordPaceMath, CadenceAcceptsDueFramesOnly)
{
    EXPECT_TRUE(RecordPaceMath::acceptsRecordFrame(10.0, std::nullopt));
    // A frame exactly at the due time is accepted, and without a due time the first frame always
    // is.
    EXPECT_TRUE(RecordPaceMath::acceptsRecordFrame(10.0, 10.0));
    EXPECT_FALSE(RecordPaceMath::acceptsRecordFrame(9.99, 10.0));
    EXPECT_DOUBLE_EQ(RecordPaceMath::nextRecordTime(10.0, 10.0, 60), 10.0 + 0.5 / 60.0) << "the first slot ends half a period on";
    EXPECT_DOUBLE_EQ(RecordPaceMath::nextRecordTime(10.0, 10.0, 0), 10.5) << "below 1 fps counts as 1";
    // A frame 2 ms early for its slot keeps the grid: the next one is due at the end of that slot,
    // not a whole period after the early frame.
    const double early = 10.0 + 1.0 / 30.0 - 0.002;
    // At 30 fps the early frame lies 0.94 periods after the start, which rounds to slot 1. That
    // slot ends at 1.5 periods, so the next frame is due at 10.05.
    EXPECT_DOUBLE_EQ(RecordPaceMath::nextRecordTime(early, 10.0, 30), 10.0 + 1.5 / 30.0);
    // The following frame, again 2 ms early, comes at about 10.0647 and passes the due time of
    // 10.05. Steady jitter therefore costs no frames.
    EXPECT_TRUE(RecordPaceMath::acceptsRecordFrame(10.0 + 2.0 / 30.0 - 0.002, RecordPaceMath::nextRecordTime(early, 10.0, 30)));
    // A frame late in its slot: never two closer than half a period.
    const double late = 10.0 + 1.0 / 30.0 + 0.016;
    // This frame lies 1.48 periods in, still slot 1, whose end at 10.05 is less than 1 ms away.
    // The half period after the frame itself is later, about 10.066, and wins.
    EXPECT_DOUBLE_EQ(RecordPaceMath::nextRecordTime(late, 10.0, 30), late + 0.5 / 30.0);
}

TEST(RecordPace, NamesAndLine)
{
    EXPECT_EQ((RecordPace {RecordRate::fps60, RecordQuality::high}).line(), "60 fps \u00b7 High");
    EXPECT_EQ(RecordPace::standard.line(), "30 fps \u00b7 Standard");
    // Any rate is drawn to the nearer of 30 and 60, with the midpoint 45 going up. The raw value
    // form below does no rounding and accepts exact values alone.
    EXPECT_EQ(RecordRates::fromFPS(45), RecordRate::fps60);
    EXPECT_EQ(RecordRates::fromFPS(44), RecordRate::fps30);
    EXPECT_EQ(RecordRates::fromRawValue(45), std::nullopt);
    // "High" is the spelling shown to the user, not a stored value.
    EXPECT_EQ(RecordQualities::fromRawValue("High"), std::nullopt);
}

TEST(RecordPaceStore, ReadsEachFileByItsRules)
{
    FileManager files;
    const auto home = TestHome::path();
    const RecordPace standard = RecordPace::standard;
    const RecordPace sixty {RecordRate::fps60, RecordQuality::standard};
    const RecordPace highThirty {RecordRate::fps30, RecordQuality::high};
    const RecordPace highSixty {RecordRate::fps60, RecordQuality::high};
    struct Case {
        const char* label;
        const char* file;
        const char* legacy;
        RecordPace expected;
    };
    // The first file that gives a rate or a quality is used whole, and its gaps are filled with
    // standard values, not from the older file. So a rate of 0 alone falls through, but 0 with a
    // quality stays and ignores the older 60. Numbers count as true when they are not zero, and 50
    // fps becomes 60.
    const Case cases[] = {
        {"fps only", R"({"fps": 60})", nullptr, sixty},
        {"quality only", R"({"highQuality": true})", nullptr, highThirty},
        {"numbers", R"({"fps": 50, "highQuality": 1})", nullptr, highSixty},
        {"44", R"({"fps": 44})", nullptr, standard},
        {"zero gives nothing", R"({"fps": 0})", R"({"fps": 60, "high_quality": true})", highSixty},
        {"zero with a quality", R"({"fps": 0, "highQuality": false})", R"({"fps": 60})", standard},
        {"text rate is absent", R"({"fps": "60"})", R"({"fps": 60})", sixty},
        {"damaged falls through", "[]", R"({"high_quality": 2})", highThirty},
        {"nothing anywhere", nullptr, nullptr, standard},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        // Leftovers of an earlier case would decide this one, so both files are cleared first.
        std::filesystem::remove(RecordPaceStore::file(home));
        std::filesystem::remove(OutputSizeStore::studioLive(home, files));
        if (item.file)
            testing::writeText(RecordPaceStore::file(home), item.file);
        if (item.legacy)
            testing::writeText(OutputSizeStore::studioLive(home, files), item.legacy);
        EXPECT_EQ(RecordPaceStore::load(home, files), item.expected);
    }
}

TEST(RecordPaceStore, SaveKeepsOtherKeysAndLeavesDamagedFilesAlone)
{
    FileManager files;
    const auto home = TestHome::path();
    const auto path = RecordPaceStore::file(home);
    testing::writeText(path, R"({"keep": 1})");
    EXPECT_EQ(RecordPaceStore::save({RecordRate::fps60, RecordQuality::high}, home, files), std::nullopt);
    // Saving writes both keys together and carries "keep" over. The comparison is of parsed JSON,
    // so key order does not matter.
    EXPECT_EQ(nlohmann::json::parse(testing::readText(path)),
        (nlohmann::json {{"fps", 60}, {"highQuality", true}, {"keep", 1}}));
    // An array parses but cannot hold the two keys, so it counts as damaged and is kept as it is.
    testing::writeText(path, "[1]");
    EXPECT_EQ(RecordPaceStore::save(RecordPace::standard, home, files),
        "The frame rate file is damaged. It was left alone.");
    EXPECT_EQ(testing::readText(path), "[1]");
}

TEST(RecordCodecStore, LoadsByTheParseRuleAndSavesBesideOtherKeys)
{
    FileManager files;
    const auto home = TestHome::path();
    const auto path = RecordCodecStore::file(home);
    struct Case {
        const char* label;
        const char* file;
        RecordCodec expected;
    };
    // The codec text is trimmed and compared without regard to case, and must then match in full.
    // Other content reads as H.264, including a number and a file that does not parse.
    const Case cases[] = {
        {"capitals and blanks", "{\"codec\": \" HEVC\\n\"}", RecordCodec::hevc},
        {"only begins with hevc", R"({"codec": "hevc1"})", RecordCodec::h264},
        {"number", R"({"codec": 1})", RecordCodec::h264},
        {"broken", "{nope", RecordCodec::h264},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        testing::writeText(path, item.file);
        EXPECT_EQ(RecordCodecStore::load(home, files), item.expected);
    }
    // The file still holds "{nope" from the last case above, which is what makes this save fail.
    // Keep that case last if the table changes.
    EXPECT_EQ(RecordCodecStore::save(RecordCodec::hevc, home, files), "The codec file is damaged. It was left alone.");
    EXPECT_EQ(testing::readText(path), "{nope");
    // An object without a codec key is sound, so the key is added beside "keep".
    testing::writeText(path, R"({"keep": true})");
    EXPECT_EQ(RecordCodecStore::save(RecordCodec::hevc, home, files), std::nullopt);
    EXPECT_EQ(nlohmann::json::parse(testing::readText(path)), (nlohmann::json {{"codec", "hevc"}, {"keep", true}}));
    EXPECT_EQ(RecordCodecStore::load(home, files), RecordCodec::hevc);
    EXPECT_TRUE(RecordCodecStore::allowsChange(false));
    EXPECT_EQ(RecordCodecs::line(RecordCodec::hevc), "HEVC \u00b7 MP4");
}

} // namespace
} // namespace ostrel
