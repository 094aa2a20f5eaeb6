/*
 * Checks how a library view is narrowed to a collection, filtered, sorted, counted and titled.
 * Takes come from small builders, and their dates from a lookup function passed in beside the
 * view, so no files are needed. shownTakes returns pointers into the view it was given, which must
 * therefore outlive the result. The largest test edits a few takes and compares the results
 * carried over by reshownTakes, recounted and retagged with those worked out from scratch.
 */
#include "Library/LibraryCollection.hpp"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using LC = LibraryCollection;

// Fixed moments keep the tests independent of the clock. The cutoff lies 168 hours, or seven days,
// before now.
const TakeDate now = TakeDate {} + 20000h;
const TakeDate cutoff = now - 168h;

LibraryTake take(std::string path, std::string folder = {}, std::vector<std::string> tags = {})
{
    LibraryTake take;
    take.path = std::move(path);
    take.folderID = std::move(folder);
    take.tags = std::move(tags);
    return take;
}

// Builds the date lookup from a map, which moves into the returned function so that it outlives
// this call. A path not in the map has no date.
TakeDates datesOf(std::map<std::string, TakeDate> dates)
{
    return [dates = std::move(dates)](const std::string& path) -> std::optional<TakeDate> {
        const auto found = dates.find(path);
        return found == dates.end() ? std::nullopt : std::optional(found->second);
    };
}

// Reduces the result to paths, so that a failed comparison prints readable names and the order is
// checked along with the content.
std::vector<std::string> paths(const std::vector<const LibraryTake*>& takes)
{
    std::vector<std::string> paths;
    for (const LibraryTake* each : takes)
        paths.push_back(each->path);
    return paths;
}

// Four live takes and a trashed one. /t/c.mov is filed in a folder the view does not list,
// folder-2 has a blank name, and the trash holds an item that is no row in takes. Other tests
// index into takes, so the order matters.
LibraryView shelf()
{
    LibraryView view;
    view.folders = {{"folder-1", " Demos ", ""}, {"folder-2", "  ", ""}};
    LibraryTake trashed = take("/t/trashed.mov", "", {"Old"});
    trashed.trashed = true;
    view.takes = {take("/t/a.mov"), take("/t/b.mov", "folder-1"), take("/t/c.mov", "folder-gone"),
        take("/t/missing.mov"), trashed};
    view.trash = {{"trash-1", "take", "/t/x.mov", ""}};
    return view;
}

TEST(LibraryCollection, CountsLiveTakesPerCollection)
{
    const LibraryView view = shelf();
    // b.mov is one second too old and missing.mov has no date, which leaves a.mov, exactly at the
    // cutoff, and c.mov as the two recent takes. The trashed row is dated now, so only its flag
    // keeps it out.
    const TakeDates dates = datesOf({{"/t/a.mov", cutoff}, {"/t/b.mov", cutoff - 1s}, {"/t/c.mov", now},
        {"/t/trashed.mov", now}});
    const struct {
        const char* label;
        LC collection;
        int count;
    } cases[] = {
        {"all leaves out the trashed row", LC::all(), 4},
        {"recent includes the cutoff itself and never a take without a date", LC::recent(), 2},
        {"unfiled excludes a folder id that names a removed folder", LC::unfiled(), 2},
        {"a folder by exact id", LC::folder("folder-1"), 1},
        {"a folder no live take is filed in", LC::folder("folder-2"), 0},
        {"the trash holds no take although it has items", LC::trash(), 0},
    };
    const LibraryCollections::Counts counts = LibraryCollections::counts(view, dates, cutoff);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(counts.of(each.collection), each.count);
    }
}

TEST(LibraryCollection, SortsByDateThenPathWithUndatedTakesAtTheOldEnd)
{
    LibraryView view;
    view.takes = {take("/t/a.mov"), take("/t/b.mov"), take("/t/c.mov"), take("/t/undated.mov")};
    // a.mov and b.mov share a date, so their paths decide. Newest first puts the later path,
    // b.mov, ahead, and the other direction is the exact reverse, undated take included.
    const TakeDates dates = datesOf({{"/t/a.mov", now}, {"/t/b.mov", now}, {"/t/c.mov", now + 1s}});
    LibraryFilters filters;
    EXPECT_EQ(paths(LibraryCollections::shownTakes(view, LC::all(), filters, dates, cutoff)),
        (std::vector<std::string> {"/t/c.mov", "/t/b.mov", "/t/a.mov", "/t/undated.mov"}));
    filters.newestFirst = false;
    EXPECT_EQ(paths(LibraryCollections::shownTakes(view, LC::all(), filters, dates, cutoff)),
        (std::vector<std::string> {"/t/undated.mov", "/t/a.mov", "/t/b.mov", "/t/c.mov"}));
}

TEST(LibraryCollection, FiltersByTagCategoryAndTranscript)
{
    LibraryView view;
    LibraryTake demo = take("/t/demo.mov", "", {"Demonstration"});
    demo.categoryID = "cat-1";
    demo.transcript = "hello world";
    view.takes = {demo, take("/t/plain.mov")};
    // With no dates at all the order falls to the paths, descending, which is why plain.mov comes
    // before demo.mov below.
    const TakeDates none = datesOf({});
    // The filter values stand in the order tag, category id, transcript query, newest first. Tags
    // match on part of the text and the transcript on a trimmed query, both ignoring case; a query
    // of spaces filters nothing.
    const struct {
        const char* label;
        LibraryFilters filters;
        std::vector<std::string> shown;
    } cases[] = {
        {"no filter", {}, {"/t/plain.mov", "/t/demo.mov"}},
        {"a lower-case part of a capitalised tag", {"demo", "", "", true}, {"/t/demo.mov"}},
        {"a tag matching nothing", {"zzz", "", "", true}, {}},
        {"a category", {"", "cat-1", "", true}, {"/t/demo.mov"}},
        {"an unknown category", {"", "cat-9", "", true}, {}},
        {"transcript words", {"", "", " WORLD ", true}, {"/t/demo.mov"}},
        {"a transcript query of spaces", {"", "", "   ", true}, {"/t/plain.mov", "/t/demo.mov"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(paths(LibraryCollections::shownTakes(view, LC::all(), each.filters, none, cutoff)), each.shown);
    }
}

// Forty takes: some filed, some undated, many sharing a date (their order is by path), titles a
// transcript query finds in some.
LibraryView manyTakes()
{
    LibraryView view;
    // Every third index is unfiled and every fifth is titled "needle". Index 0 is both, so
    // trashing it touches the unfiled count and the query's result at once.
    for (int index = 0; index < 40; ++index) {
        LibraryTake each = take("/t/take-" + std::to_string(10 + index) + ".mov", index % 3 ? "folder-1" : "",
            {"tag-" + std::to_string(index % 4)});
        // A tag on a single take: trashing index 22 must remove it from the tag counts entirely
        // instead of leaving it at zero.
        if (index == 22)
            each.tags.push_back("only-22");
        each.title = index % 5 ? "Take" : "needle";
        view.takes.push_back(std::move(each));
    }
    return view;
}

// Four dates, by the last digit of the take's number, wherever its file is; the oldest not recent.
TakeDate dateOf(const std::string& path)
{
    // The fifth character from the end is the digit before ".mov". For take-13.mov that is '3',
    // code 51, and 51 % 4 is 3, so the take is 180 hours old and falls outside the 168-hour
    // cutoff.
    return now - std::chrono::hours(60 * (path[path.size() - 5] % 4));
}

// A view carried over a rename, a filing or a trash gives exactly the order, the counts and the
// tags worked out anew, in every collection either way round, and reads the dates of a few takes, not of all.
TEST(LibraryCollection, AnEditOfAFewTakesIsCarriedOverAsWorkedOutAnew)
{
    const LibraryView before = manyTakes();
    int lookups = 0;
    const TakeDates dates = [&lookups](const std::string& path) -> std::optional<TakeDate> {
        // Counts each date read, so the test can tell carrying over from sorting everything again.
        ++lookups;
        // Leaves takes 17, 27, 37 and 47 undated, so the edits also meet takes without a place in
        // the date order. Index 7, renamed below, is take 17.
        if (path.ends_with("7.mov"))
            return std::nullopt;
        return dateOf(path);
    };
    const auto renamed = [](LibraryTake take, std::string title) {
        take.title = std::move(title);
        return take;
    };
    // substr(3) drops "/t/", so /t/take-19.mov becomes /t/folder-1/take-19.mov. The last digit
    // stays, and with it the date.
    const auto filed = [](LibraryTake take) {
        take.path = "/t/folder-1/" + take.path.substr(3);
        take.folderID = "folder-1";
        return take;
    };
    // Indexes in edits refer to the view before the edit, for changed and removed takes alike, and
    // rows runs parallel to the changed ones.
    const struct {
        const char* label;
        LibraryTakeEdits edits;
        std::vector<LibraryTake> rows; // the changed ones' new rows
    } cases[] = {
        {"a rename the transcript query now finds", {{7}, {}}, {renamed(before.takes[7], "a needle")}},
        {"a rename the query no longer finds", {{5}, {}}, {renamed(before.takes[5], "Haystack")}},
        {"a filing that moves the take to a new path and folder", {{9}, {}}, {filed(before.takes[9])}},
        {"two takes trashed", {{}, {0, 22}}, {}},
        {"a filing beside a trash", {{3, 30}, {4}}, {filed(before.takes[3]), filed(before.takes[30])}},
    };
    const LibraryFilters query {"", "", "needle", true};
    for (const auto& each : cases) {
        LibraryView after = before;
        // Replacements come before removals, while the old indexes still hold.
        for (std::size_t changed = 0; changed < each.edits.changed.size(); ++changed)
            after.takes[each.edits.changed[changed]] = each.rows[changed];
        // Removes from the back: erasing index 0 first would shift the rest, and 22 would then hit
        // the take that was at 23.
        for (auto removed = each.edits.removed.rbegin(); removed != each.edits.removed.rend(); ++removed)
            after.takes.erase(after.takes.begin() + static_cast<std::ptrdiff_t>(*removed));
        for (const LC& collection : {LC::all(), LC::recent(), LC::unfiled(), LC::folder("folder-1")}) {
            for (LibraryFilters filters : {LibraryFilters {}, query}) {
                for (const bool newestFirst : {true, false}) {
                    SCOPED_TRACE(std::string(each.label) + ", " + LibraryCollections::collectionTitle(before, collection)
                        + (filters.isSet() ? ", the query" : "") + (newestFirst ? ", newest first" : ", oldest first"));
                    filters.newestFirst = newestFirst;
                    const auto shown = LibraryCollections::shownTakes(before, collection, filters, dates, cutoff);
                    // Reset here so that the full pass just above is not counted; the limit of 20
                    // is half of the forty takes.
                    lookups = 0;
                    const auto carried = LibraryCollections::reshownTakes(shown, before, after, each.edits, collection,
                        filters, dates, cutoff);
                    EXPECT_LE(lookups, 20) << "the dates of a few takes, not of every one";
                    EXPECT_EQ(paths(carried), paths(LibraryCollections::shownTakes(after, collection, filters, dates, cutoff)));
                    // Comparing paths would not notice pointers into the earlier view, since its
                    // takes mostly have the same paths. Such pointers would dangle once that view
                    // is gone.
                    for (const LibraryTake* take : carried)
                        EXPECT_TRUE(take >= after.takes.data() && take < after.takes.data() + after.takes.size())
                            << "a take of the later view";
                }
            }
        }
        // Counted at a cutoff a day earlier: the recent ones follow the later one.
        auto counted = LibraryCollections::recounted(LibraryCollections::counts(before, dates, cutoff - 24h), before,
            after, each.edits, dates, cutoff);
        const auto fresh = LibraryCollections::counts(after, dates, cutoff);
        SCOPED_TRACE(each.label);
        EXPECT_EQ(std::tuple(counted.all, counted.recent, counted.unfiled, counted.folders, counted.dated),
            std::tuple(fresh.all, fresh.recent, fresh.unfiled, fresh.folders, fresh.dated));
        // The new cutoff is 68 hours before now, so takes 60 hours old stay recent and those of
        // 120 hours drop out. The counts manage this without being given the view again.
        counted.setCutoff(cutoff + 100h);
        EXPECT_EQ(counted.recent, LibraryCollections::counts(after, dates, cutoff + 100h).recent);
        EXPECT_EQ(LibraryCollections::retagged(LibraryCollections::tagCounts(before), before, after, each.edits),
            LibraryCollections::tagCounts(after));
    }
}

TEST(LibraryCollection, TitlesFoldersByTrimmedNameOrId)
{
    // The three folder titles cover a name that is trimmed, a blank name replaced by the id, and
    // an unknown folder, which gets a general word.
    const LibraryView view = shelf();
    EXPECT_EQ(LibraryCollections::collectionTitle(view, LC::folder("folder-1")), "Demos");
    EXPECT_EQ(LibraryCollections::collectionTitle(view, LC::folder("folder-2")), "folder-2");
    EXPECT_EQ(LibraryCollections::collectionTitle(view, LC::folder("folder-gone")), "Folder");
    EXPECT_EQ(LibraryCollections::collectionTitle(view, LC::unfiled()), "Unfiled");
    EXPECT_EQ(LibraryCollections::folderName(view, view.takes[2]), "") << "a removed folder has no name";
}

TEST(LibraryCollection, ListsEachLiveTagOnceInCodePointOrder)
{
    LibraryView view = shelf();
    // "demo" occurs twice on one take and again on the next, yet is listed once. Capitals sort
    // before small letters by code point, so "Zed" precedes "demo".
    view.takes[0].tags = {"demo", "Zed", "demo"};
    view.takes[1].tags = {"Alpha", "demo"};
    EXPECT_EQ(LibraryCollections::liveTags(view), (std::vector<std::string> {"Alpha", "Zed", "demo"}))
        << "the trashed take's tag gets no chip";
}

TEST(LibraryCollection, RecentCutoffIsSevenCalendarDaysBack)
{
    // The quarter second gives the moment a fraction, as a real clock reading would have. Seven
    // days are 168 hours, and the bounds allow one hour either way.
    const TakeDate moment = std::chrono::system_clock::from_time_t(1'780'000'000) + 250ms;
    const auto back = moment - LibraryCollections::recentCutoff(moment);
    EXPECT_GE(back, 167h);
    EXPECT_LE(back, 169h) << "a daylight-saving change moves it by an hour at most";
}

} // namespace
} // namespace ostrel
