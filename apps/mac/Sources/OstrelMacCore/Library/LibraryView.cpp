#include "Library/LibraryView.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibrarySettings.hpp"
#include "Library/LibraryTranscriptSearch.hpp"

#include "Takes/TakeFinder.hpp"
#include "Editor/TakeEditor.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <system_error>

namespace ostrel {

std::string LibraryDesk::storageFolder(const LegacyPaths& paths, const FileManager& fileManager)
{
    try {
        const auto settings = settingsObject(paths.settingsFile(), fileManager);
        auto folder = trimmed(LibraryRules::text(settings, "folder"));
        if (!folder.empty())
            return folder;
    } catch (const std::exception&) {
        // A damaged settings file puts the library back into the data folder.
    }
    return paths.dotOstrel().string();
}

static const nlohmann::json* firstProject(const nlohmann::json& catalog, const std::string& id)
{
    const auto* projects = member(catalog, "projects");
    if (!projects || !projects->is_array())
        return nullptr;
    for (const auto& project : *projects) {
        if (!project.is_object())
            continue;
        const auto projectID = LibraryRules::string(member(project, "id"));
        if (projectID && *projectID == id)
            return &project;
    }
    return nullptr;
}

LibraryView LibraryDesk::view(const nlohmann::json& catalog, std::string_view storage, std::string_view note)
{
    using LibraryRules::text;
    LibraryView result;
    result.currentProjectID = text(catalog, "current_project");
    result.storageFolder = storage;
    result.note = note;

    for (const auto& [action, keys] : LibraryRules::shortcutMap(catalog))
        result.shortcuts.push_back({action, keys});

    for (const nlohmann::json& row : LibraryRules::objects(member(catalog, "folders"))) {
        if (auto id = LibraryRules::string(member(row, "id")))
            result.folders.push_back({std::move(*id), text(row, "name"), text(row, "project_id")});
    }
    for (const nlohmann::json& row : LibraryRules::objects(member(catalog, "categories"))) {
        if (auto id = LibraryRules::string(member(row, "id")))
            result.categories.push_back({std::move(*id), text(row, "name")});
    }

    const auto discarded = LibraryRules::stringList(member(catalog, "discarded"));
    for (const nlohmann::json& row : LibraryRules::objects(member(catalog, "rows"))) {
        if (flag(member(row, "trashed")))
            continue;
        auto path = LibraryRules::string(member(row, "path"));
        if (!path || std::find(discarded.begin(), discarded.end(), *path) != discarded.end())
            continue;
        LibraryTake take;
        take.path = std::move(*path);
        take.title = text(row, "title");
        take.folderID = text(row, "folder_id");
        take.categoryID = text(row, "category_id");
        take.projectID = text(row, "project_id");
        take.tags = LibraryRules::stringList(member(row, "tags"));
        result.takes.push_back(std::move(take));
    }

    for (const nlohmann::json& row : LibraryRules::objects(member(catalog, "trash"))) {
        auto id = LibraryRules::string(member(row, "id"));
        if (!id)
            continue;
        const auto* project = member(row, "project");
        const auto name = project && project->is_object() ? text(*project, "name") : std::string();
        result.trash.push_back({std::move(*id), text(row, "kind"), text(row, "path"), name});
    }
    for (const nlohmann::json& row : LibraryRules::objects(member(catalog, "recovery"))) {
        if (auto id = LibraryRules::string(member(row, "id")))
            result.recovery.push_back({std::move(*id), text(row, "kind"), text(row, "path")});
    }
    for (const nlohmann::json& row : LibraryRules::objects(member(catalog, "kits"))) {
        if (auto kit = brand(row))
            result.kits.push_back(std::move(*kit));
    }

    const auto* project = firstProject(catalog, result.currentProjectID);
    const auto script = project ? prompter(member(*project, "prompter")) : std::nullopt;
    result.prompter = script.value_or(PrompterScript::standard);
    return result;
}

std::string LibraryDesk::recordingKey(std::string_view path)
{
    const auto text = trimmed(path);
    if (text.empty())
        return {};
    std::error_code error;
    auto resolved = std::filesystem::weakly_canonical(std::filesystem::path(text), error);
    if (error)
        resolved = std::filesystem::path(text);
    auto key = resolved.lexically_normal().string();
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

std::set<std::string> LibraryDesk::hiddenRecordingKeys(const nlohmann::json& catalog)
{
    std::set<std::string> keys;
    const auto hide = [&keys](std::string_view path) {
        auto key = recordingKey(path);
        if (!key.empty())
            keys.insert(std::move(key));
    };
    for (const auto& path : LibraryRules::stringList(member(catalog, "discarded")))
        hide(path);
    for (const nlohmann::json& row : LibraryRules::objects(member(catalog, "rows"))) {
        if (flag(member(row, "trashed")))
            hide(LibraryRules::text(row, "path"));
    }
    for (const nlohmann::json& entry : LibraryRules::objects(member(catalog, "trash"))) {
        const auto* kind = member(entry, "kind");
        if (!kind || !kind->is_string() || kind->get<std::string>() != "take")
            continue;
        hide(LibraryRules::text(entry, "path"));
        const auto* row = member(entry, "row");
        if (row && row->is_object())
            hide(LibraryRules::text(*row, "path"));
    }
    return keys;
}

namespace {

// recordingKey() of many takes at once. Takes share few folders, so each folder is resolved once;
// a path is resolved whole only when its last part is a link (or "." or ".."), the one case in
// which the key is not the resolved folder joined with the name. The keys are the same either way.
class RecordingKeys {
public:
    std::string of(std::string_view path)
    {
        const auto text = trimmed(path);
        const std::filesystem::path whole(text);
        const auto name = whole.filename();
        if (text.empty() || name.empty() || name == "." || name == ".." || !whole.has_parent_path())
            return LibraryDesk::recordingKey(path);
        std::error_code error;
        const auto status = std::filesystem::symlink_status(whole, error);
        if ((error && status.type() != std::filesystem::file_type::not_found) || std::filesystem::is_symlink(status))
            return LibraryDesk::recordingKey(path);
        const auto folder = resolvedFolder(whole.parent_path());
        if (!folder)
            return LibraryDesk::recordingKey(path);
        auto key = (*folder / name).lexically_normal().string();
        while (key.size() > 1 && key.back() == '/')
            key.pop_back();
        return key;
    }

private:
    // The folder as weakly_canonical() gives it; none when that fails.
    const std::optional<std::filesystem::path>& resolvedFolder(const std::filesystem::path& folder)
    {
        const auto found = m_folders.find(folder.native());
        if (found != m_folders.end())
            return found->second;
        std::error_code error;
        auto resolved = std::filesystem::weakly_canonical(folder, error);
        return m_folders.emplace(folder.native(), error ? std::nullopt : std::optional(std::move(resolved))).first->second;
    }

    std::map<std::string, std::optional<std::filesystem::path>> m_folders;
};

} // namespace

LibraryView LibraryDesk::includingRecordings(LibraryView view, const nlohmann::json& catalog, std::string_view storage,
    const FileManager& fileManager)
{
    const auto hidden = hiddenRecordingKeys(catalog);
    RecordingKeys keys;
    std::set<std::string> known;
    for (const auto& take : view.takes)
        known.insert(keys.of(take.path));
    for (const auto& movie : TakeFinder::files(std::filesystem::path(storage), fileManager)) {
        const auto path = movie.url.string();
        const auto key = keys.of(path);
        if (key.empty() || known.contains(key) || hidden.contains(key))
            continue;
        LibraryTake take;
        take.path = path;
        view.takes.push_back(std::move(take));
    }
    return view;
}

LibraryView LibraryDesk::present(LibraryView view, const nlohmann::json& catalog, std::string_view storage,
    const FileManager& fileManager)
{
    auto result = includingRecordings(std::move(view), catalog, storage, fileManager);
    for (auto& take : result.takes) {
        std::string words;
        bool first = true;
        for (const auto& cue : TakeEditor::savedTranscript(take.path, fileManager).cues) {
            if (!first)
                words += ' ';
            words += cue.text;
            first = false;
        }
        take.transcript = isBlank(words) ? LibraryTranscriptSearch::catalogWords(catalog, take.path) : std::move(words);
    }
    return result;
}

} // namespace ostrel
