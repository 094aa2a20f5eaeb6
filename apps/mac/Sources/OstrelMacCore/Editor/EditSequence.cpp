/*
 * Follows moved takes through the editor documents under a root. followMoves() reduces the moves
 * to usable path pairs, visits the document beside each found take, and has rewrite() map its
 * strings in memory. A document is written back only when at least one string changed.
 */
#include "Editor/EditSequence.hpp"

#include "Capture/TakeFinder.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

// Every text in the document that names a moved take, or a file inside a moved take folder,
// follows it; other texts stay as they are.
static bool rewrite(nlohmann::json& value, const std::vector<TakeLayout::MovePair>& pairs)
{
    if (value.is_string()) {
        auto mapped = TakeLayout::map(value.get_ref<const std::string&>(), pairs);
        if (mapped == value.get_ref<const std::string&>())
            return false;
        value = std::move(mapped);
        return true;
    }
    bool changed = false;
    if (value.is_object() || value.is_array())
        for (auto& element : value)
            changed = rewrite(element, pairs) || changed;
    return changed;
}

static std::filesystem::path editorDocument(const std::filesystem::path& movie)
{
    // "demo.mov" gives "demo.editor.json" in the same folder; an empty stem falls back to "take".
    auto stem = movie.stem().string();
    if (stem.empty())
        stem = "take";
    return movie.parent_path() / (stem + ".editor.json");
}

std::vector<std::filesystem::path> EditSequence::followMoves(const std::vector<TakeLayout::Move>& moves,
    const std::filesystem::path& root, FileManager& fileManager)
{
    std::vector<TakeLayout::MovePair> pairs;
    for (const auto& move : moves)
        if (move.status == "moved" && !move.from.empty() && !move.to.empty() && move.from != move.to)
            pairs.emplace_back(move.from, move.to);
    std::vector<std::filesystem::path> changed;
    // Without a usable pair, the folder scan is skipped altogether.
    if (pairs.empty())
        return changed;
    for (const auto& take : TakeFinder::files(root, fileManager)) {
        const auto document = editorDocument(take.url);
        try {
            if (!fileManager.isRegularFile(document))
                continue;
            const std::string text = fileManager.readFile(document);
            // A plain text search spares parsing documents that lack either word.
            if (text.find("takes") == std::string::npos || text.find("compositor") == std::string::npos)
                continue;
            auto value = nlohmann::json::parse(text);
            if (!rewrite(value, pairs))
                continue;
            AtomicFile::writeJSON(document, value, fileManager);
            // Reached only after the write succeeded, so a take whose document could not be
            // written is not reported.
            changed.push_back(take.url);
        } catch (const std::exception&) {
            // One unreadable sequence must not keep the others from following the takes.
        }
    }
    return changed;
}

} // namespace ostrel
