/*
 * Pins down how a take is named from its start instant and time zone, how such names are
 * recognised again, and how folders are picked and moved paths rewritten. The TakeNames tests are
 * plain tables, while some TakeLayout tests also create files and folders under TestHome::path().
 * Instants are built in UTC and become wall-clock text only in the code under test, so the zone
 * passed in decides the expected name. The two halves meet in the copy number: a minute already in
 * use gets -2, -3 and so on up to -999, and the recognisers have to accept that same form.
 */
#include "Takes/TakeLayout.hpp"
#include "Takes/TakeNames.hpp"
#include "Support/FileManager.hpp"
#include "Support/UserError.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace ostrel {
namespace {

using namespace std::chrono;
using testing::TestHome;

sys_seconds utc(int y, unsigned m, unsigned d, int hh, int mm, int ss = 0)
{
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

// Pass only identifiers that TimeZone::named() can find, because its result is dereferenced
// directly.
TimeZone zone(const char* id)
{
    return *TimeZone::named(id);
}

// Gives the digits a millisecond-style name carries: 2024-03-07 09:15:59 UTC becomes
// 1709802959000.
std::string millisOf(sys_seconds instant)
{
    return std::to_string(duration_cast<milliseconds>(instant.time_since_epoch()).count());
}

TEST(TakeNames, StemFollowsTheZoneAndItsDaylightSavingChanges)
{
    struct Case {
        const char* label;
        sys_seconds instant;
        const char* zone;
        const char* stem;
    };
    // Berlin moves from UTC+1 to UTC+2 at 01:00 UTC on 31 March 2024, so 00:59 reads 01:59 and one
    // minute later reads 03:00. On 27 October the change back makes 00:30 and 01:30 UTC both read
    // 02:30. The stem is therefore not unique by itself, and the copy number has to tell such
    // takes apart.
    const Case cases[] = {
        {"seconds are dropped", utc(2024, 3, 7, 9, 15, 59), "UTC", "take-2024-03-07-0915"},
        {"another zone, another day", utc(2024, 3, 7, 9, 15, 59), "Pacific/Kiritimati", "take-2024-03-07-2315"},
        {"west of UTC, day before", utc(2024, 3, 7, 2, 5), "America/New_York", "take-2024-03-06-2105"},
        {"last minute before spring forward", utc(2024, 3, 31, 0, 59), "Europe/Berlin", "take-2024-03-31-0159"},
        {"first minute after spring forward", utc(2024, 3, 31, 1, 0), "Europe/Berlin", "take-2024-03-31-0300"},
        {"fall back, summer time", utc(2024, 10, 27, 0, 30), "Europe/Berlin", "take-2024-10-27-0230"},
        {"fall back, winter time", utc(2024, 10, 27, 1, 30), "Europe/Berlin", "take-2024-10-27-0230"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(TakeNames::stem(item.instant, zone(item.zone)), item.stem);
    }
}

TEST(TakeNames, RecognisesStorageNames)
{
    const auto stamp = millisOf(utc(2024, 3, 7, 9, 15, 59));
    const TakeNames::Storage dated{2024, 3, 7, "take-2024-03-07-0915"};
    struct Case {
        std::string stem;
        std::optional<TakeNames::Storage> storage;
    };
    // Millisecond names are converted through the zone and lose their seconds, so they share the
    // dated stem. Dated names are read as digits without a calendar check, which is why month 13
    // and day 40 come back unchanged. A copy number of 1 is refused, as is an unpadded month or a
    // three-digit time. The "session-" prefix goes with milliseconds only, and twenty nines exceed
    // a 64-bit integer.
    const Case cases[] = {
        {"take-" + stamp, dated},
        {"session-" + stamp, dated},
        {"take-2024-03-07-0915", dated},
        {"take-2024-03-07-091530", TakeNames::Storage{2024, 3, 7, "take-2024-03-07-091530"}},
        {"take-2024-03-07-0915-7", TakeNames::Storage{2024, 3, 7, "take-2024-03-07-0915-7"}},
        {"take-2024-13-40-0915", TakeNames::Storage{2024, 13, 40, "take-2024-13-40-0915"}},
        {"take-2024-3-07-0915", std::nullopt},
        {"take-2024-03-07-0915-1", std::nullopt},
        {"take-2024-03-07-915", std::nullopt},
        {"session-2024-03-07-0915", std::nullopt},
        {"take-123456789", std::nullopt},
        {"take-99999999999999999999", std::nullopt},
        {"holiday", std::nullopt},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.stem);
        EXPECT_EQ(TakeNames::storageName(item.stem, zone("UTC")), item.storage);
        // isStorageName() takes no zone, yet it must agree with storageName() on whether a stem
        // counts.
        EXPECT_EQ(TakeNames::isStorageName(item.stem), item.storage.has_value());
    }
    // Ten digits are enough here, while the nine of "take-123456789" above are not.
    EXPECT_TRUE(TakeNames::isStorageName("session-1234567890")) << "a legacy millisecond name of a session";
}

TEST(TakeNames, LabelsTakesFromTheirPaths)
{
    const auto stamp = millisOf(utc(2024, 3, 7, 9, 15, 59));
    struct Case {
        std::string path;
        std::optional<std::string> label;
    };
    // The folder name wins when it is the file's own stem plus a copy number, as in the first row.
    // In the third row the folder says 0917 but the milliseconds say 0915, so the file decides. A
    // file name that is no storage name, such as session.mp4, falls back to its folder, and if
    // that is undated too there is no label.
    const Case cases[] = {
        {"/r/takes/2024/03/07/take-2024-03-07-0915-2/take-" + stamp + ".mp4", "take-2024-03-07-0915-2"},
        {"/r/old/take-" + stamp + ".mov", "take-2024-03-07-0915"},
        {"/r/old/take-2024-03-07-0917/take-" + stamp + ".mp4", "take-2024-03-07-0915"},
        {"/r/takes/2024/03/07/take-2024-03-07-0915/take-2024-03-07-0915.mp4", "take-2024-03-07-0915"},
        {"/r/projects/demo/2024/03/07/take-2024-03-07-0915/session.mp4", "take-2024-03-07-0915"},
        {"/r/projects/demo/2024/03/07/notes/session.mp4", std::nullopt},
        {"/r/holiday.mp4", std::nullopt},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.path);
        EXPECT_EQ(TakeNames::label(item.path, zone("UTC")), item.label);
    }
    // A collision is the stem followed by a plain copy number of 2 or more; a leading zero or a 1
    // makes it some other name.
    EXPECT_TRUE(TakeNames::collision("take-2024-03-07-0915-12", "take-2024-03-07-0915"));
    EXPECT_FALSE(TakeNames::collision("take-2024-03-07-0915-02", "take-2024-03-07-0915"));
    EXPECT_FALSE(TakeNames::collision("take-2024-03-07-0915-1", "take-2024-03-07-0915"));
}

// The part a shortened name keeps: the date, the minute (and seconds) and a copy number, never
// what was written after them, nor a part of a name that only looks dated.
TEST(TakeNames, TheDatedStemIsThePartThatTellsTakesOfADayApart)
{
    // A suffix that is not a valid copy number is dropped and the dated part stays: "-1" and "-02"
    // are cut, "-2" before ".mp4" is kept. The date has to start the name, so the "Interview" row
    // keeps nothing. Digits from other scripts count as digits too.
    const struct {
        std::string_view name;
        std::string_view kept;
    } cases[] = {
        {"take-2026-12-31-1045", "take-2026-12-31-1045"},
        {"take-2026-12-31-104512", "take-2026-12-31-104512"},
        {"take-2026-12-31-1045-2", "take-2026-12-31-1045-2"},
        {"take-2026-12-31-1045-12-notes", "take-2026-12-31-1045-12"},
        {"take-2026-12-28-0800-bad-and-a-rather-long-name", "take-2026-12-28-0800"},
        {"take-2026-12-28-0800-1", "take-2026-12-28-0800"},
        {"take-2026-12-28-0800-02", "take-2026-12-28-0800"},
        {"take-2026-12-28-0800-bad.mp4", "take-2026-12-28-0800"},
        {"take-2026-12-28-0800-2.mp4", "take-2026-12-28-0800-2"},
        {"take-2026-12-28-0800 2", "take-2026-12-28-0800"},
        {"take-2026-12-28-08", ""},
        {"take-2026-12-28", ""},
        {"take-2026-1-28-0800", ""},
        {"Interview take-2026-12-28-0800", ""},
        {"take-2026.12-28-0800", ""},
        {"take-\u0662\u0660\u0662\u0666-12-28-0800-notes", "take-\u0662\u0660\u0662\u0666-12-28-0800"},
        {"", ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(item.name));
        // datedLength() counts bytes, not characters. Each Arabic-Indic digit takes two bytes in
        // UTF-8, so that row keeps 24 bytes where an ASCII date with the same fields keeps 20.
        EXPECT_EQ(item.name.substr(0, TakeNames::datedLength(item.name)), item.kept);
    }
}

TEST(TakeLayout, CandidatesStartFromAPlainCopyNumber)
{
    const std::string stem = "take-2024-03-07-0915";
    const auto all = TakeLayout::folderCandidates(stem);
    // The plain stem plus -2 to -999 makes 1 + 998 = 999 names. The assertion stops the test here,
    // since front() and back() need a non-empty list.
    ASSERT_EQ(all.size(), 999u);
    EXPECT_EQ(all.front(), stem);
    EXPECT_EQ(all[1], stem + "-2");
    EXPECT_EQ(all.back(), stem + "-999");
    // A stem that already has a copy number continues from it instead of gaining a second one, so
    // -998 leaves two names and -1000 lies past the limit and leaves none.
    EXPECT_EQ(TakeLayout::folderCandidates(stem + "-998"), (std::vector<std::string>{stem + "-998", stem + "-999"}));
    EXPECT_EQ(TakeLayout::folderCandidates(stem + "-999"), std::vector<std::string>{stem + "-999"});
    EXPECT_TRUE(TakeLayout::folderCandidates(stem + "-1000").empty());
    // A start of 1 means no copy number was split off. "-02" is not a plain number and "holiday"
    // is not a dated stem, so both stay whole.
    EXPECT_EQ(TakeLayout::collisionStart(stem + "-4"), (TakeLayout::CollisionStart{stem, 4}));
    EXPECT_EQ(TakeLayout::collisionStart(stem + "-02"), (TakeLayout::CollisionStart{stem + "-02", 1}));
    EXPECT_EQ(TakeLayout::collisionStart("holiday-2"), (TakeLayout::CollisionStart{"holiday-2", 1}));
}

TEST(TakeLayout, SlugsProjectNames)
{
    struct Case {
        const char* name;
        const char* slug;
    };
    // Letters are lowercased beyond ASCII as well, runs of other characters collapse to one
    // hyphen, and hyphens at the ends go. When nothing is left, as with "***" or a lone no-break
    // space, the slug is "project".
    const Case cases[] = {
        {"  My Demo: Take #1\n", "my-demo-take-1"},
        {"***", "project"},
        {"", "project"},
        {" \u00a0 ", "project"},
        {"Caf\u00e9 \u00c9t\u00e9", "caf\u00e9-\u00e9t\u00e9"},
        {"--Hello--World--", "hello-world"},
        {"\u0394\u0395\u039b\u03a4\u0391 \u0662", "\u03b4\u03b5\u03bb\u03c4\u03b1-\u0662"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(TakeLayout::slug(item.name), item.slug);
    }
}

TEST(TakeLayout, QuickMoviesTakeTheFirstFreeFolderOfTheirMinute)
{
    const auto root = TestHome::path() / "rec";
    const auto berlin = zone("Europe/Berlin");
    auto& files = FileManager::standard();
    const auto day = root / "takes/2024/10/27";

    const auto first = TakeLayout::quickMovie(root, utc(2024, 10, 27, 0, 30, 10), berlin, files);
    EXPECT_EQ(first, day / "take-2024-10-27-0230/take-2024-10-27-0230.mp4");
    EXPECT_TRUE(std::filesystem::is_directory(first.parent_path()));
    EXPECT_EQ(TakeLayout::quickMovie(root, utc(2024, 10, 27, 0, 30, 40), berlin, files), first)
        << "an empty folder of the stem is reused";

    // A file inside the folder is what makes it taken; until then the same minute keeps returning
    // it.
    testing::writeText(first, "movie");
    // An hour later the clocks went back, so the wall-clock minute is the same one.
    const auto second = TakeLayout::quickMovie(root, utc(2024, 10, 27, 1, 30), berlin, files);
    EXPECT_EQ(second, day / "take-2024-10-27-0230-2/take-2024-10-27-0230-2.mp4");

    testing::writeText(second, "movie");
    // A plain file blocks a name just as a filled folder does, so the search passes -2 and -3 and
    // settles on -4.
    testing::writeText(day / "take-2024-10-27-0230-3", "a plain file takes the name");
    EXPECT_EQ(TakeLayout::quickMovie(root, utc(2024, 10, 27, 1, 30), berlin, files),
        day / "take-2024-10-27-0230-4/take-2024-10-27-0230-4.mp4");
}

TEST(TakeLayout, RefusesANewTakeWhenEveryNameOfTheMinuteIsTaken)
{
    const auto root = TestHome::path() / "rec";
    const auto day = root / "takes/2024/03/07";
    // Uses up all 999 names with plain files, so no candidate is left to create or reuse.
    for (const auto& candidate : TakeLayout::folderCandidates("take-2024-03-07-0915"))
        testing::writeText(day / candidate, "taken");
    const auto existing = day / "take-2024-03-07-0915-999";
    EXPECT_THAT([&] { (void)TakeLayout::quickMovie(root, utc(2024, 3, 7, 9, 15), zone("UTC"), FileManager::standard()); },
        testing::ThrowsError<UserError>("Every take name for take-2024-03-07-0915 is in use. Wait a minute and record again."));
    EXPECT_EQ(testing::readText(existing), "taken");
    // Project takes live in another folder, so the full day under takes/ does not make this call
    // raise UserError.
    EXPECT_THAT([&] {
        (void)TakeLayout::projectDirectory(root, utc(2024, 3, 7, 9, 15), "Demo", zone("UTC"), FileManager::standard());
    }, ::testing::Not(::testing::Throws<UserError>()));
}

TEST(TakeLayout, PathsFollowMovesExactlyThenByFolderPrefix)
{
    const std::vector<TakeLayout::MovePair> folderMove{{"/r/takes/a", "/r/projects/x/a"}};
    const std::vector<TakeLayout::MovePair> slashedMove{{"/r/takes/a/", "/r/projects/x/a/"}};
    EXPECT_EQ(TakeLayout::map("/r/takes/a/b.mp4", folderMove), "/r/projects/x/a/b.mp4");
    EXPECT_EQ(TakeLayout::map("/r/takes/a/b.mp4", slashedMove), "/r/projects/x/a/b.mp4");
    // A folder move applies only at a path separator: "/r/takes/ab.mp4" begins with "/r/takes/a"
    // but is not inside it.
    EXPECT_EQ(TakeLayout::map("/r/takes/ab.mp4", folderMove), "/r/takes/ab.mp4");
    EXPECT_EQ(TakeLayout::map("/r/takes/a", folderMove), "/r/projects/x/a");
    // An exact match beats a folder prefix even when listed later; going by list order would give
    // "/r/u/m.mp4".
    const std::vector<TakeLayout::MovePair> exactLater{{"/r/t", "/r/u"}, {"/r/t/m.mp4", "/r/z.mp4"}};
    EXPECT_EQ(TakeLayout::map("/r/t/m.mp4", exactLater), "/r/z.mp4");
    const std::vector<TakeLayout::MovePair> chain{{"/A", "/B"}, {"/B", "/C"}};
    EXPECT_EQ(TakeLayout::map("/A", chain), "/B") << "one step, no chaining";
    const std::vector<TakeLayout::Move> log{{"/r/t/m.mp4", "/r/n.mp4", "failed"}};
    EXPECT_EQ(TakeLayout::rewritten("/r/t/m.mp4", log), "/r/n.mp4") << "status plays no part";
}

} // namespace
} // namespace ostrel
