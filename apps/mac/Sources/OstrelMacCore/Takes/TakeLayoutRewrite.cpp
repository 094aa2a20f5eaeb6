/*
 * Rewrites the file paths held inside JSON documents to follow files that have moved on disk. One
 * recursive walk serves three ways of mapping a text: one map() call with all pairs, a list of
 * relocations in turn, or a chain of single moves. The disk functions read a document, map it,
 * compare its text before and after, and write only on a change. Embedded JSON is looked for at
 * the new places, so the files must have moved first. Where a failed write is passed on to the
 * caller, the old bytes of documents already written are put back first.
 */
#include "Takes/TakeLayoutDetail.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_map>

namespace ostrel {

namespace fs = std::filesystem;
using namespace TakeLayoutDetail;

// Builds a new value and leaves the given one alone. Object keys are mapped as well as texts,
// since a path may be a key; if two keys map to the same text, the one visited later replaces the
// other. Numbers, booleans and null come back as they are.
template<typename MapText>
static nlohmann::json walkTexts(const nlohmann::json& value, const MapText& mapText)
{
    if (value.is_string())
        return mapText(value.get<std::string>());
    if (value.is_array()) {
        // Starting from an explicit array keeps an empty one as []; a default json value would
        // stay null when nothing is pushed. The object branch does the same for {}.
        auto result = nlohmann::json::array();
        for (const auto& element : value)
            result.push_back(walkTexts(element, mapText));
        return result;
    }
    if (value.is_object()) {
        auto result = nlohmann::json::object();
        for (const auto& [key, member] : value.items())
            result[mapText(key)] = walkTexts(member, mapText);
        return result;
    }
    return value;
}

// All pairs go to a single map() call per text, so the result of one pair is not fed to the next
// here; chainValue does that.
nlohmann::json TakeLayoutDetail::rewriteValue(const nlohmann::json& value, const Pairs& moves)
{
    return walkTexts(value, [&](const std::string& text) { return TakeLayout::map(text, moves); });
}

// Relocations apply in list order, and a text moved by one can be moved again by a later one,
// never by an earlier one. With {a to b} then {b to c}, "a/x" becomes "b/x" at relocation 0 and
// "c/x" at relocation 1. With the two swapped, "a/x" stops at "b/x".
nlohmann::json TakeLayoutDetail::rewriteInTurn(const nlohmann::json& value, const std::vector<Pairs>& relocations)
{
    // Each `from` with the relocations that name it, in order; a text then costs a
    // lookup of itself and of each of its leading parts, not a look at every pair.
    std::unordered_map<std::string, std::vector<std::size_t>> byFrom;
    for (std::size_t relocation = 0; relocation < relocations.size(); ++relocation) {
        for (const auto& pair : relocations[relocation]) {
            auto& named = byFrom[pair.first];
            // Two pairs of one relocation may share a `from`; its number is kept once. Numbers are
            // added in rising order, which the binary search below depends on.
            if (named.empty() || named.back() != relocation)
                named.push_back(relocation);
        }
    }
    if (byFrom.empty())
        return value;
    return walkTexts(value, [&](const std::string& text) {
        std::string current = text;
        std::size_t next = 0;
        for (;;) {
            // The earliest relocation from `next` on that maps the text; in it, as map() picks:
            // an exact `from` before a leading folder, then the first pair.
            std::optional<std::size_t> relocation;
            const auto look = [&](const std::string& key) {
                const auto found = byFrom.find(key);
                if (found == byFrom.end())
                    return;
                // Relocations before `next` have had their turn, so the search starts at `next`.
                // Across the keys tried for this text, the smallest number wins.
                const auto later = std::lower_bound(found->second.begin(), found->second.end(), next);
                if (later != found->second.end() && (!relocation || *later < *relocation))
                    relocation = *later;
            };
            // The text itself, and each leading folder, with and without its slash.
            look(current);
            for (std::size_t slash = current.find('/'); slash != std::string::npos; slash = current.find('/', slash + 1)) {
                look(current.substr(0, slash));
                look(current.substr(0, slash + 1));
            }
            if (!relocation)
                return current;
            current = TakeLayout::map(current, relocations[*relocation]);
            // Moving past the relocation just used makes `next` grow on each round, so the loop
            // ends even when moves form a circle such as a to b and b to a.
            next = *relocation + 1;
        }
    });
}

// Each move is applied on its own to the result of the one before, so the order of `moves`
// matters. For a.mp4 to b.mp4 followed by b.mp4 to c.mp4, a text "a.mp4" ends as "c.mp4".
nlohmann::json TakeLayoutDetail::chainValue(const nlohmann::json& value, const Pairs& moves)
{
    return walkTexts(value, [&](const std::string& text) {
        auto current = text;
        for (const auto& move : moves)
            current = TakeLayout::map(current, {move});
        return current;
    });
}

// Sorted, compact text: two documents are the same when these are equal. Invalid text gives "".
static std::string documentText(const nlohmann::json& value)
{
    // dump() throws on text that is not valid UTF-8. With "" as the answer, two such documents
    // compare equal and are treated as unchanged.
    try {
        return value.dump();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

static std::optional<std::string> readBytes(const fs::path& path, const FileManager& fileManager)
{
    return StoredFile::text(path, fileManager);
}

static std::optional<nlohmann::json> parsed(const std::string& bytes)
{
    auto value = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

struct IndexFile {
    fs::path url;
    nlohmann::json object;
};

// Looks only at files directly in `root`, without going into folders. A root that cannot be listed
// gives no indexes rather than an error.
static std::vector<IndexFile> recordingIndexes(const fs::path& root, const FileManager& fileManager)
{
    std::vector<fs::path> entries;
    try {
        entries = fileManager.contentsOfDirectory(root);
    } catch (const std::exception&) {
        return {};
    }
    std::vector<IndexFile> indexes;
    for (const auto& entry : entries) {
        const auto name = entry.filename().string();
        if (!name.ends_with(".json") || name.starts_with(".") || name == HomeFiles::catalog || name == HomeFiles::takeLayout)
            continue;
        if (!fileManager.exists(entry) || fileManager.isDirectory(entry))
            continue;
        // Having the .json ending is not enough: the file must load as an object and pass
        // isRecordingIndex, otherwise it is left out and so never rewritten.
        auto file = JSONFile::loadObject(entry, fileManager);
        if (!file.isValue() || !isRecordingIndex(file.value))
            continue;
        indexes.push_back({entry, std::move(file.value)});
    }
    return indexes;
}

// Follows past moves for indexes whose recording is no longer at its stored path. The pairs keep
// the order of `history`, as a file moved twice has to be followed through both moves. Failed
// writes are not reported and there is no undo, unlike the overload that takes Pairs.
void TakeLayoutDetail::rewriteRecordingIndexes(const fs::path& root, const std::vector<TakeLayout::Move>& history,
    FileManager& fileManager)
{
    Pairs pairs;
    for (const auto& move : history) {
        if (move.status == "moved" && move.from != move.to)
            pairs.emplace_back(move.from, move.to);
    }
    if (pairs.empty())
        return;
    for (const auto& index : recordingIndexes(root, fileManager)) {
        const auto* path = field(index.object, "path");
        if (!path->is_string())
            continue;
        const auto oldPath = path->get<std::string>();
        // An index whose path still leads to a file is correct already, even if an old move names
        // that path.
        if (fileIsPresent(oldPath, fileManager))
            continue;
        const auto rewritten = chainValue(index.object, pairs);
        if (!rewritten.is_object() || documentText(rewritten) == documentText(index.object))
            continue;
        const auto* newPath = field(rewritten, "path");
        // The new path is stored only when it differs and a file is there, so an index is not
        // switched from one missing file to another.
        if (!newPath || !newPath->is_string() || newPath->get<std::string>() == oldPath
            || !fileIsPresent(newPath->get<std::string>(), fileManager))
            continue;
        try {
            AtomicFile::writeJSON(index.url, rewritten, fileManager);
        } catch (const std::exception&) {
            // This index keeps its old path; the others are still followed.
        }
    }
}

// Writes back the exact earlier bytes, not re-serialized JSON, so the original formatting returns
// too.
static void restoreBytes(const std::vector<EmbeddedSnapshot>& snapshots, FileManager& fileManager)
{
    for (const auto& snapshot : snapshots) {
        try {
            AtomicFile::write(snapshot.url, snapshot.bytes, fileManager);
        } catch (const std::exception&) {
            // Putting back is best effort; the next snapshot still gets its chance.
        }
    }
}

// Used right after a move. It does not check whether the recordings exist, and a failed write is
// thrown after the indexes already written are put back. On success the caller gets an Undo that
// restores their earlier bytes.
Undo TakeLayoutDetail::rewriteRecordingIndexes(const fs::path& root, const Pairs& moves, FileManager& fileManager)
{
    Pairs pairs;
    for (const auto& [from, to] : moves) {
        if (!from.empty() && !to.empty() && from != to)
            pairs.emplace_back(from, to);
    }
    if (pairs.empty())
        return [] {};
    std::vector<EmbeddedSnapshot> snapshots;
    for (const auto& index : recordingIndexes(root, fileManager)) {
        const auto rewritten = chainValue(index.object, pairs);
        if (!rewritten.is_object() || documentText(rewritten) == documentText(index.object))
            continue;
        // The bytes are read before the write, as they are gone afterwards. An index that cannot
        // be read here is skipped, because its rewrite could not be undone.
        const auto earlier = readBytes(index.url, fileManager);
        if (!earlier)
            continue;
        try {
            AtomicFile::writeJSON(index.url, rewritten, fileManager);
        } catch (const std::exception&) {
            restoreBytes(snapshots, fileManager);
            throw;
        }
        snapshots.push_back({index.url, *earlier});
    }
    // The snapshots are copied into the Undo, but the file manager is held by reference and must
    // outlive it.
    return [snapshots, &fileManager] { restoreBytes(snapshots, fileManager); };
}

static bool isJSONFile(const fs::path& path)
{
    auto extension = path.extension().string();
    // Taking unsigned char matters: std::tolower is undefined for negative values, which a plain
    // char from a non-ASCII name can have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".json";
}

// Goes through subfolders, skipping names that start with a dot and folders that cannot be listed.
// `seen` is shared by the whole search and holds standardPath forms, so a file reached by two
// routes is added once.
static void collectJSON(const fs::path& folder, std::vector<fs::path>& found, std::set<std::string>& seen,
    const FileManager& fileManager)
{
    std::vector<fs::path> entries;
    try {
        entries = fileManager.contentsOfDirectory(folder);
    } catch (const std::exception&) {
        return;
    }
    for (const auto& entry : entries) {
        if (entry.filename().string().starts_with("."))
            continue;
        if (fileManager.isDirectory(entry)) {
            collectJSON(entry, found, seen, fileManager);
        } else if (isJSONFile(entry) && seen.insert(standardPath(entry)).second) {
            found.push_back(entry);
        }
    }
}

// Searches the `to` side of the moves, so it finds nothing useful before the files are in place.
// If both p and p/sub are destinations, p/sub/n.json is still listed once.
std::vector<fs::path> TakeLayoutDetail::embeddedJSON(const Pairs& moves, const FileManager& fileManager)
{
    std::vector<fs::path> found;
    std::set<std::string> seen;
    for (const auto& [from, to] : moves) {
        const fs::path destination(to);
        if (to.empty() || !fileManager.exists(destination))
            continue;
        if (fileManager.isDirectory(destination))
            collectJSON(destination, found, seen, fileManager);
        else if (isJSONFile(destination) && seen.insert(standardPath(destination)).second)
            found.push_back(destination);
    }
    return found;
}

// All or nothing as far as restoring succeeds: either the changed files are written and their
// snapshots returned, or the written ones are put back and the error is thrown on. Files that
// cannot be read or parsed are left as they are.
std::vector<EmbeddedSnapshot> TakeLayoutDetail::rewriteEmbedded(const Pairs& moves, FileManager& fileManager)
{
    std::vector<EmbeddedSnapshot> snapshots;
    for (const auto& file : embeddedJSON(moves, fileManager)) {
        const auto bytes = readBytes(file, fileManager);
        if (!bytes)
            continue;
        const auto value = parsed(*bytes);
        if (!value)
            continue;
        const auto rewritten = rewriteValue(*value, moves);
        const auto newText = documentText(rewritten);
        // Empty text means the rewritten value could not be serialized, so it must not be written.
        // Equal text means no path changed, and the file keeps its own formatting.
        if (newText.empty() || newText == documentText(*value))
            continue;
        try {
            AtomicFile::writeJSON(file, rewritten, fileManager);
        } catch (const std::exception&) {
            restoreBytes(snapshots, fileManager);
            throw;
        }
        snapshots.push_back({file, *bytes});
    }
    return snapshots;
}

void TakeLayoutDetail::restoreEmbedded(const std::vector<EmbeddedSnapshot>& snapshots, FileManager& fileManager)
{
    restoreBytes(snapshots, fileManager);
}

} // namespace ostrel
