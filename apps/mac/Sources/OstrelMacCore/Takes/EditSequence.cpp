#include "Takes/EditSequence.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Takes/EditorDoc.hpp"
#include "Takes/TakeFinder.hpp"
#include "Takes/TakePaths.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

std::vector<std::filesystem::path> EditSequence::followMoves(const std::vector<TakeLayout::Move>& moves,
    const std::filesystem::path& root, FileManager& fileManager)
{
    std::vector<std::filesystem::path> changed;
    if (moves.empty())
        return changed;
    for (const auto& take : TakeFinder::files(root, fileManager)) {
        const auto file = TakePaths::sibling(take.url, HomeFiles::editor);
        try {
            if (!fileManager.exists(file))
                continue;
            const auto bytes = fileManager.readFile(file);
            if (bytes.find("\"takes\"") == std::string::npos && bytes.find("\"compositor\"") == std::string::npos)
                continue;
            auto document = EditorDoc::parse(nlohmann::json::parse(bytes));
            const auto before = document;
            for (auto& path : document.takes)
                path = TakeLayout::rewritten(path, moves);
            for (auto& clip : document.compositor)
                clip.source = TakeLayout::rewritten(clip.source, moves);
            if (document == before)
                continue;
            AtomicFile::writeJSON(file, document.json(), fileManager);
            changed.push_back(take.url);
        } catch (const std::exception&) {
            // A sequence that cannot be read or written keeps its old paths.
        }
    }
    return changed;
}

} // namespace ostrel
