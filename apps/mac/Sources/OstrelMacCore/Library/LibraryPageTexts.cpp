/*
 * Builds the wording of the library page from a library view and its takes, changing nothing it is
 * given. Lines of several parts are gathered in a list first and then run through one joining
 * helper, so a part that is missing leaves no stray separator. Titles, folder names and the
 * shortened home path come from shared helpers. Facts that need the disk, such as the free bytes
 * or whether a track's file is there, are passed in by the caller.
 */
#include "Library/LibraryPageTexts.hpp"

#include "Library/LibraryCollection.hpp"
#include "Library/LibraryTags.hpp"
#include "Support/HomeDisplay.hpp"
#include "Support/Text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace ostrel {

namespace {

// The separator goes in only once the text holds something, so empty leading parts add nothing:
// "", "a" and "b" with ", " give "a, b".
std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty())
            text.append(separator);
        text.append(part);
    }
    return text;
}

} // namespace

std::string LibraryPageTexts::storageFolder(std::string_view folder, std::string_view home)
{
    if (folder.empty())
        return "Not set";
    return HomeDisplay::abbreviated(folder, home);
}

std::optional<LibraryPageTexts::StorageReading> LibraryPageTexts::storage(std::uintmax_t available,
    std::uintmax_t total)
{
    if (total < 1)
        return std::nullopt;
    // Both counts become doubles before the division, since whole-number division would give 0 for
    // a partly used disk. With 123e9 of 500e9 bytes available, used is 0.754 and the line reads
    // "123 GB free". The clamp holds the share at 0 when more is reported available than the
    // total.
    const double used = 1.0 - static_cast<double>(available) / static_cast<double>(total);
    return StorageReading {fmt::format("{:.0f} GB free", static_cast<double>(available) / 1e9),
        std::clamp(used, 0.0, 1.0)};
}

std::string LibraryPageTexts::headerSubtitle(std::size_t count, std::string_view totalText)
{
    std::string text = fmt::format("{} {}", count, count == 1 ? "take" : "takes");
    if (!totalText.empty())
        text.append(" · ").append(totalText);
    return text.append(" · ");
}

std::string LibraryPageTexts::trashLine(const LibraryTrash& item, const TimeZone& timeZone)
{
    // A project entry without a name falls through to the last line and reads "project" and its
    // path.
    if (item.kind == "project" && !item.name.empty())
        return std::string("project ").append(item.name);
    if (item.kind == "take")
        return LibraryRename::shownTitle(item.path, item.name, timeZone);
    return std::string(item.kind).append(" ").append(item.path);
}

std::string LibraryPageTexts::cardMeta(const LibraryView& library, const LibraryTake& take, std::string_view dateText)
{
    std::vector<std::string> parts;
    const auto category = std::find_if(library.categories.begin(), library.categories.end(),
        [&take](const LibraryCategory& each) { return each.id == take.categoryID; });
    // A category id that is not in the list counts as no category, so the folder gets its turn.
    if (category != library.categories.end())
        parts.push_back(category->name.empty() ? category->id : category->name);
    else if (std::string folder = LibraryCollections::folderName(library, take); !folder.empty())
        parts.push_back(std::move(folder));
    if (!dateText.empty())
        parts.emplace_back(dateText);
    if (!take.tags.empty())
        parts.push_back(joined(take.tags, ", "));
    return parts.empty() ? " " : joined(parts, " · ");
}

std::string LibraryPageTexts::takeLine(const LibraryView& library, const LibraryTake& take,
    std::string_view shownTitle)
{
    std::vector<std::string> parts {std::string(shownTitle)};
    if (std::string folder = LibraryCollections::folderName(library, take); !folder.empty())
        parts.push_back(std::string("Folder · ").append(folder));
    if (!take.tags.empty())
        parts.push_back(joined(take.tags, ", "));
    return joined(parts, " · ");
}

std::vector<LibraryPageTexts::TrackLine> LibraryPageTexts::trackLines(const LibraryTake& take,
    const std::function<bool(const std::string&)>& exists)
{
    static const std::map<std::string, std::string, std::less<>> roles
        = {{"screen", "Screen"}, {"camera", "Camera"}, {"mic", "Microphone"}, {"composite", "Session movie"}};
    std::vector<TrackLine> lines;
    for (const StudioTrack& track : take.tracks) {
        const auto role = roles.find(track.role);
        const std::string path = trimmed(track.path);
        // A path that ends in a slash has an empty file name; the whole path is shown then.
        std::string file = std::filesystem::path(path).filename().string();
        lines.push_back({role == roles.end() ? track.role : role->second, file.empty() ? path : std::move(file),
            exists(path)});
    }
    return lines;
}

std::optional<std::string> LibraryPageTexts::editRefusal(const LibraryView& library)
{
    if (!library.readOnly)
        return std::nullopt;
    return "Read-only while the studio catalog cannot be read: mend it or move it aside to rename, move, tag or"
           " trash takes.";
}

LibraryPageTexts::EmptyState LibraryPageTexts::emptyState(bool filterSet)
{
    if (filterSet)
        return {"No takes match", "Clear the search, the tag, or the category to see more takes.", true};
    return {"Nothing recorded here yet", "Record a take, or move takes from Unfiled into this folder.", false};
}

std::optional<std::string> LibraryPageTexts::recordHint(std::string_view caption)
{
    constexpr std::string_view lead = "Record · ";
    std::string key(caption);
    // "Record · R" is cut to "R" and becomes "R record". Each round shortens the key, so the loop
    // ends; "Record · " alone leaves it empty and gives no hint.
    for (std::size_t at = key.find(lead); at != std::string::npos; at = key.find(lead))
        key.erase(at, lead.size());
    // Without a key the caption is the word alone; "Record record" would say nothing.
    if (key == caption || key.empty())
        return std::nullopt;
    return key.append(" record");
}

} // namespace ostrel
