/*
 * Answers the read-side questions of the take layout: which text a path compares as, which
 * folders, movies and side files make up a take, what the catalog says of it, and which folder it
 * should move to. Paths are first brought to one standard text and then compared as text, so links
 * are not resolved by these comparisons. Catalog lookups go through field(), which turns a missing
 * key or a value that is no object into null, and hand out pointers into the caller's JSON. A
 * destination is built from identity() for the day and name, a base folder chosen by the caller,
 * and freeDestinationText() for the first name not in use. Nothing is kept between calls, and
 * adoptSharedMotion() is the one function here that writes to the disk.
 */
#include "Takes/TakeLayoutDetail.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/FileManager.hpp"
#include "Support/ListedFiles.hpp"
#include "Support/Text.hpp"
#include "Takes/CanonicalPaths.hpp"
#include "Takes/EditorWatch.hpp"
#include "Takes/IsoPlan.hpp"
#include "Takes/TakeFile.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include <fmt/format.h>

namespace ostrel {

namespace fs = std::filesystem;
using namespace TakeLayoutDetail;

// With the working folder /w, "a/../b/" becomes "/w/b". Empty input stays empty instead of turning
// into the working folder.
std::string TakeLayoutDetail::standardPath(const fs::path& path)
{
    if (isPlainAbsolutePath(path.native()))
        return path.native();
    fs::path value(path);
    if (value.empty())
        return {};
    if (value.is_relative()) {
        std::error_code error;
        // When the working folder cannot be read, current_path() gives an empty path and the value
        // simply stays relative; nothing is thrown for it.
        value = fs::current_path(error) / value;
    }
    auto text = value.lexically_normal().string();
    // lexically_normal() keeps a trailing slash, which would make "/a/b/" and "/a/b" compare as
    // different folders. The size test leaves "/" itself whole.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string TakeLayoutDetail::standardText(std::string_view path)
{
    if (isPlainAbsolutePath(path))
        return std::string(path);
    return standardPath(fs::path(path));
}

// The last part of a plain path.
static std::string_view lastPart(std::string_view text)
{
    // Without a slash rfind() gives npos, and npos + 1 wraps to 0, so the whole text is returned.
    // The result is a view into the argument and must not outlive it.
    return text.substr(text.rfind('/') + 1);
}

std::string TakeLayoutDetail::joined(std::string_view folder, std::string_view name)
{
    // These cases follow the rules of the path operator: an empty name adds a trailing slash, and
    // an absolute name replaces the folder. The test for an empty folder also guards the back()
    // call below.
    if (name.empty() || name.front() == '/' || folder.empty())
        return (fs::path(folder) / name).string();
    std::string text;
    text.reserve(folder.size() + 1 + name.size());
    text += folder;
    if (text.back() != '/')
        text += '/';
    text += name;
    return text;
}

bool TakeLayoutDetail::isInsideRoot(std::string_view path, const fs::path& root)
{
    const std::string_view rootText = root.native();
    // Plain paths are their own standard form: no copies (this runs for every take of a pass).
    if (isPlainAbsolutePath(path) && isPlainAbsolutePath(rootText))
        return path == rootText || (path.size() > rootText.size() && path.starts_with(rootText) && path[rootText.size()] == '/');
    // At least one side is not in plain form, so both are normalised before the comparison.
    const auto standardRoot = standardPath(root);
    const auto pathText = standardPath(fs::path(path));
    if (pathText == standardRoot)
        return true;
    // The slash in the prefix keeps "/rec2/a" from counting as inside "/rec". A root of "/"
    // already ends with one and must not get a second.
    const auto prefix = standardRoot.ends_with('/') ? standardRoot : standardRoot + "/";
    return pathText.starts_with(prefix);
}

static bool isHiddenName(std::string_view name)
{
    return !name.empty() && name.front() == '.';
}

bool TakeLayoutDetail::isManagedTakeDirectory(const fs::path& folder, const fs::path& root, const FileManager& fileManager)
{
    const std::string_view folderText = folder.native();
    const bool plain = isPlainAbsolutePath(folderText) && isPlainAbsolutePath(root.native());
    if (!isInsideRoot(folderText, root) || (plain ? folderText == root.native() : standardPath(folder) == standardPath(root)))
        return false;
    // Kept in a variable of its own because lastPart() returns a view into it; a temporary would
    // be gone before the name is read.
    const auto standard = plain ? std::string() : standardPath(folder);
    const auto name = plain ? lastPart(folderText) : lastPart(standard);
    if (name == "takes" || name == "projects" || isHiddenName(name))
        return false;
    // The name is read first: it settles most folders without a look at the disk.
    if (TakeNames::isStorageName(name))
        return true;
    const auto manifest = folder / HomeFiles::projectManifest;
    // A directory that happens to carry the manifest's name does not make its parent a take
    // folder.
    return fileManager.exists(manifest) && !fileManager.isDirectory(manifest);
}

// A folder that cannot be listed looks like one without entries, so movies() gives an empty result
// for it instead of throwing.
static std::vector<FileManager::Name> listing(const fs::path& folder, const FileManager& fileManager)
{
    try {
        return fileManager.namesInDirectory(folder);
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<fs::path> TakeLayoutDetail::movies(const fs::path& folder, const FileManager& fileManager)
{
    std::vector<fs::path> result;
    std::vector<FileManager::Name> copied;
    // A listing already held for this folder is used in place. `copied` is declared outside the
    // branch so that `names` can refer to either one, without a copy, until the loop ends.
    const auto* held = ListedFiles::heldNames(fileManager, folder.native());
    if (!held)
        copied = listing(folder, fileManager);
    const auto& names = held ? *held : copied;
    // The listing says what each entry is (only a link is looked through) and whether the folder
    // holds a session manifest at all, so a plain take folder costs one listing.
    const bool holdsSession = std::any_of(names.begin(), names.end(),
        [](const auto& entry) { return entry.name == HomeFiles::sessionManifest; });
    // Filled at most once, and not before the first movie turns up in a folder with a session
    // manifest, so other folders never pay for reading the session's sources.
    std::optional<std::set<std::string>> sources;
    for (const auto& [name, type] : names) {
        if (!TakeFile::isMovieName(name))
            continue;
        auto movie = folder / name;
        // exists() sees the link itself; a link whose target is gone is no movie.
        if (type == fs::file_type::symlink && !fileManager.isRegularFile(movie))
            continue;
        if (holdsSession && !sources)
            sources = IsoPlan::sourcePaths(folder, fileManager);
        // sourcePaths() is matched against the canonical form of the movie's path; a listed source
        // file belongs to its session and is not a take of its own.
        if (sources && !sources->empty() && sources->contains(IsoPlan::canonical(movie.string())))
            continue;
        result.push_back(std::move(movie));
    }
    return result;
}

// Each suffix is tried on the full file name and then on the stem: for a.mp4 and "jpg" that is
// a.mp4.jpg, then a.jpg. Directories with such names are left out.
std::vector<fs::path> TakeLayoutDetail::companions(const fs::path& movie, const FileManager& fileManager)
{
    static constexpr std::string_view suffixes[] = {HomeFiles::bubbles, HomeFiles::wave, HomeFiles::timeline,
        HomeFiles::editor, HomeFiles::editUndo, HomeFiles::editRedo, HomeFiles::motion, HomeFiles::words, "srt", "vtt",
        "jpg", "jpeg", "png", "thumb.jpg", "mix.pcm", "system.pcm", "mic.pcm", "camera.pcm"};
    const auto folder = movie.parent_path();
    const auto name = movie.filename().string();
    const auto stem = movie.stem().string();
    std::set<std::string> tried;
    std::vector<fs::path> found;
    for (const std::string_view suffix : suffixes) {
        for (const auto& base : {name, stem}) {
            const auto path = folder / (base + "." + std::string(suffix));
            // For a movie without an extension the name and the stem are equal, so both bases give
            // the same path; the set keeps a side file from being listed, and later moved, twice.
            if (!tried.insert(path.string()).second)
                continue;
            if (fileManager.exists(path) && !fileManager.isDirectory(path))
                found.push_back(path);
        }
    }
    return found;
}

void TakeLayoutDetail::adoptSharedMotion(const fs::path& movie, FileManager& fileManager)
{
    const auto stem = movie.stem().string();
    if (stem.empty() || stem == "bubble-mix")
        return;
    const auto target = movie.parent_path() / (stem + "." + std::string(HomeFiles::motion));
    // Motion data the movie already has of its own wins over the shared file and is never
    // overwritten.
    if (fileManager.exists(target))
        return;
    const auto shared = movie.parent_path() / HomeFiles::motion;
    if (standardPath(shared) == standardPath(target))
        return;
    // Copied and not moved, because other movies that stay in the folder may still use the shared
    // file. Without a shared file there is nothing to do.
    if (fileManager.exists(shared) && !fileManager.isDirectory(shared))
        fileManager.copyItem(shared, target);
}

bool TakeLayoutDetail::emptyDirectory(const fs::path& path, const FileManager& fileManager)
{
    if (!fileManager.exists(path) || !fileManager.isDirectory(path))
        return false;
    try {
        return fileManager.contentsOfDirectory(path).empty();
    } catch (const std::exception&) {
        // A folder that cannot be listed may hold a take, so it does not count as empty here, and
        // freeDestinationText() passes over it. This is stricter than the rule stated for
        // isFreeFolder().
        return false;
    }
}

// Both keys must be present with the right type, so other JSON objects that merely have a "path"
// are not taken for an index.
bool TakeLayoutDetail::isRecordingIndex(const nlohmann::json& object)
{
    const auto* path = field(object, "path");
    const auto* created = field(object, "created_unix_ms");
    return path && path->is_string() && created && created->is_number();
}

bool TakeLayoutDetail::fileIsPresent(std::string_view path, const FileManager& fileManager)
{
    const auto text = trimmed(path);
    return !text.empty() && fileManager.exists(text) && !fileManager.isDirectory(text);
}

// The pointer leads into `object` and is good only while that stays alive and unchanged. A key
// that holds JSON null still gives a pointer; callers test the type themselves.
const nlohmann::json* TakeLayoutDetail::field(const nlohmann::json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::string TakeLayoutDetail::text(const nlohmann::json& object, std::string_view key)
{
    const auto* value = field(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::vector<const nlohmann::json*> TakeLayoutDetail::objects(const nlohmann::json* value)
{
    std::vector<const nlohmann::json*> result;
    if (!value || !value->is_array())
        return result;
    for (const auto& item : *value) {
        if (item.is_object())
            result.push_back(&item);
    }
    return result;
}

std::vector<std::string> TakeLayoutDetail::stringList(const nlohmann::json* value)
{
    std::vector<std::string> result;
    if (!value || !value->is_array())
        return result;
    for (const auto& item : *value) {
        if (item.is_string())
            result.push_back(item.get<std::string>());
    }
    return result;
}

// A movie whose own name carries no date still gets the day of its dated folder. In the last
// fallback the day and the folder name come from the same instant and zone, so they cannot
// disagree.
TakeNames::Storage TakeLayoutDetail::identity(const fs::path& movie, const TimeZone& timeZone, const FileManager& fileManager)
{
    if (auto storage = TakeNames::storageName(movie.stem().string(), timeZone))
        return *storage;
    if (auto storage = TakeNames::storageName(movie.parent_path().filename().string(), timeZone))
        return *storage;
    auto date = std::chrono::system_clock::now();
    // File times use another clock and may be finer than the system clock, hence the conversion
    // and the cast. When no time can be read, the date stays at now.
    if (const auto modified = fileManager.modificationTime(movie))
        date = std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(*modified));
    const auto parts = TakeNames::parts(date, timeZone);
    return {parts.year, parts.month, parts.day, TakeNames::stem(date, timeZone)};
}

// Counts characters, not bytes, and accepts any Unicode number: two Arabic-Indic digits take four
// bytes but pass for length 2. Malformed UTF-8 yields a negative scalar and fails.
static bool isNumericName(std::string_view name, std::size_t length)
{
    std::size_t count = 0;
    int32_t index = 0;
    while (index < static_cast<int32_t>(name.size())) {
        UChar32 scalar = 0;
        U8_NEXT(name.data(), index, static_cast<int32_t>(name.size()), scalar);
        if (scalar < 0 || (U_GET_GC_MASK(scalar) & U_GC_N_MASK) == 0)
            return false;
        ++count;
    }
    return count == length;
}

// The folder above, as parent_path() gives it for a standard path.
static std::string_view parentOf(std::string_view path)
{
    // "/a/b" gives "/a", "/a" gives "/", and "/" gives itself, so climbing past the top of a short
    // path just stays there. Text without a slash gives empty text.
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// The depth must match exactly. For /r/projects/demo/2025/03/09/t/t.mp4 and root /r, six steps up
// from the take folder's level reach /r/projects, and the result is "demo". Date parts are tested
// for shape, not for the calendar: month 99 would pass.
std::optional<std::string> TakeLayoutDetail::projectSlug(const fs::path& movie, const fs::path& root)
{
    // Every folder below is a view into this text, so it has to live until the slug is copied out
    // at the end.
    const auto standard = standardPath(movie);
    const auto takeFolder = parentOf(standard);
    const auto dayFolder = parentOf(takeFolder);
    const auto monthFolder = parentOf(dayFolder);
    const auto yearFolder = parentOf(monthFolder);
    const auto slugFolder = parentOf(yearFolder);
    const auto projects = parentOf(slugFolder);
    if (lastPart(projects) != "projects" || parentOf(projects) != standardPath(root))
        return std::nullopt;
    if (!isNumericName(lastPart(yearFolder), 4) || !isNumericName(lastPart(monthFolder), 2)
        || !isNumericName(lastPart(dayFolder), 2))
        return std::nullopt;
    const auto slug = lastPart(slugFolder);
    if (slug.empty())
        return std::nullopt;
    return std::string(slug);
}

std::set<std::string> TakeLayoutDetail::openSet(const std::vector<std::string>& paths, const nlohmann::json& catalog)
{
    std::set<std::string> open;
    for (const auto& path : paths)
        open.insert(standardText(path));
    for (const auto& path : EditorWatch::shared().paths())
        open.insert(standardText(path));
    // Recovery entries of other kinds do not hold a take in place.
    for (const auto* item : objects(field(catalog, "recovery"))) {
        const auto kind = text(*item, "kind");
        if (kind == "recording" || kind == "edit")
            open.insert(standardText(text(*item, "path")));
    }
    // A recovery entry without a path adds empty text, which names no take.
    open.erase(std::string());
    return open;
}

// The first match wins, and rows whose "id" is not text are skipped. An empty `id` would match a
// row whose id is empty text, which is why the slug lookups test for that before calling.
static const nlohmann::json* rowWithID(const nlohmann::json& catalog, std::string_view list, std::string_view id)
{
    for (const auto* row : objects(field(catalog, list))) {
        const auto* value = field(*row, "id");
        if (value && value->is_string() && value->get_ref<const std::string&>() == id)
            return row;
    }
    return nullptr;
}

const nlohmann::json* TakeLayoutDetail::folderRow(const nlohmann::json& catalog, std::string_view id)
{
    return rowWithID(catalog, "folders", id);
}

const nlohmann::json* TakeLayoutDetail::projectRow(const nlohmann::json& catalog, std::string_view id)
{
    return rowWithID(catalog, "projects", id);
}

// The project's name comes before the folder's own. A project id that no row has falls back to the
// folder's name, so there is always a slug.
std::string TakeLayoutDetail::slugForFolder(const nlohmann::json& folder, const nlohmann::json& catalog)
{
    const auto projectID = text(folder, "project_id");
    if (!projectID.empty()) {
        if (const auto* project = projectRow(catalog, projectID))
            return TakeLayout::slug(text(*project, "name"));
    }
    return TakeLayout::slug(text(folder, "name"));
}

// The folder decides before the row's own project. A folder id that matches no row is passed over:
// with an unknown "folder_id" and a known "project_id", the project's slug is returned. None means
// that neither led to a row.
std::optional<std::string> TakeLayoutDetail::slugForRow(const nlohmann::json& row, const nlohmann::json& catalog)
{
    const auto folderID = text(row, "folder_id");
    if (!folderID.empty()) {
        if (const auto* folder = folderRow(catalog, folderID))
            return slugForFolder(*folder, catalog);
    }
    const auto projectID = text(row, "project_id");
    if (!projectID.empty()) {
        if (const auto* project = projectRow(catalog, projectID))
            return TakeLayout::slug(text(*project, "name"));
    }
    return std::nullopt;
}

std::optional<fs::path> TakeLayoutDetail::container(const fs::path& movie, const fs::path& root, const FileManager& fileManager)
{
    auto folder = movie.parent_path();
    // The root is ruled out by text before the disk is asked. A loose movie at the top therefore
    // has no container, which keeps the whole recording folder from being taken for one take.
    const bool isRoot = isPlainAbsolutePath(folder.native()) && isPlainAbsolutePath(root.native())
        ? folder.native() == root.native()
        : standardPath(folder) == standardPath(root);
    if (isRoot || !fileManager.isDirectory(folder) || !isManagedTakeDirectory(folder, root, fileManager))
        return std::nullopt;
    return folder;
}

// 9 March 2025 gives base/2025/03/09. The zero padding matters: projectSlug() recognises only
// four, two and two digits.
static std::string dayFolderText(const fs::path& base, const TakeNames::Storage& identity)
{
    return joined(base.native(), fmt::format("{:04d}/{:02d}/{:02d}", identity.year, identity.month, identity.day));
}

fs::path TakeLayoutDetail::dayFolder(const fs::path& base, const TakeNames::Storage& identity)
{
    return dayFolderText(base, identity);
}

// If the identity's name is T, and T holds another take while T-2 does not exist, the result is
// the day folder plus T-2. Nothing is created or reserved, so the answer holds only as long as the
// disk does not change.
std::string TakeLayoutDetail::freeDestinationText(const fs::path& base, const TakeNames::Storage& identity,
    const std::optional<fs::path>& own, const std::set<std::string>& open, const FileManager& fileManager)
{
    const auto day = dayFolderText(base, identity);
    const auto ownPath = own ? standardPath(*own) : std::string();
    std::string last;
    const auto free = TakeLayout::firstFolderCandidate(identity.folder, [&](const std::string& name) {
        last = name;
        auto candidateText = joined(day, name);
        const auto candidatePath = isPlainAbsolutePath(candidateText) ? candidateText : standardPath(candidateText);
        // Tested before the open takes and the disk: the take's own folder is not empty, and
        // without this a take already in place would be sent on to the next copy number.
        if (own && ownPath == candidatePath)
            return true;
        if (!open.empty()) {
            // The set is sorted, so texts that begin with "folder/" stand together and the first
            // one not below that prefix settles the question. The slash keeps an open take in T-2
            // from blocking T.
            const auto holdsOpen = open.lower_bound(candidatePath + "/");
            if (holdsOpen != open.end() && holdsOpen->starts_with(candidatePath + "/"))
                return false;
        }
        const fs::path candidate(std::move(candidateText));
        // A plain file at the candidate's path also blocks it, since emptyDirectory() is false for
        // anything that is not a directory.
        return !fileManager.exists(candidate) || emptyDirectory(candidate, fileManager);
    });
    // When no name was accepted this returns the last one tried, or the identity's own name if
    // there were no candidates at all. That folder may be occupied, so a result does not prove
    // that the place is free.
    return joined(day, free ? *free : last.empty() ? identity.folder : last);
}

fs::path TakeLayoutDetail::freeDestination(const fs::path& base, const TakeNames::Storage& identity,
    const std::optional<fs::path>& own, const std::set<std::string>& open, const FileManager& fileManager)
{
    return freeDestinationText(base, identity, own, open, fileManager);
}

} // namespace ostrel
