/*
 * Collects the movies under a folder and returns them as takes in the standard order of their file
 * names. The walk goes depth first, adding a folder's own movies before those of its subfolders,
 * and leaves out movies that the folder's IsoPlan lists as sources. Sorting happens once, after
 * the whole walk.
 */
#include "Capture/TakeFinder.hpp"

#include "Capture/IsoPlan.hpp"
#include "Support/FileManager.hpp"
#include "Support/StandardOrder.hpp"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <set>

namespace ostrel {

namespace fs = std::filesystem;

// The starting folder is level 0, so eight levels are listed. A project session folder,
// projects/slug/year/month/day/name, sits at level 6.
static constexpr int deepestLevel = 7;

static bool isMovieName(const fs::path& name)
{
    auto extension = name.extension().string();
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can hold in non-ASCII names.
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return extension == ".mp4" || extension == ".mov" || extension == ".m4v";
}

static bool isHidden(const fs::path& entry)
{
    const auto name = entry.filename().string();
    return !name.empty() && name.front() == '.';
}

static std::vector<fs::path> entriesOf(const fs::path& folder, const FileManager& fileManager)
{
    try {
        return fileManager.contentsOfDirectory(folder);
    } catch (const std::exception&) {
        // A folder that can't be listed counts as empty, so the rest of the walk goes on.
        return {};
    }
}

static void walk(const fs::path& folder, int depth, const FileManager& fileManager, std::vector<fs::path>& found)
{
    if (depth > deepestLevel)
        return;
    const auto entries = entriesOf(folder, fileManager);
    std::set<std::string> sources;
    bool sourcesRead = false;
    std::vector<fs::path> folders;
    for (const auto& entry : entries) {
        if (isHidden(entry))
            continue;
        if (fileManager.isDirectory(entry)) {
            if (entry.filename() != "take-layout.json")
                folders.push_back(entry);
            continue;
        }
        if (!isMovieName(entry) || !fileManager.exists(entry))
            continue;
        // The source list is read at most once per folder, and only when a movie turns up there.
        if (!sourcesRead) {
            sources = IsoPlan::sourcePaths(folder, fileManager);
            sourcesRead = true;
        }
        if (!sources.empty() && sources.contains(IsoPlan::canonical(entry.string())))
            continue;
        found.push_back(entry);
    }
    for (const auto& child : folders)
        walk(child, depth + 1, fileManager, found);
}

std::vector<TakeFile> TakeFinder::files(const fs::path& folder, const FileManager& fileManager)
{
    std::vector<fs::path> found;
    walk(folder, 0, fileManager, found);
    std::vector<std::string> names;
    names.reserve(found.size());
    for (const auto& movie : found)
        names.push_back(movie.filename().string());
    const auto keys = StandardOrder::keys(names);
    std::vector<std::size_t> order(found.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted rather than paths, so each key stays matched to its movie. Equal names in
    // different folders keep the order of the walk.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t lhs, std::size_t rhs) { return keys[lhs] < keys[rhs]; });
    std::vector<TakeFile> takes;
    takes.reserve(found.size());
    for (const auto index : order)
        takes.push_back({found[index]});
    return takes;
}

} // namespace ostrel
