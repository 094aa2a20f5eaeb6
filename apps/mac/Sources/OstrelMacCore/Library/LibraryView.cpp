#include "Library/LibraryView.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryRowsDetail.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibrarySettings.hpp"
#include "Library/LibraryTranscriptSearch.hpp"
#include "Library/StudioTracks.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/FileStamp.hpp"
#include "Support/JSONFile.hpp"
#include "Support/ListedFiles.hpp"
#include "Support/Text.hpp"
#include "Takes/CanonicalPaths.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakeFinder.hpp"
#include "Takes/TakePaths.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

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

LibraryView LibraryDesk::offers(const nlohmann::json& catalog, std::string_view storage, std::string_view note)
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

// The view's take of a catalog row that holds a path.
static LibraryTake shownTake(const nlohmann::json& row, std::string path)
{
    using LibraryRules::text;
    LibraryTake take;
    take.path = std::move(path);
    take.title = text(row, "title");
    take.folderID = text(row, "folder_id");
    take.categoryID = text(row, "category_id");
    take.projectID = text(row, "project_id");
    take.tags = LibraryRules::stringList(member(row, "tags"));
    take.tracks = StudioTracks::read(row);
    return take;
}

LibraryView LibraryDesk::view(const nlohmann::json& catalog, std::string_view storage, std::string_view note)
{
    auto result = offers(catalog, storage, note);
    const auto discarded = LibraryRules::stringList(member(catalog, "discarded"));
    for (const nlohmann::json& row : LibraryRules::objects(member(catalog, "rows"))) {
        if (flag(member(row, "trashed")))
            continue;
        auto path = LibraryRules::string(member(row, "path"));
        if (!path || std::find(discarded.begin(), discarded.end(), *path) != discarded.end())
            continue;
        result.takes.push_back(shownTake(row, std::move(*path)));
    }
    result.trash = trash(catalog);
    return result;
}

std::optional<LibraryTake> LibraryDesk::take(const nlohmann::json& catalog, std::string_view path)
{
    const nlohmann::json* row = detail::takeRow(catalog, path);
    if (!row || flag(member(*row, "trashed")))
        return std::nullopt;
    auto held = LibraryRules::string(member(*row, "path"));
    const auto discarded = LibraryRules::stringList(member(catalog, "discarded"));
    if (!held || std::find(discarded.begin(), discarded.end(), *held) != discarded.end())
        return std::nullopt;
    return shownTake(*row, std::move(*held));
}

std::vector<LibraryTrash> LibraryDesk::trash(const nlohmann::json& catalog)
{
    using LibraryRules::text;
    std::vector<LibraryTrash> entries;
    for (const nlohmann::json& row : LibraryRules::objects(member(catalog, "trash"))) {
        auto id = LibraryRules::string(member(row, "id"));
        if (!id)
            continue;
        // A project entry's name, or the title the trashed take's row kept.
        const auto* project = member(row, "project");
        const auto* take = member(row, "row");
        const auto name = project && project->is_object() ? text(*project, "name")
            : take && take->is_object()                   ? text(*take, "title")
                                                          : std::string();
        entries.push_back({std::move(*id), text(row, "kind"), text(row, "path"), name});
    }
    return entries;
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

// recordingKey() of many takes at once. Each folder is resolved once; a path is resolved whole
// only when its last part is a link (or "." or ".."), the one case in which the key is not the
// resolved folder joined with the name. The keys are the same either way.
class RecordingKeys {
public:
    explicit RecordingKeys(const FileManager& fileManager) : m_fileManager(fileManager), m_folders(fileManager) {}

    std::string of(std::string_view path)
    {
        const auto text = trimmed(path);
        if (text.empty())
            return {};
        if (isPlainAbsolutePath(text)) {
            if (auto key = plainKey(text))
                return std::move(*key);
            return LibraryDesk::recordingKey(path);
        }
        const std::filesystem::path whole(text);
        const auto name = whole.filename();
        if (!whole.has_parent_path() || name.empty() || name == "." || name == "..")
            return LibraryDesk::recordingKey(path);
        const auto type = m_fileManager.entryType(whole);
        if (type == std::filesystem::file_type::none || type == std::filesystem::file_type::symlink)
            return LibraryDesk::recordingKey(path);
        const auto* folder = m_folders.textOf(whole.parent_path().native());
        if (!folder)
            return LibraryDesk::recordingKey(path);
        auto key = (std::filesystem::path(*folder) / name).lexically_normal().string();
        while (key.size() > 1 && key.back() == '/')
            key.pop_back();
        return key;
    }

private:
    // The key of a plain path, taken as text; none where it must be resolved whole.
    std::optional<std::string> plainKey(const std::string& text)
    {
        const auto type = m_fileManager.entryType(text);
        if (type == std::filesystem::file_type::none || type == std::filesystem::file_type::symlink)
            return std::nullopt;
        const auto slash = text.rfind('/');
        const auto* folder = m_folders.textOf(std::string_view(text).substr(0, slash == 0 ? 1 : slash));
        if (!folder)
            return std::nullopt;
        // A plain folder joined with a plain name is already in its normal form.
        if (!isPlainAbsolutePath(*folder))
            return (std::filesystem::path(*folder) / text.substr(slash + 1)).lexically_normal().string();
        std::string key = *folder;
        key += '/';
        key.append(text, slash + 1);
        return key;
    }

    const FileManager& m_fileManager;
    CanonicalPaths m_folders; // the folders as weakly_canonical() gives them
};

// The transcript saved with a take, or nothing. It lives in the editor document or the timeline
// side file (TakeEditor::savedTranscript); a take whose folder holds neither has none, and the
// two files are not looked for one by one.
std::vector<TranscriptCue> savedCues(const std::string& take, const FileManager& fileManager)
{
    const std::filesystem::path movie(take);
    const auto absent = [&](std::string_view suffix) {
        return fileManager.entryType(TakePaths::sibling(movie, suffix)) == std::filesystem::file_type::not_found;
    };
    if (absent(HomeFiles::editor) && absent(HomeFiles::timeline))
        return {};
    return TakeEditor::savedTranscript(movie, fileManager).cues;
}

std::string savedWords(const std::string& take, const FileManager& fileManager)
{
    std::string words;
    bool first = true;
    for (const auto& cue : savedCues(take, fileManager)) {
        if (!first)
            words += ' ';
        words += cue.text;
        first = false;
    }
    return words;
}

// The saved words of each take as the last presentation of its library read them, with the stamps
// of the two side files they come from: a reload reads and parses a take's side files again only
// when one of them changed, so a large library costs a status call per take instead. Each
// presentation keeps only the takes it showed, for the last few libraries presented. Only over the
// real file manager: a stand-in may fail a read on purpose.
class SavedWordsBook {
public:
    SavedWordsBook(std::string_view storage, const FileManager& fileManager) : m_storage(storage)
    {
        m_enabled = ListedFiles::readsTheDisk(fileManager);
        if (!m_enabled)
            return;
        // Taken out for the presentation: one made meanwhile on another thread starts afresh.
        const std::lock_guard lock(mutex());
        auto& books = shared();
        const auto found = std::find_if(books.begin(), books.end(), [&](const auto& book) { return book.first == m_storage; });
        if (found != books.end()) {
            m_book = std::move(found->second);
            books.erase(found);
        }
    }
    SavedWordsBook(const SavedWordsBook&) = delete;
    SavedWordsBook& operator=(const SavedWordsBook&) = delete;

    ~SavedWordsBook()
    {
        if (!m_enabled)
            return;
        if (m_abandoned) {
            BackgroundTasks::release(std::move(m_book));
            return;
        }
        std::erase_if(m_book, [](const auto& entry) { return !entry.second.shown; });
        for (auto& entry : m_book)
            entry.second.shown = false;
        const std::lock_guard lock(mutex());
        auto& books = shared();
        std::erase_if(books, [&](const auto& book) { return book.first == m_storage; });
        books.emplace_back(std::move(m_storage), std::move(m_book));
        constexpr std::size_t librariesKept = 8;
        if (books.size() > librariesKept)
            books.erase(books.begin());
    }

    // A presentation stopped part way: what it had not reached yet is not forgotten one by one,
    // and the book, that of a whole library, is let go beside the caller.
    void abandon() { m_abandoned = true; }

    std::string words(const std::string& take, const FileManager& fileManager)
    {
        // Only a plain path is looked up as text; any other is read as it stands.
        if (!m_enabled || !isPlainAbsolutePath(take))
            return savedWords(take, fileManager);
        const auto slash = take.rfind('/');
        const std::string_view name = std::string_view(take).substr(slash + 1);
        const auto dot = name.rfind('.');
        const auto stem = dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
        const std::string folder = take.substr(0, slash == 0 ? 1 : slash);
        const auto editor = sideName(stem, HomeFiles::editor);
        const auto timeline = sideName(stem, HomeFiles::timeline);
        const auto* listed = ListedFiles::heldNames(fileManager, folder);
        Sides sides;
        if (!stamp(folder, editor, listed, fileManager, sides.editor) || !stamp(folder, timeline, listed, fileManager, sides.timeline))
            return savedWords(take, fileManager);
        const auto found = m_book.find(take);
        if (found != m_book.end() && found->second.sides == sides) {
            found->second.shown = true;
            return found->second.words;
        }
        auto words = savedWords(take, fileManager);
        // Kept only when their stamps have settled and neither file changed while it was read.
        Sides after;
        const auto& disk = FileManager::standard();
        const auto settled = [](const std::optional<FileStamp>& side) { return !side || side->isSettled(); };
        if (!settled(sides.editor) || !settled(sides.timeline) || !stamp(folder, editor, nullptr, disk, after.editor)
            || !stamp(folder, timeline, nullptr, disk, after.timeline) || !(after == sides)) {
            if (found != m_book.end())
                m_book.erase(found);
            return words;
        }
        if (found != m_book.end())
            found->second = {sides, words, true};
        else
            m_book.emplace(take, Entry{sides, words, true});
        return words;
    }

private:
    struct Sides {
        std::optional<FileStamp> editor; // none: nothing there
        std::optional<FileStamp> timeline;
        bool operator==(const Sides&) const = default;
    };
    struct Entry {
        Sides sides;
        std::string words;
        bool shown = false;
    };
    using Book = std::unordered_map<std::string, Entry>;

    // The side file's name, as TakePaths::sibling() makes it.
    static std::string sideName(std::string_view stem, std::string_view suffix)
    {
        std::string name(stem);
        name += '.';
        name += suffix;
        return name;
    }

    // False when the side file can be told neither there nor not. The folder's listing, when held,
    // says whether it is there.
    static bool stamp(const std::string& folder, const std::string& name, const std::vector<FileManager::Name>* listed,
        const FileManager& fileManager, std::optional<FileStamp>& into)
    {
        std::string path = folder;
        if (path.back() != '/')
            path += '/';
        path += name;
        std::optional<bool> there;
        if (listed) {
            const auto entry = std::lower_bound(listed->begin(), listed->end(), name,
                [](const FileManager::Name& lhs, const std::string& rhs) { return lhs.name < rhs; });
            if (entry == listed->end() || entry->name != name)
                there = false;
            else if (entry->type != std::filesystem::file_type::unknown)
                there = true;
        }
        if (!there)
            there = fileManager.entryType(std::filesystem::path(path)) != std::filesystem::file_type::not_found;
        if (!*there) {
            into.reset();
            return true;
        }
        into = FileStamp::of(path.c_str());
        return into.has_value();
    }

    // Never destroyed: freeing a big library's words cost its quit a tenth of a second, and a
    // read still ending on another thread may look at them while the process exits.
    static std::mutex& mutex()
    {
        static auto* shared = new std::mutex;
        return *shared;
    }
    static std::vector<std::pair<std::string, Book>>& shared()
    {
        static auto* books = new std::vector<std::pair<std::string, Book>>;
        return *books;
    }

    std::string m_storage;
    bool m_enabled = false;
    bool m_abandoned = false;
    Book m_book;
};

} // namespace

LibraryView LibraryDesk::includingRecordings(LibraryView view, const nlohmann::json& catalog, std::string_view storage,
    const FileManager& fileManager)
{
    // Every take's folder is asked about several times (its key, the walk, its side files): one
    // listing of each answers them all.
    std::unique_ptr<ListedFiles> made;
    const auto& files = ListedFiles::over(fileManager, made);
    files.cover(std::filesystem::path(storage));
    // A movie whose path is written just so in a take row is known whatever its key. The keys of
    // the rows and the hidden keys are worked out only when a movie is met that needs them, and
    // only the movies kept are put in the finder's order: the finder's list filtered, as it sorts.
    std::unordered_set<std::string_view> written;
    written.reserve(view.takes.size());
    for (const auto& take : view.takes)
        written.insert(take.path);
    RecordingKeys keys(files);
    std::optional<std::unordered_set<std::string>> known;
    std::optional<std::set<std::string>> hidden;
    std::vector<std::filesystem::path> found;
    // Whatever stands under a movie's name is listed: the page names what it cannot read.
    for (auto& movie : TakeFinder::walkedTexts(std::filesystem::path(storage), files, TakeFinder::Named::everything)) {
        if (written.contains(movie))
            continue;
        const auto key = keys.of(movie);
        if (key.empty())
            continue;
        if (!known) {
            known.emplace();
            for (const auto& take : view.takes)
                known->insert(keys.of(take.path));
        }
        if (known->contains(key))
            continue;
        if (!hidden)
            hidden = hiddenRecordingKeys(catalog);
        if (hidden->contains(key))
            continue;
        found.emplace_back(std::move(movie));
    }
    for (auto& movie : TakeFinder::inFileOrder(std::move(found))) {
        LibraryTake take;
        take.path = movie.url.string();
        view.takes.push_back(std::move(take));
    }
    return view;
}

LibraryView LibraryDesk::present(LibraryView view, const nlohmann::json& catalog, std::string_view storage,
    const FileManager& fileManager, const std::stop_token& stop)
{
    std::unique_ptr<ListedFiles> made;
    const auto& files = ListedFiles::over(fileManager, made);
    files.cover(std::filesystem::path(storage));
    auto result = includingRecordings(std::move(view), catalog, storage, files);
    SavedWordsBook book(storage, fileManager);
    for (auto& take : result.takes) {
        if (stop.stop_requested()) {
            book.abandon();
            break;
        }
        auto words = book.words(take.path, files);
        take.transcript = isBlank(words) ? LibraryTranscriptSearch::catalogWords(catalog, take.path) : std::move(words);
    }
    return result;
}

} // namespace ostrel
