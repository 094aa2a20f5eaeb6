// Filing takes into library folders: the take's files move on disk to the place the take layout
// gives the folder, and its catalog row records the folder and the folder's project. Both happen
// in one catalog transaction; when anything in it fails after files moved, every move is undone,
// last first, before the error reaches the caller.
//
// Throws LibraryError (the rule's sentences, "that take is open", the transaction's), or the
// file-system error of a failed move. When moving back fails too, LibraryFilingError says which
// files were left where. Caller's thread.
#pragma once

#include "Takes/TakeLayout.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;

struct LibraryFiling {
    LibraryView view;
    std::vector<TakeLayout::Move> moves; // every move made, in order; each with status "moved"
    bool operator==(const LibraryFiling&) const = default;
};

// A filing failed and some of its moves could not be undone: the sentence of the first failure,
// then where the files are now. `left` lists them (from: their place before the filing, to: where
// they still are).
class LibraryFilingError : public LibraryError {
public:
    LibraryFilingError(const std::string& cause, std::vector<TakeLayout::Move> left);
    [[nodiscard]] const std::vector<TakeLayout::Move>& left() const { return m_left; }

private:
    std::vector<TakeLayout::Move> m_left;
};

namespace LibraryRules {
// Records the folder (and its project), the category and the tags on the take's row; an absent
// argument, or a blank folder or category id, leaves that part alone. Throws "that folder is not in
// the library", "that category is not in the library" or "that take is not in the library".
void fileTake(nlohmann::json& catalog, std::string_view path, const std::optional<std::string>& folderID,
    const std::optional<std::string>& categoryID, const std::optional<std::vector<std::string>>& tags);
} // namespace LibraryRules

namespace LibraryDesk {

// Files the picked takes in order; a later take inside a folder that an earlier move carried
// away is found at its new place. The sequences under the recording folder then follow the moves.
// The view is of `scope`. Following the sequences reads every take's edits (seconds in a big
// library): without `followSequences` the caller has them follow the moves (EditSequence::followMoves).
LibraryFiling fileSelection(const LegacyPaths& paths, const std::vector<std::string>& picked, std::string_view folderID,
    FileManager& fileManager, LibraryScope scope = LibraryScope::disk, bool followSequences = true);

// Files one take with its category and tags (LibraryRules::fileTake); an absent argument leaves
// that part of the take alone, and without a folder no file moves. Neither returns the moves nor
// makes the sequences follow them.
LibraryView fileTake(const LegacyPaths& paths, std::string_view path, const std::optional<std::string>& folderID,
    const std::optional<std::string>& categoryID, const std::optional<std::vector<std::string>>& tags,
    FileManager& fileManager);

} // namespace LibraryDesk

namespace LibraryMove {
// "Filed in <name>. The movie moved on disk." ("that folder" for a blank name).
[[nodiscard]] std::string notice(std::string_view folderName);
[[nodiscard]] bool canMove(const std::vector<std::string>& picked, std::string_view folderID);
} // namespace LibraryMove

} // namespace ostrel
