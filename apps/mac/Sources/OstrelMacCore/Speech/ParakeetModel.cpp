/*
 * Finds a usable model folder on disk and remembers it for the next time. locate() tries the
 * remembered folder, then the bundle candidates, then a bounded walk of the search roots, and
 * writes down what the last two find. validated() is the one test behind all of these and behind
 * accept(), so a folder counts as a model by the same rule wherever it came from. The disk is read
 * again on each call.
 */
#include "Speech/ParakeetModel.hpp"

#include "Home/LegacyPaths.hpp"
#include "Speech/ParakeetError.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <exception>

namespace fs = std::filesystem;

namespace ostrel {

// The speech model's own names in the data folder.
static constexpr std::string_view rememberedFileName = "parakeet-model.json";
static constexpr std::string_view modelsFolderName = "models";

// The depth the search roots are walked to: a hub cache keeps a model three levels down
// (repository, snapshots, revision), and people nest their own folders a little deeper.
static constexpr int searchDepth = 6;

fs::path ParakeetModel::modelsFolder(const fs::path& home)
{
    return LegacyPaths {home}.dotOstrel() / modelsFolderName / ParakeetModelLocator::folderName;
}

fs::path ParakeetModel::rememberedFile(const fs::path& home)
{
    return LegacyPaths {home}.dotOstrel() / rememberedFileName;
}

// A required file: it exists (following links), is not a folder and holds at least one byte.
static bool isFilledFile(const fs::path& path, const FileManager& fileManager)
{
    if (fileManager.isDirectory(path))
        return false;
    const auto size = fileManager.fileSize(path);
    return size && *size > 0;
}

std::optional<fs::path> ParakeetModel::validated(const fs::path& folder, const FileManager& fileManager)
{
    // The folder itself is tried before its two subfolders, so either the model or its parent can
    // be given. A candidate lacking one file is dropped whole; files are not combined from two
    // candidates.
    for (const fs::path& candidate : {folder, folder / ParakeetModelLocator::folderName, folder / ParakeetModelLocator::onnxFolderName}) {
        bool complete = true;
        for (std::string_view file : requiredFiles) {
            if (!isFilledFile(candidate / file, fileManager)) {
                complete = false;
                break;
            }
        }
        if (complete)
            return candidate;
    }
    return std::nullopt;
}

std::optional<fs::path> ParakeetModel::savedFolder(const fs::path& home, const FileManager& fileManager)
{
    const JSONFile file = JSONFile::loadObject(rememberedFile(home), fileManager);
    if (!file.isValue())
        return std::nullopt;
    const nlohmann::json* path = member(file.value, "path");
    if (!path || !path->is_string())
        return std::nullopt;
    // The model may have been moved or deleted since it was remembered, so the path is tested on
    // disk again.
    return validated(fs::path(path->get<std::string>()), fileManager);
}

void ParakeetModel::remember(const fs::path& folder, const fs::path& home, FileManager& fileManager)
{
    try {
        fileManager.createDirectories(LegacyPaths {home}.dotOstrel());
    } catch (const std::exception&) {
        // The write below fails on its own when the folder is truly missing.
    }
    try {
        // dump() throws when the path is not valid UTF-8, so composing the text stays inside the
        // try together with the write.
        const nlohmann::json object = {{"path", folder.string()}};
        AtomicFile::write(rememberedFile(home), object.dump(), fileManager);
    } catch (const std::exception&) {
        // Remembering only saves the next search; the folder found is used all the same.
    }
}

std::vector<fs::path> ParakeetModel::bundleCandidates(const std::optional<fs::path>& executable)
{
    if (!executable)
        return {};
    const fs::path folder = executable->parent_path();
    // For "App.app/Contents/MacOS/App" these are "App.app/Contents/MacOS/Parakeet" and
    // "App.app/Contents/MacOS/../Resources/Parakeet".
    return {folder / "Parakeet", folder / ".." / "Resources" / "Parakeet"};
}

std::vector<fs::path> ParakeetModel::searchRoots(const fs::path& home, const Environment& environment)
{
    // Order is priority, since locate() stops at the first root that yields a model. The install
    // folder leads, and the two broad Library folders come last because they hold much that is not
    // a model.
    std::vector<fs::path> roots {modelsFolder(home)};
    auto fromVariable = [&](std::string_view name, std::string_view suffix) {
        const auto found = environment.find(std::string(name));
        if (found == environment.end())
            return;
        const std::string text = trimmed(found->second + std::string(suffix));
        if (!text.empty())
            roots.emplace_back(text);
    };
    fromVariable("HUGGINGFACE_HUB_CACHE", "");
    // HF_HOME is tried with its "hub" folder first and then as it stands: "/data/hf" gives
    // "/data/hf/hub", then "/data/hf".
    fromVariable("HF_HOME", "/hub");
    fromVariable("HF_HOME", "");
    fromVariable("XDG_CACHE_HOME", "/huggingface/hub");
    const std::string cacheName(recognizerCacheName);
    const std::string lowerCacheName = asciiLowercased(recognizerCacheName);
    const fs::path library = home / "Library";
    roots.push_back(home / ".cache" / "huggingface" / "hub");
    roots.push_back(home / ".cache" / lowerCacheName);
    roots.push_back(home / ".cache" / "parakeet-mlx");
    roots.push_back(home / ".cache" / "parakeet");
    roots.push_back(library / "Application Support" / cacheName);
    roots.push_back(library / "Caches" / cacheName);
    roots.push_back(library / "Caches" / "huggingface");
    roots.push_back(library / "Caches" / lowerCacheName);
    roots.push_back(home / "models");
    roots.push_back(library / "Application Support");
    roots.push_back(library / "Caches");
    return roots;
}

static bool isWorthEntering(const std::string& name)
{
    const std::string lower = lowercased(name);
    for (std::string_view keyword : {std::string_view("parakeet"), ParakeetModel::recognizerKeyword, std::string_view("huggingface"),
             std::string_view("mlx")}) {
        if (lower.find(keyword) != std::string::npos)
            return true;
    }
    return false;
}

std::optional<fs::path> ParakeetModel::search(const fs::path& root, int depth, bool filterChildren, const FileManager& fileManager)
{
    // The folder is tested before the depth, so one reached with depth 0 can still be the model
    // but is not listed. Starting at 6, the walk tests folders up to six levels below the root.
    if (auto found = validated(root, fileManager))
        return found;
    if (depth < 1)
        return std::nullopt;
    std::vector<fs::path> children;
    try {
        children = fileManager.contentsOfDirectory(root);
    } catch (const std::exception&) {
        // A root that is missing or cannot be listed counts as holding no model, so locate() goes
        // on to the next one.
        return std::nullopt;
    }
    for (const fs::path& child : children) {
        const std::string name = child.filename().string();
        if (name.starts_with('.') || name == "blobs")
            continue;
        if (filterChildren && !isWorthEntering(name))
            continue;
        if (!fileManager.isDirectory(child))
            continue;
        // The filter is switched off below the first level: once "huggingface" has been entered, a
        // folder such as "snapshots" need not match a keyword.
        if (auto found = search(child, depth - 1, false, fileManager))
            return found;
    }
    return std::nullopt;
}

// The two broad roots, "Library/Application Support" and "Library/Caches", are entered only
// through children whose names promise a model.
static bool isBroadRoot(const fs::path& root)
{
    const fs::path name = root.filename();
    // The test looks at the path and not at its place in the list, so an environment variable that
    // names "Library/Caches" gets the filtered walk too.
    return (name == "Application Support" || name == "Caches") && root.parent_path().filename() == "Library";
}

std::optional<fs::path> ParakeetModel::locate(const fs::path& home, const std::vector<fs::path>& bundle,
    const Environment& environment, FileManager& fileManager)
{
    // A remembered folder that still validates ends the work without a walk. One that no longer
    // does falls through, and the next find is remembered in its place.
    if (auto saved = savedFolder(home, fileManager))
        return saved;
    for (const fs::path& candidate : bundle) {
        if (auto found = validated(candidate, fileManager)) {
            remember(*found, home, fileManager);
            return found;
        }
    }
    for (const fs::path& root : searchRoots(home, environment)) {
        if (auto found = search(root, searchDepth, isBroadRoot(root), fileManager)) {
            remember(*found, home, fileManager);
            return found;
        }
    }
    return std::nullopt;
}

ParakeetModel::Status ParakeetModel::status(const fs::path& home, const std::vector<fs::path>& bundle,
    const Environment& environment, FileManager& fileManager)
{
    if (auto found = locate(home, bundle, environment, fileManager))
        return {true, found->string(), {}};
    return Status::missing();
}

ParakeetModel::Status ParakeetModel::statusForApp(const fs::path& home, const std::optional<fs::path>& executable,
    const Environment& environment, FileManager& fileManager)
{
    return status(home, bundleCandidates(executable), environment, fileManager);
}

ParakeetModel::Status ParakeetModel::accept(const fs::path& folder, const fs::path& home, FileManager& fileManager)
{
    const auto found = validated(folder, fileManager);
    if (!found)
        throw ParakeetError("That folder is not a Parakeet model");
    // What validated is remembered, possibly a subfolder of the one chosen. The throw above comes
    // first, so a wrong choice leaves the earlier remembered folder in place.
    remember(*found, home, fileManager);
    return {true, found->string(), {}};
}

} // namespace ostrel
