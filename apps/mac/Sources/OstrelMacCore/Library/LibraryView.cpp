#include "Library/LibraryView.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibrarySettings.hpp"
#include "Library/LibraryTranscriptSearch.hpp"
#include "Library/StudioTracks.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"
#include "Takes/CanonicalPaths.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakeFinder.hpp"
#include "Takes/TakePaths.hpp"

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
        take.tracks = StudioTracks::read(row);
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

// What the folders of the takes hold, each folder listed once: takes share folders, and one
// listing answers for every file in it more cheaply than a look at each file.
class FolderListings {
public:
    enum class Found { nothing, entry, link };

    explicit FolderListings(const FileManager& fileManager) : m_fileManager(fileManager) {}

    // What stands at the path, as its folder's listing shows it (an absent folder holds nothing);
    // none when the listing cannot tell, and the path itself must be asked.
    std::optional<Found> at(const std::filesystem::path& path)
    {
        const auto name = path.filename();
        if (!path.has_parent_path() || name.empty() || name == "." || name == "..")
            return std::nullopt;
        const auto& listing = listingOf(path.parent_path());
        if (!listing)
            return std::nullopt;
        const auto found = listing->find(name.native());
        if (found == listing->end())
            return Found::nothing;
        return found->second ? Found::link : Found::entry;
    }

private:
    // Each name with whether it is a link; empty for a folder that is not there.
    using Listing = std::map<std::string, bool, std::less<>>;

    const std::optional<Listing>& listingOf(const std::filesystem::path& folder)
    {
        const auto cached = m_folders.find(folder.native());
        if (cached != m_folders.end())
            return cached->second;
        std::optional<Listing> listing;
        try {
            listing.emplace();
            for (const auto& entry : m_fileManager.entriesOfDirectory(folder))
                listing->emplace(entry.path.filename().native(), entry.isLink);
        } catch (const std::filesystem::filesystem_error& error) {
            const auto absent = error.code() == std::errc::no_such_file_or_directory || error.code() == std::errc::not_a_directory;
            listing = absent ? std::optional(Listing()) : std::nullopt;
        } catch (const std::exception&) {
            listing.reset();
        }
        return m_folders.emplace(folder.native(), std::move(listing)).first->second;
    }

    const FileManager& m_fileManager;
    std::map<std::string, std::optional<Listing>, std::less<>> m_folders;
};

// recordingKey() of many takes at once. Each folder is resolved once; a path is resolved whole
// only when its last part is a link (or "." or ".."), the one case in which the key is not the
// resolved folder joined with the name. The keys are the same either way.
class RecordingKeys {
public:
    explicit RecordingKeys(FolderListings& listings) : m_listings(listings) {}

    std::string of(std::string_view path)
    {
        const auto text = trimmed(path);
        const std::filesystem::path whole(text);
        const auto found = m_listings.at(whole);
        if (text.empty() || !found || *found == FolderListings::Found::link)
            return LibraryDesk::recordingKey(path);
        const auto folder = m_folders.of(whole.parent_path());
        if (!folder)
            return LibraryDesk::recordingKey(path);
        auto key = (*folder / whole.filename()).lexically_normal().string();
        while (key.size() > 1 && key.back() == '/')
            key.pop_back();
        return key;
    }

private:
    FolderListings& m_listings;
    CanonicalPaths m_folders; // the folders as weakly_canonical() gives them

};

// The transcript saved with a take, or nothing. It lives in the editor document or the timeline
// side file (TakeEditor::savedTranscript); a take whose folder holds neither has none, and the
// two files are not looked for one by one.
std::vector<TranscriptCue> savedCues(const std::string& take, FolderListings& listings, const FileManager& fileManager)
{
    const std::filesystem::path movie(take);
    const auto absent = [&](std::string_view suffix) {
        return listings.at(TakePaths::sibling(movie, suffix)) == FolderListings::Found::nothing;
    };
    if (absent(HomeFiles::editor) && absent(HomeFiles::timeline))
        return {};
    return TakeEditor::savedTranscript(movie, fileManager).cues;
}

} // namespace

LibraryView LibraryDesk::includingRecordings(LibraryView view, const nlohmann::json& catalog, std::string_view storage,
    const FileManager& fileManager)
{
    const auto hidden = hiddenRecordingKeys(catalog);
    FolderListings listings(fileManager);
    RecordingKeys keys(listings);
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
    FolderListings listings(fileManager);
    for (auto& take : result.takes) {
        std::string words;
        bool first = true;
        for (const auto& cue : savedCues(take.path, listings, fileManager)) {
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
