/*
 * Checks the store of pictures, lengths and dates kept for movie files. load() and lengthMs()
 * start a read where one is needed and return at once; the result lands later through the event
 * loop, so tests wait for it before they look. info() and lengthMs() notice a replaced file, while
 * heldLengthMs() answers from memory alone. Pictures are kept within a byte limit, and a bulk pass
 * over lengths reports through its own signal instead of `changed`.
 */
#include "Kit/TakeThumbs.hpp"

#include "QtTestApplication.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>

namespace ostrel {
namespace {

using testing::TestHome;
using namespace std::chrono_literals;

TEST(TakeThumbs, WritesLengthsTotalsAndDates)
{
    // Both texts round down: 7250 ms is 7 s, and 59999 ms stays at 59 s. Hours appear from 3600000
    // ms on, with minutes padded to two digits, so 61 minutes read "1:01:00" and "1 h 01 min".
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
    // An older date is written without a time of day, so it holds no colon.
    EXPECT_FALSE(TakeThumbs::when(now - 24h * 40, now).contains(':'));
}

TEST(TakeThumbs, KeepsPicturesWithinItsBytesDroppingTheOldestAndOnlyReadsWhatIsAsked)
{
    std::vector<std::string> paths;
    for (int index = 0; index < 3; ++index) {
        paths.push_back((TestHome::path() / fmt::format("take-{}.mp4", index)).string());
        testing::makeTake(paths.back(), /*seconds=*/1, /*width=*/160, /*height=*/90);
    }
    const std::size_t picture = std::size_t {160} * 90 * 4; // fitted into the thumbnail, never enlarged
    // One picture takes 160 * 90 * 4 = 57600 bytes and the limit is two and a half of them,
    // 144000. The third store would make 172800, so the oldest goes and 115200 remain.
    TakeThumbs thumbs(nullptr, 2 * picture + picture / 2);
    std::vector<std::string> heard;
    QObject::connect(&thumbs, &TakeThumbs::changed, [&](const QString& path) { heard.push_back(path.toStdString()); });
    // One at a time: loads read in parallel and may be stored in any order.
    for (std::size_t index = 0; index < paths.size(); ++index) {
        thumbs.load(paths[index]);
        ASSERT_TRUE(QTest::qWaitFor([&] { return thumbs.pendingReads() == 0; }, 5000)) << index;
        ASSERT_NE(thumbs.info(paths[index]), nullptr);
        EXPECT_EQ(static_cast<std::size_t>(thumbs.info(paths[index])->image.sizeInBytes()), picture);
    }
    EXPECT_EQ(heard, paths) << "each finished read is heard once, for its own path";
    EXPECT_EQ(thumbs.storedCount(), 2u);
    EXPECT_LE(thumbs.storedBytes(), 2 * picture + picture / 2);
    EXPECT_EQ(thumbs.info(paths[0]), nullptr) << "the oldest store goes";
    EXPECT_NE(thumbs.info(paths[1]), nullptr);
    // Lengths do not count against the picture limit, so dropping a picture does not cost its
    // length.
    EXPECT_EQ(thumbs.lengthMs(paths[0]), std::optional<std::uint64_t>(1000)) << "its length stays";
    EXPECT_EQ(thumbs.pictureReads(), 3u);
    // Gives a read that was queued by the lookups above the chance to start before the count is
    // compared again.
    QCoreApplication::processEvents();
    EXPECT_EQ(thumbs.pictureReads(), 3u) << "a dropped picture is read again only when asked";
    thumbs.load(paths[1]);
    EXPECT_EQ(thumbs.pictureReads(), 3u) << "a stored one is not read again";
}

TEST(TakeThumbs, ReadsAReplacedFileAgainAndKeepsNothingForAMissingOne)
{
    TakeThumbs thumbs;
    const auto path = (TestHome::path() / "take.mp4").string();
    // Zero and nullopt differ: zero is a settled answer for a file that is not there, nullopt
    // means that a read is still to come.
    EXPECT_EQ(thumbs.lengthMs(path), std::optional<std::uint64_t>(0)) << "no file, no length";
    thumbs.load(path);
    EXPECT_EQ(thumbs.storedCount(), 0u);

    testing::writeText(path, "first");
    int changes = 0;
    QObject::connect(&thumbs, &TakeThumbs::changed, [&] { ++changes; });
    EXPECT_EQ(thumbs.lengthMs(path), std::nullopt);
    EXPECT_EQ(thumbs.lengthMs(path), std::nullopt) << "asked twice in one pass";
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes > 0; }, 5000));
    // Waiting for the first signal would not reveal a second read, so the loop is run for another
    // 200 ms to see that no further one arrives.
    EXPECT_TRUE(testing::stillFalseAfter([&] {
        QCoreApplication::processEvents();
        return changes > 1;
    }, 200ms)) << "one read for both asks";
    // The file holds plain text and no movie, yet loading it has to leave an entry, or each redraw
    // would ask for it again.
    thumbs.load(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbs.info(path) != nullptr; }, 5000));

    // The new text differs in size as well, so the replacement can be told apart even if both
    // writes get the same timestamp.
    testing::writeText(path, "a longer replacement");
    EXPECT_EQ(thumbs.info(path), nullptr) << "a replaced file is no longer the stored one";
    EXPECT_EQ(thumbs.lengthMs(path), std::nullopt) << "and its length is read again";
}

// A total over thousands of takes takes the held lengths as they are: no look at a file on this
// thread and no read started; the lengths not held are read in one pass on the pool, which lands
// in runs (no signal per take), leaves nothing held for a missing file, reads no length twice and
// stops when a newer pass replaces it.
TEST(TakeThumbs, ReadsTheLengthsNotHeldInOnePassThatANewerOneReplaces)
{
    TakeThumbs thumbs;
    const auto path = (TestHome::path() / "take.mp4").string();
    const auto missing = (TestHome::path() / "missing.mp4").string();
    testing::makeTake(path, /*seconds=*/1, /*width=*/160, /*height=*/90);
    int changes = 0;
    std::vector<std::string> landed;
    QObject::connect(&thumbs, &TakeThumbs::changed, [&] { ++changes; });
    // The signal brings a run of paths at a time, so each run is appended; the list shows what
    // landed across runs and whether a path came twice.
    QObject::connect(&thumbs, &TakeThumbs::lengthsRead,
        [&](const std::vector<std::string>& paths) { landed.insert(landed.end(), paths.begin(), paths.end()); });
    EXPECT_EQ(thumbs.heldLengthMs(path), std::nullopt);
    EXPECT_EQ(thumbs.pendingReads(), 0u) << "asking what is held starts no read";
    // The doubled path and the missing one show that three entries make two reads: duplicates are
    // dropped up front, but a missing file is not looked for on this thread.
    thumbs.readLengths({path, missing, path});
    EXPECT_EQ(thumbs.pendingReads(), 2u) << "each path once, the missing one found missing on the pool";
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbs.pendingReads() == 0; }, 5000));
    EXPECT_EQ(landed, std::vector<std::string> {path}) << "a missing file is not heard of";
    EXPECT_EQ(changes, 0) << "a length is no picture";
    EXPECT_EQ(thumbs.heldLengthMs(path), std::optional<std::uint64_t>(1000));
    thumbs.readLengths({path});
    EXPECT_EQ(thumbs.pendingReads(), 0u) << "a held length is not read again";

    // The replacement is no movie. The old 1000 ms stay held until lengthMs() looks at the file
    // and starts a new read, which then settles on 0.
    testing::writeText(path, "a replacement");
    EXPECT_EQ(thumbs.heldLengthMs(path), std::optional<std::uint64_t>(1000)) << "the file is not looked at";
    EXPECT_EQ(thumbs.lengthMs(path), std::nullopt) << "the file's own check sees the replacement";
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbs.pendingReads() == 0; }, 5000));
    EXPECT_EQ(thumbs.heldLengthMs(path), std::optional<std::uint64_t>(0)) << "and the new length is held";

    // A pass of many takes replaced at once: the piece already running lands, the rest is not read.
    std::vector<std::string> many;
    // The files hold one byte each, which keeps writing them cheap. Their length comes out as 0,
    // and that counts as held like any other.
    for (int index = 0; index < 400; ++index) {
        many.push_back((TestHome::path() / fmt::format("copy-{}.mp4", index)).string());
        testing::writeText(many.back(), "m");
    }
    landed.clear();
    thumbs.readLengths(many);
    // An empty list is a pass too: it replaces the one just started, and only work already running
    // still lands.
    thumbs.readLengths({});
    EXPECT_LT(thumbs.pendingReads(), many.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbs.pendingReads() == 0; }, 5000));
    // Fewer than 200 of the 400 may land. The exact number depends on how far the pool got, so
    // only an upper bound is checked.
    EXPECT_LT(landed.size(), many.size() / 2) << "the replaced pass went on";
    thumbs.readLengths(many);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbs.pendingReads() == 0; }, 10000));
    // `landed` was not cleared between the passes, so it holds both. 400 different paths show that
    // none was left out, and 400 entries in total that the second pass skipped what the first had
    // landed.
    EXPECT_EQ(std::set<std::string>(landed.begin(), landed.end()).size(), many.size()) << "a newer pass reads the rest";
    EXPECT_EQ(landed.size(), many.size()) << "no length read twice";
}

// Dates read off the main thread are the ones `date` reads; kept, they are served without a look
// at the file, a date already held stays, and each one newly kept moves the version.
TEST(TakeThumbs, KeepsDatesReadElsewhereWithoutReplacingHeldOnes)
{
    TakeThumbs thumbs;
    const auto held = (TestHome::path() / "held.mp4").string();
    const auto read = (TestHome::path() / "read.mp4").string();
    const auto missing = (TestHome::path() / "missing.mp4").string();
    testing::writeText(held, "held");
    testing::writeText(read, "read");
    // Asking for the date also makes this store hold it, and it serves below as the true value to
    // compare with.
    const auto heldDate = thumbs.date(held);
    ASSERT_TRUE(heldDate);

    TakeThumbs::Dates dates = TakeThumbs::readDates({held, read, missing});
    ASSERT_EQ(dates.size(), 2u) << "a missing file gives no date";
    ASSERT_TRUE(dates.count(held) && dates.count(read));
    EXPECT_EQ(dates[held].date, *heldDate) << "the date `date` reads";
    EXPECT_EQ(dates[read].date, thumbs.date(read));
    // The two dates are moved by one and two hours so that their origin shows: the true date for
    // `held` means the store kept its own, the moved one for `read` means it took what it was
    // given.
    dates[held].date = *heldDate + 1h;
    dates[read].date += 2h;
    const TakeThumbs::Date readDate = dates[read].date;
    // Kept into a cache that holds fewer dates, and into one that holds more.
    TakeThumbs fresh;
    (void)fresh.date(held);
    // Taken after `held` was looked up, so the step of one below comes from `read` alone; the
    // offered date for `held` changes nothing.
    const std::uint64_t before = fresh.datesVersion();
    fresh.keepDates(dates);
    EXPECT_EQ(fresh.datesVersion(), before + 1);
    EXPECT_EQ(fresh.date(held), heldDate) << "a held date stays";
    EXPECT_EQ(fresh.date(read), readDate) << "a kept date is served as it was read";
    const auto other = (TestHome::path() / "other.mp4").string();
    testing::writeText(other, "other");
    // Read through the other store, which gives an expected value that does not depend on `fresh`.
    const auto otherDate = thumbs.date(other);
    (void)fresh.date(other);
    const std::uint64_t full = fresh.datesVersion();
    // Offers a date one hour later for a path that is already held. It has to be ignored, and the
    // version must not move, or users of the version would refresh for nothing.
    fresh.keepDates({{read, {{}, readDate + 1h}}});
    EXPECT_EQ(fresh.datesVersion(), full) << "nothing new was kept";
    EXPECT_EQ(fresh.date(read), readDate);
    EXPECT_EQ(fresh.date(other), otherDate);
}

} // namespace
} // namespace ostrel
