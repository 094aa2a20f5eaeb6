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
    local.tm_mday -= 7;
    local.tm_isdst = -1;
    const std::time_t earlier = std::mktime(&local);
    if (earlier == static_cast<std::time_t>(-1))
        return now;
    // Keep the sub-second part, so that the cutoff is exactly seven calendar days back.
    return std::chrono::system_clock::from_time_t(earlier) + (now - std::chrono::system_clock::from_time_t(seconds));
}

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

LibraryCollections::Counts LibraryCollections::counts(const LibraryView& library, const TakeDates& dates,
    TakeDate cutoff)
{
    Counts counts;
    for (const LibraryTake& take : library.takes) {
        if (take.trashed)
            continue;
        ++counts.all;
        if (belongs(take, LibraryCollection::recent(), dates(take.path), cutoff))
            ++counts.recent;
        if (belongs(take, LibraryCollection::unfiled(), std::nullopt, cutoff))
            ++counts.unfiled;
        else
            ++counts.folders[take.folderID];
    }
    return counts;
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
    struct Dated {
        const LibraryTake* take;
        TakeDate key;
    };
    std::vector<Dated> shown;
    for (const LibraryTake& take : library.takes) {
        if (take.trashed)
            continue;
        // The date is read only where it is needed: for the recent collection, and for the order
        // of the takes that pass.
        std::optional<std::optional<TakeDate>> date;
        if (collection.kind == LibraryCollection::Kind::recent)
            date = dates(take.path);
        if (!belongs(take, collection, date.value_or(std::nullopt), cutoff))
            continue;
        if (!LibraryTag::shows(take.tags, filters.tagQuery))
            continue;
        if (!LibraryCategoryFilter::shows(take.categoryID, filters.categoryFilter))
            continue;
        if (!LibraryTranscriptSearch::shows(take.title, take.transcript, filters.transcriptQuery))
            continue;
        if (!date)
            date = dates(take.path);
        shown.push_back({&take, date->value_or(TakeDate::min())});
    }
    std::stable_sort(shown.begin(), shown.end(), [&filters](const Dated& a, const Dated& b) {
        if (a.key != b.key)
            return filters.newestFirst ? a.key > b.key : a.key < b.key;
        return filters.newestFirst ? a.take->path > b.take->path : a.take->path < b.take->path;
    });
    std::vector<const LibraryTake*> takes;
    takes.reserve(shown.size());
    for (const Dated& each : shown)
        takes.push_back(each.take);
    return takes;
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
    std::set<std::string> tags;
    for (const LibraryTake& take : library.takes) {
        if (!take.trashed)
            tags.insert(take.tags.begin(), take.tags.end());
    }
    return {tags.begin(), tags.end()};
}

} // namespace ostrel
