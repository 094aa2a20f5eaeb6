/*
 * Finds unfinished ".part" files from before this start and turns each into its movie. leftParts()
 * gathers candidates from two sources, the paths named by the recovery journal and the catalog's
 * offers and a walk of two folder trees, then filters, sorts and deduplicates them. finish() works
 * through such a list and records one outcome per part, and note() words the failed outcomes.
 * salvage() chains the first two, without a way to stop the walk.
 */
#include "Library/TakeSalvage.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/CrashRecovery.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Platform/Media/MovieSalvage.hpp"
#include "Support/FileManager.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

// Takes live in dated folders a few levels down; links are not followed, so a link to a folder
// above cannot make the walk go round.
void collectParts(const fs::path& folder, const FileManager& fileManager, const std::stop_token& stop,
    std::vector<fs::path>& parts)
{
    if (stop.stop_requested())
        return;
    std::vector<FileManager::FolderEntry> entries;
    try {
        entries = fileManager.entriesOfDirectory(folder);
    } catch (const std::exception&) {
        return; // an unreadable folder holds nothing this start can finish
    }
    for (const FileManager::FolderEntry& entry : entries) {
        if (entry.isLink)
            continue;
        // The last extension decides, so "take.mov.part" is collected, while a file named just
        // ".part" has no extension and is passed over.
        if (entry.isDirectory)
            collectParts(entry.path, fileManager, stop, parts);
        else if (entry.path.extension() == ".part")
            parts.push_back(entry.path);
    }
}

// The movies the journal and the catalog's offers name: a take recorded outside the dated layout
// is still found through them.
std::vector<fs::path> offeredParts(const LegacyPaths& paths, const FileManager& fileManager)
{
    std::vector<fs::path> parts;
    const fs::path root = LibraryDesk::catalogURL(paths, fileManager).parent_path();
    // An item names the finished movie, so the suffix turns "a.mov" into "a.mov.part". Whether
    // that file exists is left to isLeft().
    for (const CrashRecovery::Item& item : CrashRecovery::read(root, fileManager))
        parts.emplace_back(item.path + ".part");
    try {
        for (const LibraryRecovery& offer : LibraryDesk::load(paths, fileManager, LibraryScope::offers).recovery)
            parts.emplace_back(offer.path + ".part");
    } catch (const std::exception&) {
        // A catalog that cannot be read offers nothing; the walk still finds the dated takes.
    }
    return parts;
}

// Offered paths are built from names alone, so the part may be gone or already finished by now. A
// part whose write time cannot be read, or equals startedAt, is not taken.
bool isLeft(const fs::path& part, fs::file_time_type startedAt, const FileManager& fileManager)
{
    const auto finished = MovieSalvage::finishedPath(part);
    if (!finished || !fileManager.isRegularFile(part) || fileManager.exists(*finished))
        return false;
    const auto modified = fileManager.modificationTime(part);
    return modified && *modified < startedAt;
}

} // namespace

std::vector<fs::path> TakeSalvage::leftParts(const LegacyPaths& paths, fs::file_time_type startedAt,
    const FileManager& fileManager, const std::stop_token& stop)
{
    const fs::path root = LibraryDesk::catalogURL(paths, fileManager).parent_path();
    std::vector<fs::path> parts = offeredParts(paths, fileManager);
    for (const char* area : {"takes", "projects"})
        collectParts(root / area, fileManager, stop, parts);
    // A stopped walk holds a partial list, which a caller could take for the full one.
    if (stop.stop_requested())
        return {};
    std::erase_if(parts, [&](const fs::path& part) { return !isLeft(part, startedAt, fileManager); });
    // std::unique drops equal neighbours only, so the sort must come first. Duplicates are normal:
    // an offered take inside the walked folders is found both ways.
    std::sort(parts.begin(), parts.end());
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    return parts;
}

std::vector<TakeSalvage::Outcome> TakeSalvage::finish(const std::vector<fs::path>& parts)
{
    std::vector<Outcome> outcomes;
    for (const fs::path& part : parts) {
        // Caught per part, so one failure does not end the loop. A thrown message lands in the
        // same field as a problem that finalize() returns.
        try {
            outcomes.push_back({part, MovieSalvage::finalize(part)});
        } catch (const std::exception& error) {
            outcomes.push_back({part, std::string(error.what())});
        }
    }
    return outcomes;
}

std::vector<TakeSalvage::Outcome> TakeSalvage::salvage(const LegacyPaths& paths, fs::file_time_type startedAt,
    const FileManager& fileManager)
{
    return finish(leftParts(paths, startedAt, fileManager));
}

std::string TakeSalvage::note(const std::vector<Outcome>& outcomes)
{
    std::string text;
    for (const Outcome& outcome : outcomes) {
        if (!outcome.problem)
            continue;
        if (!text.empty())
            text += '\n';
        // Without a finished path the sentence names the part itself in both places.
        const fs::path movie = MovieSalvage::finishedPath(outcome.part).value_or(outcome.part);
        text += fmt::format("{} could not be recovered: {}. Its unfinished file {} was kept.",
            movie.filename().string(), *outcome.problem, outcome.part.filename().string());
    }
    return text;
}

} // namespace ostrel
