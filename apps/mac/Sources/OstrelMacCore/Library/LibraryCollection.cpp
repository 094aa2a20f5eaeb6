/*
 * Works out what the library page lists and counts, reading a library view without changing it.
 * For the browse column, passing() drops trashed takes, applies belongs() and the three filters,
 * and pairs each survivor with its date; shownTakes() then sorts the pairs. counts() and
 * tagCounts() tally the live takes in one pass. After an edit of a few takes, reshownTakes(),
 * recounted() and retagged() start from the earlier result and redo only the changed and removed
 * takes, translating indices with editedIndex(). This needs ascending edit lists, and dates that
 * answer as they did for the earlier result.
 */
#include "Library/LibraryCollection.hpp"

#include "Library/LibraryFolders.hpp"
#include "Library/LibraryTags.hpp"
#include "Library/LibraryTranscriptFilter.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <ctime>
#include <set>

namespace ostrel {

TakeDate LibraryCollections::recentCutoff(TakeDate now)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local {};
    if (!::localtime_r(&seconds, &local))
        return now;
    // The day may drop to zero or below; mktime() carries it into the month before. 3 March
    // becomes day -4, which is 24 February in a 28-day February.
    local.tm_mday -= 7;
    // With -1, mktime() works out daylight saving for the earlier day itself. Keeping the flag of
    // `now` would move the cutoff by an hour when the clocks changed during the week.
    local.tm_isdst = -1;
    const std::time_t earlier = std::mktime(&local);
    if (earlier == static_cast<std::time_t>(-1))
        return now;
    // Keep the sub-second part, so that the cutoff is exactly seven calendar days back.
    return std::chrono::system_clock::from_time_t(earlier) + (now - std::chrono::system_clock::from_time_t(seconds));
}

// Does not look at `trashed`: passing(), count() and counts() drop trashed takes before they ask.
// `date` matters to the recent collection alone, so callers pass none for the other kinds.
bool LibraryCollections::belongs(const LibraryTake& take, const LibraryCollection& collection,
    const std::optional<TakeDate>& date, TakeDate cutoff)
{
    switch (collection.kind) {
    case LibraryCollection::Kind::all:
        return true;
    case LibraryCollection::Kind::recent:
        return date && *date >= cutoff;
    case LibraryCollection::Kind::unfiled:
        return take.folderID.empty();
    case LibraryCollection::Kind::folder:
        return take.folderID == collection.folderID;
    case LibraryCollection::Kind::trash:
        return false;
    }
    return false;
}

namespace {

// Holds the date beside the take so that a sort asks for each date once and not at every
// comparison. The take is borrowed from the view and must not outlive its list of takes.
struct Dated {
    const LibraryTake* take;
    TakeDate key;
};

// Whether `a` is shown before `b`: by date, ties by path; takes without a date count as the
// distant past. Paths are unique, so the order is total.
bool shownBefore(const Dated& a, const Dated& b, bool newestFirst)
{
    if (a.key != b.key)
        return newestFirst ? a.key > b.key : a.key < b.key;
    // The tie-break turns round with the order, so oldest first is the exact reverse of newest
    // first. Of two takes with the same date, path "b" comes before "a" when the newest are first.
    return newestFirst ? a.take->path > b.take->path : a.take->path < b.take->path;
}

// The take's place in the order when it passes the collection and the filters; none otherwise.
// The date is read only where it is needed: for the recent collection, and for the order of the
// takes that pass.
std::optional<Dated> passing(const LibraryTake& take, const LibraryCollection& collection,
    const LibraryFilters& filters, const TakeDates& dates, TakeDate cutoff)
{
    if (take.trashed)
        return std::nullopt;
    // The outer optional says whether the date was asked for, the inner one whether the take has
    // one. This keeps a date already read for the recent collection from being read again below.
    std::optional<std::optional<TakeDate>> date;
    if (collection.kind == LibraryCollection::Kind::recent)
        date = dates(take.path);
    if (!LibraryCollections::belongs(take, collection, date.value_or(std::nullopt), cutoff))
        return std::nullopt;
    if (!LibraryTag::shows(take.tags, filters.tagQuery))
        return std::nullopt;
    if (!LibraryCategoryFilter::shows(take.categoryID, filters.categoryFilter))
        return std::nullopt;
    if (!LibraryTranscriptSearch::shows(take.title, take.transcript, filters.transcriptQuery))
        return std::nullopt;
    if (!date)
        date = dates(take.path);
    // An undated take gets the smallest time there is, which puts it last with the newest first
    // and first with the oldest first.
    return Dated {&take, date->value_or(TakeDate::min())};
}

// What one live take adds to the counts; `sign` -1 takes it away.
void count(LibraryCollections::Counts& counts, const LibraryTake& take, const TakeDates& dates, TakeDate cutoff,
    int sign)
{
    // A trashed row counts for nothing in either direction. A take that an edit moves to the trash
    // is thus taken away by its old row and not added back by its new one.
    if (take.trashed)
        return;
    counts.all += sign;
    const std::optional<TakeDate> date = dates(take.path);
    if (LibraryCollections::belongs(take, LibraryCollection::recent(), date, cutoff))
        counts.recent += sign;
    // Inserted in its sorted place, because setCutoff() and the removal below search `dated` by
    // halving.
    if (date && sign > 0)
        counts.dated.insert(std::upper_bound(counts.dated.begin(), counts.dated.end(), *date), *date);
    // Only the date values are held, so with several equal dates it does not matter which one
    // goes. A date that is not held removes nothing.
    if (date && sign < 0) {
        if (const auto held = std::lower_bound(counts.dated.begin(), counts.dated.end(), *date);
            held != counts.dated.end() && *held == *date)
            counts.dated.erase(held);
    }
    if (LibraryCollections::belongs(take, LibraryCollection::unfiled(), std::nullopt, cutoff)) {
        counts.unfiled += sign;
        return;
    }
    // A new folder starts at 0 through operator[]; one that comes back to 0 is erased, which keeps
    // folders without live takes absent from the map.
    if ((counts.folders[take.folderID] += sign) == 0)
        counts.folders.erase(take.folderID);
}

} // namespace

LibraryCollections::Counts LibraryCollections::counts(const LibraryView& library, const TakeDates& dates,
    TakeDate cutoff)
{
    Counts counts;
    for (const LibraryTake& take : library.takes) {
        if (take.trashed)
            continue;
        ++counts.all;
        const std::optional<TakeDate> date = dates(take.path);
        if (belongs(take, LibraryCollection::recent(), date, cutoff))
            ++counts.recent;
        // Appended unsorted and sorted once after the loop, which spares the shifting that a
        // sorted insert for each take would cost.
        if (date)
            counts.dated.push_back(*date);
        if (belongs(take, LibraryCollection::unfiled(), std::nullopt, cutoff))
            ++counts.unfiled;
        else
            ++counts.folders[take.folderID];
    }
    std::sort(counts.dated.begin(), counts.dated.end());
    return counts;
}

void LibraryCollections::Counts::setCutoff(TakeDate cutoff)
{
    // `dated` is ascending, so everything from the first date not before the cutoff is recent, the
    // same rule as in belongs(). With dates 1, 5, 5, 9 and cutoff 5 the search stops at position 1
    // and gives 4 - 1 = 3.
    recent = static_cast<int>(dated.end() - std::lower_bound(dated.begin(), dated.end(), cutoff));
}

int LibraryCollections::Counts::of(const LibraryCollection& collection) const
{
    switch (collection.kind) {
    case LibraryCollection::Kind::all:
        return all;
    case LibraryCollection::Kind::recent:
        return recent;
    case LibraryCollection::Kind::unfiled:
        return unfiled;
    case LibraryCollection::Kind::folder: {
        // belongs() matches an empty folder id with the unfiled takes, and those are never counted
        // under `folders`, so the answer has to come from `unfiled`.
        if (collection.folderID.empty())
            return unfiled;
        const auto found = folders.find(collection.folderID);
        return found == folders.end() ? 0 : found->second;
    }
    case LibraryCollection::Kind::trash:
        return 0;
    }
    return 0;
}

std::vector<const LibraryTake*> LibraryCollections::shownTakes(const LibraryView& library,
    const LibraryCollection& collection, const LibraryFilters& filters, const TakeDates& dates, TakeDate cutoff)
{
    // The takes are sorted and handed out as pointers: a library of tens of thousands of takes is
    // neither moved about at each step of the sort nor copied.
    std::vector<Dated> shown;
    for (const LibraryTake& take : library.takes) {
        if (std::optional<Dated> dated = passing(take, collection, filters, dates, cutoff))
            shown.push_back(*dated);
    }
    std::stable_sort(shown.begin(), shown.end(),
        [&filters](const Dated& a, const Dated& b) { return shownBefore(a, b, filters.newestFirst); });
    std::vector<const LibraryTake*> takes;
    takes.reserve(shown.size());
    for (const Dated& each : shown)
        takes.push_back(each.take);
    return takes;
}

// Each removed take before `index` moves it one place down, so the result is `index` less their
// number. With takes 1 and 4 removed, 3 becomes 2, 5 becomes 3, and 4 gives none. `removed` must
// be ascending and free of duplicates.
std::optional<std::size_t> LibraryCollections::editedIndex(const LibraryTakeEdits& edits, std::size_t index)
{
    const auto removed = std::lower_bound(edits.removed.begin(), edits.removed.end(), index);
    if (removed != edits.removed.end() && *removed == index)
        return std::nullopt;
    return index - static_cast<std::size_t>(removed - edits.removed.begin());
}

std::vector<const LibraryTake*> LibraryCollections::reshownTakes(const std::vector<const LibraryTake*>& shown,
    const LibraryView& before, const LibraryView& after, const LibraryTakeEdits& edits,
    const LibraryCollection& collection, const LibraryFilters& filters, const TakeDates& dates, TakeDate cutoff,
    std::vector<const LibraryTake*>* placed)
{
    const auto touched = [&edits](std::size_t index) {
        return std::binary_search(edits.changed.begin(), edits.changed.end(), index)
            || std::binary_search(edits.removed.begin(), edits.removed.end(), index);
    };
    // The untouched takes keep their order: each is found in the later view by its index alone.
    std::vector<const LibraryTake*> takes;
    // Room for every shown take and every changed one, so the inserts below do not reallocate.
    takes.reserve(shown.size() + edits.changed.size());
    for (const LibraryTake* take : shown) {
        // The index comes from pointer distance, so `shown` must point into the takes of this very
        // `before`, not of a copy, and that list must still be in place.
        const auto index = static_cast<std::size_t>(take - before.takes.data());
        // Removed takes end here. Changed ones are left out for now and judged afresh below, since
        // their new row may pass or fail the filters differently.
        if (touched(index))
            continue;
        if (const std::optional<std::size_t> later = editedIndex(edits, index))
            takes.push_back(&after.takes[*later]);
    }
    // Each changed take that passes goes where the order puts it, found by halving: a few dates read.
    for (const std::size_t index : edits.changed) {
        const std::optional<std::size_t> later = editedIndex(edits, index);
        if (!later || *later >= after.takes.size())
            continue;
        const std::optional<Dated> dated = passing(after.takes[*later], collection, filters, dates, cutoff);
        if (!dated)
            continue;
        // Halving works because `takes` is already in this order, which holds only if `shown` was
        // made with the same filters and dates. Among 1000 takes about ten dates are read.
        const auto place = std::partition_point(takes.begin(), takes.end(), [&](const LibraryTake* shownTake) {
            return shownBefore(Dated {shownTake, dates(shownTake->path).value_or(TakeDate::min())}, *dated,
                filters.newestFirst);
        });
        // The take goes in at once, so the next changed take is also placed in relation to it.
        takes.insert(place, dated->take);
        // Appended in the order of `edits.changed`, not in the order shown; what the list already
        // held stays.
        if (placed)
            placed->push_back(dated->take);
    }
    return takes;
}

LibraryCollections::Counts LibraryCollections::recounted(Counts counts, const LibraryView& before,
    const LibraryView& after, const LibraryTakeEdits& edits, const TakeDates& dates, TakeDate cutoff)
{
    // A removed take exists only in the earlier view, so its old row says what to take away.
    for (const std::size_t index : edits.removed) {
        if (index < before.takes.size())
            count(counts, before.takes[index], dates, cutoff, -1);
    }
    for (const std::size_t index : edits.changed) {
        const std::optional<std::size_t> later = editedIndex(edits, index);
        // An index that fits only one of the views is skipped whole, so that no row is taken away
        // without its successor being added.
        if (index >= before.takes.size() || !later || *later >= after.takes.size())
            continue;
        // The old row goes and the new one comes: a take moved from one folder to another lowers
        // the first count, raises the second and leaves `all` as it was.
        count(counts, before.takes[index], dates, cutoff, -1);
        count(counts, after.takes[*later], dates, cutoff, +1);
    }
    // The counts held may be of an earlier cutoff.
    counts.setCutoff(cutoff);
    return counts;
}

std::string LibraryCollections::collectionTitle(const LibraryView& library, const LibraryCollection& collection)
{
    switch (collection.kind) {
    case LibraryCollection::Kind::all:
        return "All takes";
    case LibraryCollection::Kind::recent:
        return "Recent";
    case LibraryCollection::Kind::unfiled:
        return "Unfiled";
    case LibraryCollection::Kind::trash:
        return "Trash";
    case LibraryCollection::Kind::folder:
        break;
    }
    const auto folder = std::find_if(library.folders.begin(), library.folders.end(),
        [&collection](const LibraryFolder& each) { return each.id == collection.folderID; });
    return folder == library.folders.end() ? "Folder" : folderButtonLabel(*folder);
}

std::string LibraryCollections::folderButtonLabel(const LibraryFolder& folder)
{
    std::string name = trimmed(folder.name);
    return name.empty() ? folder.id : name;
}

std::string LibraryCollections::folderName(const LibraryView& library, const LibraryTake& take)
{
    if (take.folderID.empty())
        return {};
    for (const LibraryFolder& folder : library.folders) {
        if (folder.id == take.folderID)
            return folderButtonLabel(folder);
    }
    return {};
}

std::vector<std::string> LibraryCollections::liveTags(const LibraryView& library)
{
    return liveTags(tagCounts(library));
}

static void countTags(LibraryCollections::TagCounts& counts, const LibraryTake& take, int sign)
{
    if (take.trashed)
        return;
    // A tag that a take lists twice counts twice, and taking the take away removes both. Erasing
    // at 0 or below keeps the keys equal to the tags in use.
    for (const std::string& tag : take.tags) {
        if ((counts[tag] += sign) <= 0)
            counts.erase(tag);
    }
}

LibraryCollections::TagCounts LibraryCollections::tagCounts(const LibraryView& library)
{
    TagCounts counts;
    for (const LibraryTake& take : library.takes)
        countTags(counts, take, +1);
    return counts;
}

std::vector<std::string> LibraryCollections::liveTags(const TagCounts& counts)
{
    std::vector<std::string> tags;
    tags.reserve(counts.size());
    // The map is ordered by key and holds each key once, so the list needs no sorting and has no
    // duplicates.
    for (const auto& [tag, count] : counts)
        tags.push_back(tag);
    return tags;
}

// Works as recounted() does, old rows out and new rows in, but needs no dates or cutoff because
// tags depend on neither.
LibraryCollections::TagCounts LibraryCollections::retagged(TagCounts counts, const LibraryView& before,
    const LibraryView& after, const LibraryTakeEdits& edits)
{
    for (const std::size_t index : edits.removed) {
        if (index < before.takes.size())
            countTags(counts, before.takes[index], -1);
    }
    for (const std::size_t index : edits.changed) {
        const std::optional<std::size_t> later = editedIndex(edits, index);
        if (index >= before.takes.size() || !later || *later >= after.takes.size())
            continue;
        countTags(counts, before.takes[index], -1);
        countTags(counts, after.takes[*later], +1);
    }
    return counts;
}

} // namespace ostrel
