/*
 * Moves a take's files into a library folder and records the folder, category and tags on its
 * catalog row. The LibraryDesk functions run inside one catalog edit: TakeLayout::relocateFiled
 * moves the files first, then LibraryRules::fileTake writes the row under the path the relocation
 * answered. Undo actions and moves are collected outside the edit's lambda, so that when the edit
 * throws, undoAndRethrow can still put the files back and pass the first error on. The rule itself
 * touches only the JSON document, not the disk.
 */
#include "Library/LibraryFiling.hpp"

#include "Library/LibraryFolders.hpp"
#include "Library/LibraryRowsDetail.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"
#include "Support/TimeZone.hpp"
#include "Takes/EditSequence.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

namespace ostrel {

using LibraryRules::text;

// With cause "disk full" and one move from /a/t.mov to /b/t.mov this gives "disk full; these files
// could not be moved back: /b/t.mov (was /a/t.mov)".
static std::string leftText(const std::string& cause, const std::vector<TakeLayout::Move>& left)
{
    std::string message = cause + "; these files could not be moved back:";
    for (const auto& move : left)
        message += " " + move.to + " (was " + move.from + ")";
    return message;
}

// The base class is initialised before m_left, so leftText reads the list before it is moved away.
LibraryFilingError::LibraryFilingError(const std::string& cause, std::vector<TakeLayout::Move> left)
    : LibraryError(leftText(cause, left)), m_left(std::move(left))
{
}

// Answers a copy: callers change the copy and put it back with replaceRow, holding no pointer into
// the catalog meanwhile. Throws when the take has no row.
static nlohmann::json rowOf(const nlohmann::json& catalog, std::string_view path)
{
    const auto* row = detail::takeRow(catalog, path);
    if (!row)
        throw LibraryError("that take is not in the library");
    return *row;
}

// A category may stand in the catalog's own list or in the "categories" list of any project;
// either makes the id valid.
static bool categoryExists(const nlohmann::json& catalog, std::string_view id)
{
    for (const auto& category : LibraryRules::categories(catalog))
        if (category.id == id)
            return true;
    for (const nlohmann::json& project : LibraryRules::objects(member(catalog, "projects")))
        if (detail::firstRow(project, "categories", "id", id))
            return true;
    return false;
}

// The parts are applied in the order folder, category, tags. A refused category throws when the
// folder is already in the document, so a caller must not keep the document after a throw.
void LibraryRules::fileTake(nlohmann::json& catalog, std::string_view path, const std::optional<std::string>& folderID,
    const std::optional<std::string>& categoryID, const std::optional<std::vector<std::string>>& tags)
{
    // Makes a row for a take the catalog does not know yet; the empty scene leaves an existing row
    // unchanged. A discarded path gets no row, so rowOf below then throws for any part that is to
    // be recorded.
    ensureTake(catalog, path, "", 0);
    if (const std::string id = folderID ? trimmed(*folderID) : std::string(); !id.empty()) {
        const auto all = folders(catalog);
        const auto folder = std::find_if(all.begin(), all.end(), [&](const LibraryFolder& each) { return each.id == id; });
        // A folder that names a project counts only while that project has a row; a folder without
        // a project needs no such check.
        if (folder == all.end() || (!folder->projectID.empty() && !detail::projectRow(catalog, folder->projectID)))
            throw LibraryError("that folder is not in the library");
        auto row = rowOf(catalog, path);
        row["folder_id"] = folder->id;
        // The take's project follows the folder, so filing into a folder without a project clears
        // the project the take had.
        row["project_id"] = folder->projectID;
        replaceRow(catalog, row);
    }
    if (const std::string id = categoryID ? trimmed(*categoryID) : std::string(); !id.empty()) {
        if (!categoryExists(catalog, id))
            throw LibraryError("that category is not in the library");
        auto row = rowOf(catalog, path);
        row["category_id"] = id;
        replaceRow(catalog, row);
    }
    // Tags replace the row's list: an empty vector clears it, while an absent one leaves it alone.
    // Blank tags are dropped and the rest trimmed.
    if (tags) {
        std::vector<std::string> kept;
        for (const auto& tag : *tags)
            if (std::string name = trimmed(tag); !name.empty())
                kept.push_back(std::move(name));
        // Read again after the folder step, so project_id is the one just written and the tags go
        // to the new project.
        auto row = rowOf(catalog, path);
        const std::string projectID = text(row, "project_id");
        row["tags"] = kept;
        replaceRow(catalog, row);
        if (const auto* found = detail::projectRow(catalog, projectID)) {
            nlohmann::json project = *found;
            auto projectTags = stringList(member(project, "tags"));
            // The project's list only grows, and the check sees tags added in this same loop. With
            // project tags [a] and kept [b, b, a], the take stores [b, b, a] and the project ends
            // with [a, b].
            for (const auto& tag : kept)
                if (std::find(projectTags.begin(), projectTags.end(), tag) == projectTags.end())
                    projectTags.push_back(tag);
            project["tags"] = projectTags;
            replaceProject(catalog, project);
        }
    }
}

// Runs the undo actions last first after a failed transaction. An undo that fails is not allowed
// to hide the first failure, but the person must learn where their files are: every move whose
// file still stands at its new place, with nothing back at the old one, is reported.
[[noreturn]] static void undoAndRethrow(const std::vector<std::function<void()>>& undos,
    const std::vector<TakeLayout::Move>& moves, const FileManager& fileManager)
{
    // The reverse order matters when moves build on each other: after A to B and then B/x to C,
    // the file at C must return to B/x before B can go back to A.
    for (auto undo = undos.rbegin(); undo != undos.rend(); ++undo) {
        try {
            if (*undo)
                (*undo)();
        } catch (const std::exception&) {
            // Reported below from what stands on disk, which also covers an undo that failed quietly.
        }
    }
    std::vector<TakeLayout::Move> left;
    for (const auto& move : moves)
        if (fileManager.exists(move.to) && !fileManager.exists(move.from))
            left.push_back({move.from, move.to, "failed"});
    // A bare throw passes on the exception the caller is handling, with its type intact. This
    // function must therefore be called from inside a catch block; elsewhere the throw would end
    // the process.
    if (left.empty())
        throw;
    // The exception is not a parameter, so it is thrown again here just to read its text for the
    // combined message.
    try {
        throw;
    } catch (const std::exception& error) {
        throw LibraryFilingError(error.what(), std::move(left));
    }
}

static std::vector<TakeLayout::MovePair> pairsOf(const std::vector<TakeLayout::Move>& moves)
{
    std::vector<TakeLayout::MovePair> pairs;
    for (const auto& move : moves)
        pairs.emplace_back(move.from, move.to);
    return pairs;
}

// The undo list, the moves and the view live outside the try because both the catch block and the
// code after a successful edit need them.
LibraryFiling LibraryDesk::fileSelection(const LegacyPaths& paths, const std::vector<std::string>& picked,
    std::string_view folderID, FileManager& fileManager, LibraryScope scope, bool followSequences)
{
    std::vector<std::function<void()>> undos;
    std::vector<TakeLayout::Move> moves;
    const std::filesystem::path root = storageFolder(paths, fileManager);
    const auto timeZone = TimeZone::current();
    const std::optional<std::string> folder{std::string(folderID)};
    LibraryView view;
    try {
        view = edit(paths, fileManager, {}, [&](nlohmann::json& catalog) {
            std::vector<std::string> queue = picked;
            // Each relocation can change where the remaining takes stand, so only the entries
            // after the current one are rewritten. With [A, A/x] picked and A moved to F/A, the
            // second entry becomes F/A/x before its turn.
            for (std::size_t index = 0; index < queue.size(); ++index) {
                auto relocated = TakeLayout::relocateFiled(catalog, queue[index], folder, root, timeZone, fileManager);
                // Stored before the row is written: if fileTake refuses the folder below, the
                // files have already moved and this undo must be on the list.
                undos.push_back(std::move(relocated.undo));
                if (!relocated.moves.empty()) {
                    moves.insert(moves.end(), relocated.moves.begin(), relocated.moves.end());
                    const auto pairs = pairsOf(relocated.moves);
                    for (std::size_t later = index + 1; later < queue.size(); ++later)
                        queue[later] = TakeLayout::map(queue[later], pairs);
                }
                LibraryRules::fileTake(catalog, relocated.path, folder, std::nullopt, std::nullopt);
            }
        }, scope);
    } catch (const std::exception&) {
        // Does not return, so the code below runs only after a successful edit.
        undoAndRethrow(undos, moves, fileManager);
    }
    // Outside the try, so an exception here does not send filed takes back to their old places. It
    // has to come before the moves are handed to the result.
    if (followSequences)
        (void)EditSequence::followMoves(moves, root, fileManager);
    return {std::move(view), std::move(moves)};
}

LibraryView LibraryDesk::fileTake(const LegacyPaths& paths, std::string_view path, const std::optional<std::string>& folderID,
    const std::optional<std::string>& categoryID, const std::optional<std::vector<std::string>>& tags,
    FileManager& fileManager)
{
    // Starts with one empty function; if relocateFiled throws before the assignment,
    // undoAndRethrow finds it empty and skips it.
    std::vector<std::function<void()>> undos(1);
    std::vector<TakeLayout::Move> moves;
    const std::filesystem::path root = storageFolder(paths, fileManager);
    const auto timeZone = TimeZone::current();
    try {
        return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) {
            auto relocated = TakeLayout::relocateFiled(catalog, path, folderID, root, timeZone, fileManager);
            undos.front() = std::move(relocated.undo);
            moves = std::move(relocated.moves);
            LibraryRules::fileTake(catalog, relocated.path, folderID, categoryID, tags);
        });
    } catch (const std::exception&) {
        undoAndRethrow(undos, moves, fileManager);
    }
}

std::string LibraryMove::notice(std::string_view folderName)
{
    std::string name = trimmed(folderName);
    if (name.empty())
        name = "that folder";
    return "Filed in " + name + ". The movie moved on disk.";
}

// A folder id of spaces is refused too, because LibraryRules::fileTake trims ids and would record
// no folder for it.
bool LibraryMove::canMove(const std::vector<std::string>& picked, std::string_view folderID)
{
    return !picked.empty() && !isBlank(folderID);
}

} // namespace ostrel
