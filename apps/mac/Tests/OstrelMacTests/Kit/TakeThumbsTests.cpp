#include "Kit/TakeThumbs.hpp"

#include "QtTestApplication.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace ostrel {
namespace {

using testing::TestHome;
using namespace std::chrono_literals;

TEST(TakeThumbs, WritesLengthsTotalsAndDates)
{
    const struct {
        std::uint64_t ms;
        const char* length;
        const char* total;
    } cases[] = {
        {7250, "0:07", "7 s"},
        {59999, "0:59", "59 s"},
        {60000, "1:00", "1 min"},
        {3600000, "1:00:00", "1 h 00 min"},
        {3660000, "1:01:00", "1 h 01 min"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.ms);
        EXPECT_EQ(TakeThumbs::length(item.ms), item.length);
        EXPECT_EQ(TakeThumbs::total(item.ms), item.total);
    }
    const auto now = std::chrono::system_clock::now();
    EXPECT_EQ(TakeThumbs::when(std::nullopt, now), "");
    EXPECT_TRUE(TakeThumbs::when(now, now).startsWith("Today, "));
    EXPECT_EQ(TakeThumbs::when(now - 24h, now), "Yesterday");
    EXPECT_FALSE(TakeThumbs::when(now - 24h * 40, now).contains(':'));
}

TEST(TakeThumbs, EvictsOnlyPicturesInTheOrderTheyWereStored)
{
    TakeThumbs thumbs;
    std::vector<std::string> paths;
    for (std::size_t index = 0; index <= TakeThumbs::capacity; ++index) {
        paths.push_back((TestHome::path() / fmt::format("take-{}.mp4", index)).string());
        testing::writeText(paths.back(), "not a movie");
    }
    // One at a time: loads read in parallel and may be stored in any order.
    for (std::size_t index = 0; index < TakeThumbs::capacity; ++index) {
        thumbs.load(paths[index]);
        ASSERT_TRUE(QTest::qWaitFor([&] { return thumbs.storedCount() == index + 1; }, 5000)) << index;
    }
    ASSERT_NE(thumbs.info(paths[0]), nullptr);
    EXPECT_TRUE(thumbs.info(paths[0])->image.isNull()) << "no picture in a file that is no movie";

    thumbs.load(paths.back());
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbs.info(paths.back()) != nullptr; }, 5000));
    EXPECT_EQ(thumbs.storedCount(), TakeThumbs::capacity);
    EXPECT_EQ(thumbs.info(paths[0]), nullptr) << "the oldest store goes";
    EXPECT_NE(thumbs.info(paths[1]), nullptr);
    EXPECT_EQ(thumbs.lengthMs(paths[0]), std::optional<std::uint64_t>(0)) << "its length stays";
}

TEST(TakeThumbs, ReadsAReplacedFileAgainAndKeepsNothingForAMissingOne)
{
    TakeThumbs thumbs;
    const auto path = (TestHome::path() / "take.mp4").string();
    EXPECT_EQ(thumbs.lengthMs(path), std::optional<std::uint64_t>(0)) << "no file, no length";
    thumbs.load(path);
    EXPECT_EQ(thumbs.storedCount(), 0u);

    testing::writeText(path, "first");
    int changes = 0;
    QObject::connect(&thumbs, &TakeThumbs::changed, [&] { ++changes; });
    EXPECT_EQ(thumbs.lengthMs(path), std::nullopt);
    EXPECT_EQ(thumbs.lengthMs(path), std::nullopt) << "asked twice in one pass";
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes > 0; }, 5000));
    EXPECT_TRUE(testing::stillFalseAfter([&] {
        QCoreApplication::processEvents();
        return changes > 1;
    }, 200ms)) << "one read for both asks";
    thumbs.load(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbs.info(path) != nullptr; }, 5000));

    testing::writeText(path, "a longer replacement");
    EXPECT_EQ(thumbs.info(path), nullptr) << "a replaced file is no longer the stored one";
    EXPECT_EQ(thumbs.lengthMs(path), std::nullopt) << "and its length is read again";
}

} // namespace
} // namespace ostrel
