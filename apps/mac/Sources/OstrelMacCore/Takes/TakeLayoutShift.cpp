/*
 * Moves a take and what belongs to it to another folder, and hands back an undo for the whole
 * step. Control runs from picking the destination, through moving the files and rewriting the JSON
 * that moved along, to the recording indexes and last the catalog. Each stage that throws first
 * takes back the earlier ones. The undos hold the file manager by reference, so it must outlive
 * them.
 */
#include "Takes/TakeLayoutDetail.hpp"

#include "Home/LibraryError.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"

namespace ostrel {

namespace fs = std::filesystem;
using namespace TakeLayoutDetail;

// Goes through the pairs from last to first, so a move that built on an earlier one is taken back
// before it. Pairs whose new path no longer exists are skipped.
void TakeLayoutDetail::shiftBack(const Pairs& pairs, FileManager& fileManager)
{
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        try {
            if (fileManager.exists(pair->second))
                fileManager.moveItem(pair->second, pair->first);
        } catch (const std::exception&) {
            // Whatever cannot go back stays where it is; the walk puts back the rest.
        }
    }
}

// Completes a relocation once the files are at their new paths. If rewriting fails,
// rewriteEmbedded has already put back its own writes, so only the moves remain to be reversed.
static Relocation finish(const Pairs& pairs, FileManager& fileManager)
{
    std::vector<EmbeddedSnapshot> snapshots;
    try {
        snapshots = rewriteEmbedded(pairs, fileManager);
    } catch (const std::exception&) {
        shiftBack(pairs, fileManager);
        throw;
    }
    return {pairs, [pairs, snapshots, &fileManager] {
                // The snapshots name files at their new paths, so their bytes must go back before
                // the files move away.
                restoreEmbedded(snapshots, fileManager);
                shiftBack(pairs, fileManager);
            }};
}

// Moves each path into `folder` under its own name; on a failure the moves made so far go back.
static Relocation moveEach(const std::vector<fs::path>& items, const fs::path& folder, FileManager& fileManager)
{
    Pairs pairs;
    for (const auto& item : items) {
        if (!fileManager.exists(item))
            continue;
        const auto target = folder / item.filename();
        try {
            fileManager.moveItem(item, target);
        } catch (const std::exception&) {
            shiftBack(pairs, fileManager);
            throw;
        }
        // Recorded only after the move succeeded, so the rollback does not touch the item that
        // failed.
        pairs.emplace_back(item.string(), target.string());
    }
    return finish(pairs, fileManager);
}

// A movie without a container is moved file by file with its companions, the movie first. A movie
// with one takes its whole container along, including whatever else is inside.
Relocation TakeLayoutDetail::shift(const fs::path& movie, const fs::path& destination, const fs::path& root,
    FileManager& fileManager)
{
    const auto folder = container(movie, root, fileManager);
    if (!folder) {
        fileManager.createDirectories(destination);
        adoptSharedMotion(movie, fileManager);
        auto items = companions(movie, fileManager);
        items.insert(items.begin(), movie);
        return moveEach(items, destination, fileManager);
    }
    // Already there: no moves and an undo that does nothing.
    if (standardPath(*folder) == standardPath(destination))
        return {{}, [] {}};
    fileManager.createDirectories(destination.parent_path());
    if (emptyDirectory(destination, fileManager))
        return moveEach(fileManager.contentsOfDirectory(*folder), destination, fileManager);
    // One move of the whole folder gives a single pair; paths below it are then followed through
    // their leading folder.
    fileManager.moveItem(*folder, destination);
    return finish({{folder->string(), destination.string()}}, fileManager);
}

static std::vector<TakeLayout::Move> movedEntries(const Pairs& pairs)
{
    std::vector<TakeLayout::Move> moves;
    for (const auto& [from, to] : pairs)
        moves.push_back({from, to, "moved"});
    return moves;
}

// Returns the path unchanged when the folder id is empty or unknown, the take does not exist, or
// it is already in place. Throws when the take is open. `catalog` is changed only after the file
// work has succeeded, and the returned undo does not restore it.
TakeLayout::Filing TakeLayout::relocateFiled(nlohmann::json& catalog, std::string_view path,
    const std::optional<std::string>& folderID, const fs::path& root, const TimeZone& timeZone, FileManager& fileManager)
{
    const auto take = trimmed(path);
    const Filing unchanged{take, {}, [] {}};
    const auto id = folderID ? trimmed(*folderID) : std::string();
    if (id.empty() || !fileManager.exists(take))
        return unchanged;
    static const std::string takeIsOpen = "that take is open";
    const auto open = openSet({}, catalog);
    if (open.contains(standardPath(take)))
        throw LibraryError(takeIsOpen);
    const auto* folder = folderRow(catalog, id);
    if (!folder)
        return unchanged;
    const auto slug = slugForFolder(*folder, catalog);
    const fs::path movie(take);
    const auto takeIdentity = identity(movie, timeZone, fileManager);
    const auto own = container(movie, root, fileManager);
    const auto destination = freeDestination(root / "projects" / slug, takeIdentity, own, open, fileManager);
    const auto target = destination / movie.filename();
    if (standardPath(target) == standardPath(movie))
        return unchanged;
    // The whole container is going to move, so another open movie inside it blocks the move as
    // well.
    if (own) {
        bool anyOpen = open.contains(standardPath(*own));
        for (const auto& other : movies(*own, fileManager))
            anyOpen = anyOpen || open.contains(standardPath(other));
        if (anyOpen)
            throw LibraryError(takeIsOpen);
    }
    auto relocation = shift(movie, destination, root, fileManager);
    Undo indexUndo;
    try {
        indexUndo = rewriteRecordingIndexes(root, relocation.moves, fileManager);
    } catch (const std::exception&) {
        relocation.undo();
        throw;
    }
    if (auto rewritten = rewriteValue(catalog, relocation.moves); rewritten.is_object())
        catalog = std::move(rewritten);
    auto newPath = target.string();
    // When the files moved one by one, the take has its own pair and that path is used. After a
    // whole-folder move the pair names the folder, and the target worked out above stands.
    for (const auto& [from, to] : relocation.moves) {
        if (standardPath(from) == standardPath(take)) {
            newPath = to;
            break;
        }
    }
    // Undone in reverse order: the indexes were rewritten last, so they go back first.
    return {newPath, movedEntries(relocation.moves), [indexUndo, undo = relocation.undo] {
                indexUndo();
                undo();
            }};
}

} // namespace ostrel
