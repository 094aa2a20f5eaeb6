// The collections of the library page: all takes, the recent ones, the unfiled ones, one per
// folder, and the trash. Which takes are live, how many each collection holds, which takes the
// browse column shows under the page's three filters and in which order, and the titles of
// collections and folders. Read-only computations over a library view; the page keeps the order
// and the counts while nothing they depend on changed. The counts of all collections come from
// one pass over the takes.
//
// A take's date is the date of its movie file; the caller supplies it (the thumbnail cache on the
// page, fixed dates in tests). Pure apart from the local calendar; nothing throws. Any thread.
#pragma once

#include "Library/LibraryView.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ostrel {

struct LibraryCollection {
    enum class Kind { folder, all, recent, unfiled, trash };

    Kind kind = Kind::all;
    std::string folderID; // only for Kind::folder

    [[nodiscard]] static LibraryCollection folder(std::string id) { return {Kind::folder, std::move(id)}; }
    [[nodiscard]] static LibraryCollection all() { return {}; }
    [[nodiscard]] static LibraryCollection recent() { return {Kind::recent, {}}; }
    [[nodiscard]] static LibraryCollection unfiled() { return {Kind::unfiled, {}}; }
    [[nodiscard]] static LibraryCollection trash() { return {Kind::trash, {}}; }

    bool operator==(const LibraryCollection&) const = default;
};

// The three filters of the browse column and its order.
struct LibraryFilters {
    std::string tagQuery;
    std::string categoryFilter; // a category id; empty for all categories
    std::string transcriptQuery;
    bool newestFirst = true;

    bool operator==(const LibraryFilters&) const = default;

    // Whether any filter holds text; white space alone counts, as the empty state reads it.
    [[nodiscard]] bool isSet() const
    {
        return !tagQuery.empty() || !categoryFilter.empty() || !transcriptQuery.empty();
    }
};

using TakeDate = std::chrono::system_clock::time_point;
// The date of the take at a path; none when its file cannot be read.
using TakeDates = std::function<std::optional<TakeDate>(const std::string& path)>;

// How a view made from another by the page's own edit of a few takes differs from it: the takes at
// `changed` (indices into the earlier view's takes) have new rows at their places, those at
// `removed` are gone, and every other take is the earlier one, in the same order. Both ascending.
struct LibraryTakeEdits {
    std::vector<std::size_t> changed;
    std::vector<std::size_t> removed;
};

namespace LibraryCollections {

// Seven calendar days before `now` in the local calendar (daylight saving applied); `now` when the
// calendar cannot give that date.
[[nodiscard]] TakeDate recentCutoff(TakeDate now);

// Whether a live take belongs: recent needs a date not before the cutoff; unfiled an empty folder
// id (a folder id that names a removed folder is not unfiled); the trash holds no take.
[[nodiscard]] bool belongs(const LibraryTake& take, const LibraryCollection& collection,
    const std::optional<TakeDate>& date, TakeDate cutoff);

// The live takes of every collection, as one pass over the takes counts them.
struct Counts {
    int all = 0;
    int recent = 0;
    int unfiled = 0;
    std::unordered_map<std::string, int> folders; // by folder id; a folder with no live take is absent
    // The dates of the live takes that have one, oldest first: `recent` under a later cutoff is
    // counted from them without a look at any take (the cutoff moves every second).
    std::vector<TakeDate> dated;

    // The counts under another cutoff.
    void setCutoff(TakeDate cutoff);

    // The live takes of a collection; 0 for the trash, whatever it holds.
    [[nodiscard]] int of(const LibraryCollection& collection) const;
};
[[nodiscard]] Counts counts(const LibraryView& library, const TakeDates& dates, TakeDate cutoff);

// The live takes of the collection that pass the tag, category and transcript filters, newest
// first (or oldest first) by date, ties by path; takes without a date count as the distant past.
// The takes are those of `library`, valid while it is.
[[nodiscard]] std::vector<const LibraryTake*> shownTakes(const LibraryView& library, const LibraryCollection& collection,
    const LibraryFilters& filters, const TakeDates& dates, TakeDate cutoff);

// The index in the later view of the earlier view's take at `index`; none for a removed take.
[[nodiscard]] std::optional<std::size_t> editedIndex(const LibraryTakeEdits& edits, std::size_t index);

// `shown`, the shown takes of `before`, carried over to `after` (made from `before` by `edits`)
// under the same collection, filters, dates and cutoff: exactly what shownTakes() gives for
// `after`, but the takes that did not change keep their places without a look at their dates, and
// only a changed take is placed anew (where it passes; `placed`, when given, gets those). The takes
// are those of `after`.
[[nodiscard]] std::vector<const LibraryTake*> reshownTakes(const std::vector<const LibraryTake*>& shown,
    const LibraryView& before, const LibraryView& after, const LibraryTakeEdits& edits,
    const LibraryCollection& collection, const LibraryFilters& filters, const TakeDates& dates, TakeDate cutoff,
    std::vector<const LibraryTake*>* placed = nullptr);

// `counts`, the counts of `before`, carried over to `after` in the same way: only the changed and
// removed takes are counted again.
[[nodiscard]] Counts recounted(Counts counts, const LibraryView& before, const LibraryView& after,
    const LibraryTakeEdits& edits, const TakeDates& dates, TakeDate cutoff);

// "All takes", "Recent", "Unfiled", "Trash", or the folder's label ("Folder" for a folder the
// catalog no longer holds).
[[nodiscard]] std::string collectionTitle(const LibraryView& library, const LibraryCollection& collection);

// The folder's trimmed name; its id, untrimmed, when the name is blank.
[[nodiscard]] std::string folderButtonLabel(const LibraryFolder& folder);

// The label of the folder a take is filed in; empty for no folder or an unknown one.
[[nodiscard]] std::string folderName(const LibraryView& library, const LibraryTake& take);

// The tags of the live takes, each once, in code-point order.
[[nodiscard]] std::vector<std::string> liveTags(const LibraryView& library);

// How many times the live takes carry each tag; its keys are liveTags().
using TagCounts = std::map<std::string, int>;
[[nodiscard]] TagCounts tagCounts(const LibraryView& library);
[[nodiscard]] std::vector<std::string> liveTags(const TagCounts& counts);
// `counts`, of `before`, carried over to `after` as recounted() carries the counts.
[[nodiscard]] TagCounts retagged(TagCounts counts, const LibraryView& before, const LibraryView& after,
    const LibraryTakeEdits& edits);

} // namespace LibraryCollections
} // namespace ostrel
