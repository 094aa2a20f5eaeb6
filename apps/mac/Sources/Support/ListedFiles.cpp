/*
 * Answers questions about names and file types from directory listings held in memory, so that a
 * pass over many files need not ask the file manager beneath about each path. A query first checks
 * that its path lies under a folder given to cover(), then looks in the listing of the parent
 * folder, which is read on first use; what a listing can't settle goes to the manager beneath.
 * Changes run on that manager first, and the listings they touch are then dropped or corrected, so
 * changes made past this object are not seen in folders already listed. Beside the listings, one
 * parsed document can be handed from one reader to the next, guarded by a file stamp. Const
 * queries fill these shared caches and take no lock here.
 */
#include "Support/ListedFiles.hpp"

#include "Support/BackgroundTasks.hpp"
#include "Support/FileStamp.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <typeinfo>

namespace fs = std::filesystem;

namespace ostrel {

// The one document being watched, with its stamp as of watchDocument() or of the last change made
// to it through this object.
struct ListedFiles::Watched {
    std::string path;
    std::optional<FileStamp> identity;
};

// A parsed document waiting for takeDocument(). Its identity is the stamp of the watch, not one
// taken after the parse.
struct ListedFiles::Kept {
    std::string path;
    FileStamp identity;
    nlohmann::json document;
};

// The address of base is kept, so base must outlive this object.
ListedFiles::ListedFiles(FileManager& base) : m_base(base), m_writable(&base) {}

// Chosen for a const file manager: queries work as usual, while every change ends in the throw of
// writable().
ListedFiles::ListedFiles(const FileManager& base) : m_base(base) {}

ListedFiles::~ListedFiles()
{
    // Once the exit has begun, the listings of a pass it stopped (every folder of a big library,
    // and the catalog it kept) are not freed: that alone would hold the quit for a quarter second.
    if (BackgroundTasks::unreadWorkStop().stop_requested())
        BackgroundTasks::release(std::tuple(std::move(m_listings), std::move(m_folders), std::move(m_kept)));
}

// Must be called before the document is read. The stamp then predates the bytes, so a file changed
// by others during the read no longer matches it in takeDocument(). There is one slot: watching
// another path replaces the earlier watch.
void ListedFiles::watchDocument(const fs::path& path) const
{
    auto text = path.lexically_normal().string();
    if (m_kept && m_kept->path == text)
        m_kept.reset();
    m_watched = std::make_unique<Watched>(Watched{std::move(text), FileStamp::of(path)});
}

// Whatever was kept before is dropped, even when the new document is refused. It is accepted only
// for the path being watched and only if that watch has a stamp; otherwise the call quietly keeps
// nothing.
void ListedFiles::keepDocument(const fs::path& path, nlohmann::json document) const
{
    m_kept.reset();
    auto text = path.lexically_normal().string();
    if (m_watched && m_watched->path == text && m_watched->identity)
        m_kept = std::make_unique<Kept>(Kept{std::move(text), *m_watched->identity, std::move(document)});
}

// Hands the document over at most once. A call for another path leaves it in place.
std::unique_ptr<nlohmann::json> ListedFiles::takeDocument(const fs::path& path) const
{
    if (!m_kept || m_kept->path != path.lexically_normal().string())
        return nullptr;
    // Moved out before the stamp is compared, so a document whose file has changed is discarded
    // too, and a second call finds nothing.
    const auto kept = std::move(m_kept);
    if (FileStamp::of(path) != kept->identity)
        return nullptr;
    return std::make_unique<nlohmann::json>(std::move(kept->document));
}

// Looks through one layer of listings and compares the exact dynamic type: a class derived from
// FileManager counts as not reading the disk.
bool ListedFiles::readsTheDisk(const FileManager& files)
{
    const auto* listed = dynamic_cast<const ListedFiles*>(&files);
    const auto& beneath = listed ? listed->beneath() : files;
    return typeid(beneath) == typeid(FileManager);
}

// Never stacks listings on listings: a manager that already is a ListedFiles is returned as it is
// and `made` stays untouched. Otherwise `made` owns the new object, and the returned reference is
// good only as long as it does.
ListedFiles& ListedFiles::over(FileManager& files, std::unique_ptr<ListedFiles>& made)
{
    if (auto* listed = dynamic_cast<ListedFiles*>(&files))
        return *listed;
    made = std::make_unique<ListedFiles>(files);
    return *made;
}

const ListedFiles& ListedFiles::over(const FileManager& files, std::unique_ptr<ListedFiles>& made)
{
    if (const auto* listed = dynamic_cast<const ListedFiles*>(&files))
        return *listed;
    made = std::make_unique<ListedFiles>(files);
    return *made;
}

// Adds a folder below which listings may answer. A path that is neither "/" nor plain and absolute
// is ignored, so questions about it keep going to the manager beneath.
void ListedFiles::cover(const fs::path& folder) const
{
    auto text = folder.lexically_normal().string();
    // Normalizing keeps a trailing slash, and isCovered() compares scopes without one: "/a/b/"
    // becomes "/a/b". The size test leaves "/" whole.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    if (text != "/" && !isPlainAbsolutePath(text))
        return;
    if (std::find(m_scopes.begin(), m_scopes.end(), text) == m_scopes.end())
        m_scopes.push_back(std::move(text));
}

// With orSelf the scope folder itself counts as well, which suits questions about what a folder
// holds. Its own type stands in its parent's listing, outside the scope, so listedType() passes
// false.
bool ListedFiles::isCovered(const std::string& path, bool orSelf) const
{
    if (!isPlainAbsolutePath(path))
        return false;
    return std::any_of(m_scopes.begin(), m_scopes.end(), [&](const std::string& scope) {
        // The slash test keeps neighbours apart: scope "/lib" covers "/lib/a" but not "/library",
        // whose character at index 4 is "r". The size test comes first so that this index exists.
        if (scope == "/" || path.size() > scope.size())
            return scope == "/" || (path.starts_with(scope) && path[scope.size()] == '/');
        return orSelf && path == scope;
    });
}

// Three answers: null when the folder could not be listed, an empty optional when it is missing or
// is no folder, else its names. Names marked gone may still be among them, so callers that use the
// list as a whole go through wholeListing().
const ListedFiles::Listing* ListedFiles::listing(std::string_view folder) const
{
    // A short ring of the latest answers spares the map lookup when a pass stays in a few folders.
    // Its entries point into m_listings, so m_recent has to be cleared before any listing is
    // erased.
    for (const auto& recent : m_recent) {
        if (recent.folder && *recent.folder == folder)
            return recent.listing;
    }
    const auto remember = [this](const auto& entry) {
        m_recent[m_nextRecent] = {&entry.first, &entry.second.names};
        m_nextRecent = (m_nextRecent + 1) % m_recent.size();
        return &entry.second.names;
    };
    if (const auto found = m_listings.find(folder); found != m_listings.end())
        return remember(*found);
    Listing listed;
    try {
        listed = m_base.namesInDirectory(fs::path(folder));
    } catch (const fs::filesystem_error& error) {
        // Nothing there, or a file: it holds nothing. Any other failure is left to the file
        // manager beneath, asked afresh each time, as it would be without listings.
        if (error.code() != std::errc::no_such_file_or_directory && error.code() != std::errc::not_a_directory)
            return nullptr;
        // The absence is stored like a listing, so later questions below a missing folder don't
        // reach the disk again.
        listed.reset();
    } catch (const std::exception&) {
        return nullptr;
    }
    const auto made = m_listings.emplace(std::string(folder), Held {std::move(listed)}).first;
    // Once m_folders has been built by forget(), it must hold the same folders as m_listings;
    // every insertion and removal keeps both in step.
    if (m_foldersOrdered)
        m_folders.insert(made->first);
    return remember(*made);
}

// The place of that name in a sorted listing, whether it is there or marked gone.
template<typename Names>
static auto placeOf(Names& names, std::string_view name)
{
    // A binary search, so it relies on the names being sorted; insertions use the place it returns
    // to keep them so.
    return std::lower_bound(names.begin(), names.end(), name,
        [](const FileManager::Name& lhs, std::string_view rhs) { return lhs.name < rhs; });
}

// The entry of that name in a sorted listing, or null (also for a name marked gone).
static const FileManager::Name* named(const std::vector<FileManager::Name>& names, std::string_view name)
{
    const auto entry = placeOf(names, name);
    return entry == names.end() || entry->name != name || entry->type == fs::file_type::none ? nullptr : &*entry;
}

// Removes the names marked gone in a single sweep, in place, so the pointer from listing() stays
// good. Moving 1,000 files out of a folder thus costs one compaction at the next full read instead
// of 1,000 shifts of the vector.
const ListedFiles::Listing* ListedFiles::wholeListing(std::string_view folder) const
{
    const Listing* found = listing(folder);
    if (!found || !*found)
        return found;
    const auto held = m_listings.find(folder);
    if (held != m_listings.end() && held->second.gone > 0) {
        auto& names = *held->second.names;
        names.erase(std::remove_if(names.begin(), names.end(),
                        [](const FileManager::Name& entry) { return entry.type == fs::file_type::none; }),
            names.end());
        held->second.gone = 0;
    }
    return found;
}

// No value means that the listings can't tell and the manager beneath must be asked; not_found is
// a definite answer that the name is absent. A link is reported as a link, not as its target.
std::optional<fs::file_type> ListedFiles::listedType(const fs::path& path) const
{
    const auto& text = path.native();
    if (!isCovered(text, /*orSelf=*/false))
        return std::nullopt;
    const auto slash = text.rfind('/');
    // "/a/b/c" has its last slash at 4: the folder is "/a/b" and the name "c". For "/c" the slash
    // is at 0, where the substring would be empty, hence the special case.
    const auto* found = listing(slash == 0 ? std::string_view("/") : std::string_view(text).substr(0, slash));
    if (!found)
        return std::nullopt;
    if (!*found)
        return fs::file_type::not_found;
    const std::string_view name = std::string_view(text).substr(slash + 1);
    const auto* entry = named(**found, name);
    if (!entry)
        return fs::file_type::not_found;
    // The name is there but the listing didn't learn its type, so even exists() goes on to the
    // manager beneath.
    if (entry->type == fs::file_type::unknown)
        return std::nullopt;
    return entry->type;
}

// A listed link counts as there without its target being looked up.
bool ListedFiles::exists(const fs::path& path) const
{
    const auto type = listedType(path);
    return type ? *type != fs::file_type::not_found : m_base.exists(path);
}

bool ListedFiles::isDirectory(const fs::path& path) const
{
    const auto type = listedType(path);
    // The listing knows only the link itself; whether it leads to a folder takes a question
    // beneath.
    if (!type || *type == fs::file_type::symlink)
        return m_base.isDirectory(path);
    return *type == fs::file_type::directory;
}

bool ListedFiles::isRegularFile(const fs::path& path) const
{
    const auto type = listedType(path);
    if (!type || *type == fs::file_type::symlink)
        return m_base.isRegularFile(path);
    return *type == fs::file_type::regular;
}

fs::file_type ListedFiles::entryType(const fs::path& path) const
{
    const auto type = listedType(path);
    return type ? *type : m_base.entryType(path);
}

std::vector<FileManager::Name> ListedFiles::namesInDirectory(const fs::path& path) const
{
    if (isCovered(path.native(), /*orSelf=*/true)) {
        // A missing or unlistable folder falls through to the manager beneath, which then answers
        // or fails in its own way.
        if (const auto* found = wholeListing(path.native()); found && *found)
            return **found;
    }
    return m_base.namesInDirectory(path);
}

// Lends the held vector without copying it. The pointer ends with the listing, and any change
// through this object may drop or alter that, so it must not be kept across one. Null stands alike
// for not covered, missing and unlistable.
const std::vector<FileManager::Name>* ListedFiles::heldNames(const std::string& path) const
{
    if (!isCovered(path, /*orSelf=*/true))
        return nullptr;
    const auto* found = wholeListing(path);
    return found && *found ? &**found : nullptr;
}

const std::vector<FileManager::Name>* ListedFiles::heldNames(const FileManager& files, const std::string& path)
{
    const auto* listed = dynamic_cast<const ListedFiles*>(&files);
    return listed ? listed->heldNames(path) : nullptr;
}

std::vector<FileManager::FolderEntry> ListedFiles::entriesOfDirectory(const fs::path& path) const
{
    if (!isCovered(path.native(), /*orSelf=*/true))
        return m_base.entriesOfDirectory(path);
    const auto* found = wholeListing(path.native());
    if (!found || !*found)
        return m_base.entriesOfDirectory(path);
    std::vector<FolderEntry> entries;
    entries.reserve((*found)->size());
    for (const auto& [name, type] : **found) {
        auto child = path / name;
        const bool isLink = type == fs::file_type::symlink;
        // Only links and entries of unknown type cost a question beneath; plain files and folders
        // are settled by the listing. It is worked out before child is moved from in the next
        // line.
        const bool isFolder = isLink || type == fs::file_type::unknown ? m_base.isDirectory(child) : type == fs::file_type::directory;
        entries.push_back({std::move(child), isFolder, isLink});
    }
    return entries;
}

std::vector<fs::path> ListedFiles::contentsOfDirectory(const fs::path& path) const
{
    if (!isCovered(path.native(), /*orSelf=*/true))
        return m_base.contentsOfDirectory(path);
    const auto* found = wholeListing(path.native());
    if (!found || !*found)
        return m_base.contentsOfDirectory(path);
    std::vector<fs::path> entries;
    entries.reserve((*found)->size());
    for (const auto& entry : **found)
        entries.push_back(path / entry.name);
    return entries;
}

FileManager& ListedFiles::writable() const
{
    if (!m_writable)
        throw std::logic_error("a change through listed files made over a file manager that only reads");
    return *m_writable;
}

// Comes before any listing is dropped, as the recent entries would otherwise point at erased ones.
// Noting the watched file again lets a pass watch a document, write it and still keep it; a
// document kept earlier for that path is out of date and goes.
void ListedFiles::noteChange(const fs::path& path)
{
    m_recent = {};
    if (!m_watched && !m_kept)
        return;
    // A change through this object: a watched file is noted again as this pass left it.
    const auto text = path.lexically_normal().string();
    if (m_kept && m_kept->path == text)
        m_kept.reset();
    if (m_watched && m_watched->path == text)
        m_watched->identity = FileStamp::of(path);
}

// Drops all that a change at this path could have made wrong: its own listing, those of all
// folders below it and that of its parent, which holds its name and type. Parents further up stay,
// since their entries are not affected.
void ListedFiles::forget(const fs::path& path)
{
    noteChange(path);
    const auto& text = path.native();
    // Listings are found by exact text, so a path in another form can't be matched to them and
    // everything goes.
    if (!isPlainAbsolutePath(text)) {
        dropAll();
        return;
    }
    dropListing(text);
    // The sorted index is built at the first forget only, so a pass that just reads never pays for
    // it.
    if (!m_foldersOrdered) {
        for (const auto& entry : m_listings)
            m_folders.insert(entry.first);
        m_foldersOrdered = true;
    }
    // Everything below the path: the folders that begin with it and a slash ("0" follows "/").
    const auto below = text + "/";
    // For "/a/b" the range runs from "/a/b/" up to "/a/b0": "/a/b/c" lies inside, "/a/b-old" sorts
    // before it and "/a/bc" after it.
    const auto end = text + "0";
    for (auto folder = m_folders.lower_bound(below); folder != m_folders.end() && *folder < end;) {
        const auto name = *folder;
        folder = m_folders.erase(folder);
        m_listings.erase(m_listings.find(name));
    }
    const auto slash = text.rfind('/');
    dropListing(slash == 0 ? std::string_view("/") : std::string_view(text).substr(0, slash));
}

void ListedFiles::dropListing(std::string_view folder) const
{
    const auto found = m_listings.find(folder);
    if (found == m_listings.end())
        return;
    m_folders.erase(found->first);
    m_listings.erase(found);
}

// Leaves m_foldersOrdered as it is: with both containers empty they still agree.
void ListedFiles::dropAll() const
{
    m_folders.clear();
    m_listings.clear();
}

// Walks from the folder asked for up towards "/". `made` tells whether the creation succeeded;
// without that, parents' listings are dropped rather than added to.
void ListedFiles::forgetMade(const fs::path& path, bool made)
{
    m_recent = {};
    std::string folder = path.native();
    if (!isPlainAbsolutePath(folder)) {
        dropAll();
        return;
    }
    // Making folders adds the missing ones on the way and changes nothing below: up to the first
    // folder that was already there, each made folder joins its parent's listing, empty, as a pass
    // that makes a folder per take in one day's folder would otherwise list that folder per take.
    // After a failure, which folders were made is not known: those listings are read again.
    for (bool deepest = true; folder != "/"; deepest = false) {
        // The folder was noted as missing and may exist now.
        if (const auto found = m_listings.find(folder); found != m_listings.end() && !found->second.names)
            dropListing(folder);
        const auto slash = folder.rfind('/');
        std::string parent = slash == 0 ? std::string("/") : folder.substr(0, slash);
        if (const auto above = m_listings.find(parent); above != m_listings.end()) {
            const std::string_view name = std::string_view(folder).substr(slash + 1);
            const auto* entry = above->second.names ? named(*above->second.names, name) : nullptr;
            const bool wasThere = entry && (entry->type == fs::file_type::directory || entry->type == fs::file_type::symlink);
            // A folder or link already listed here means that nothing above it was made, so the
            // walk ends.
            if (wasThere)
                return;
            if (made && above->second.names && !entry) {
                auto& names = *above->second.names;
                const auto place = placeOf(names, name);
                if (place != names.end() && place->name == name) {
                    // A name marked gone comes back as the folder.
                    place->type = fs::file_type::directory;
                    --above->second.gone;
                } else {
                    names.insert(place, FileManager::Name {std::string(name), fs::file_type::directory});
                }
                // The folder asked for is new and empty; one made on the way holds the next.
                if (deepest && !m_listings.count(folder)) {
                    const auto listed = m_listings.emplace(folder, Held {std::vector<Name> {}}).first;
                    if (m_foldersOrdered)
                        m_folders.insert(listed->first);
                }
            } else {
                dropListing(parent);
            }
        }
        folder = std::move(parent);
    }
}

// Runs a change and forgets the listings it touches, also when it fails halfway.
template<typename Change, typename Forget>
static void changing(const Change& change, const Forget& forgetTouched)
{
    // If the change throws, part of it may have happened, so the listings are corrected before the
    // error goes on to the caller.
    try {
        change();
    } catch (...) {
        forgetTouched();
        throw;
    }
    forgetTouched();
}

// Contents, sizes, permissions and times are not held, so these questions go straight to the
// manager beneath.
std::string ListedFiles::readFile(const fs::path& path, std::uintmax_t limit) const
{
    return m_base.readFile(path, limit);
}

void ListedFiles::writeFile(const fs::path& path, std::string_view bytes, std::optional<fs::perms> mode)
{
    // Even overwriting an existing file drops the parent's listing, so the next question there
    // lists that folder again.
    changing([&] { writable().writeFile(path, bytes, mode); }, [&] { forget(path); });
}

void ListedFiles::createDirectories(const fs::path& path)
{
    // Captured by reference: it is still false when the forgetting runs after a throw.
    bool made = false;
    changing([&] {
        writable().createDirectories(path);
        made = true;
    }, [&] { forgetMade(path, made); });
}

void ListedFiles::rename(const fs::path& from, const fs::path& to)
{
    // Both types must be asked before the move. The question may list a folder for the first time,
    // and afterwards the source would be gone and the target taken.
    const auto fromType = listedType(from);
    const auto toType = listedType(to);
    bool moved = false;
    changing([&] {
        writable().rename(from, to);
        moved = true;
    }, [&] {
        if (moved) {
            forgetMoved(from, to, fromType, toType);
            return;
        }
        forget(from);
        forget(to);
    });
}

// The folder part of a plain path.
static std::string_view folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == 0 ? std::string_view("/") : std::string_view(path).substr(0, slash);
}

// Carries a file's move over into the listings. It returns false only before anything has been
// altered, so the caller can still fall back on forget(). The caller has made sure that a regular
// file went to a free name.
bool ListedFiles::shiftEntry(const fs::path& from, const fs::path& to)
{
    const auto source = m_listings.find(folderOf(from.native()));
    if (source == m_listings.end() || !source->second.names)
        return false;
    noteChange(from);
    noteChange(to);
    const std::string name = from.filename().string();
    if (const auto entry = placeOf(*source->second.names, name); entry != source->second.names->end()
        && entry->name == name && entry->type != fs::file_type::none) {
        // Marked, not erased: the vector keeps its order and size, and `gone` tells wholeListing()
        // that there is something to sweep out.
        entry->type = fs::file_type::none;
        ++source->second.gone;
    }
    const auto target = m_listings.find(folderOf(to.native()));
    // The target folder isn't listed, so there is nothing to correct; it is read when first asked
    // about.
    if (target == m_listings.end())
        return true;
    if (!target->second.names) {
        // The folder was missing when listed and is there now.
        dropListing(target->first);
        return true;
    }
    auto& into = *target->second.names;
    std::string added = to.filename().string();
    const auto place = placeOf(into, added);
    if (place != into.end() && place->name == added) {
        // A name marked gone comes back.
        if (place->type == fs::file_type::none)
            --target->second.gone;
        place->type = fs::file_type::regular;
        return true;
    }
    into.insert(place, FileManager::Name {std::move(added), fs::file_type::regular});
    return true;
}

// The short way needs both types known from listings: a regular file has no listings below it to
// drop, and a free target means that nothing was replaced. Folders, links, uncovered paths and
// replaced files take the full forget() at both ends.
void ListedFiles::forgetMoved(const fs::path& from, const fs::path& to, std::optional<fs::file_type> fromType,
    std::optional<fs::file_type> toType)
{
    // A file moved to a free place within listings leaves the one and joins the other: a pass that
    // moves every take out of one large folder then lists that folder once, not once a take.
    if (fromType == fs::file_type::regular && toType == fs::file_type::not_found && shiftEntry(from, to))
        return;
    forget(from);
    forget(to);
}

void ListedFiles::moveItem(const fs::path& from, const fs::path& to)
{
    const auto fromType = listedType(from);
    const auto toType = listedType(to);
    bool moved = false;
    changing([&] {
        writable().moveItem(from, to);
        moved = true;
    }, [&] {
        if (moved) {
            forgetMoved(from, to, fromType, toType);
            return;
        }
        // After a failed move either end may have changed, so neither listing is relied on.
        forget(from);
        forget(to);
    });
}

void ListedFiles::copyItem(const fs::path& from, const fs::path& to)
{
    // The source is only read, so its listings stay.
    changing([&] { writable().copyItem(from, to); }, [&] { forget(to); });
}

void ListedFiles::removeItem(const fs::path& path)
{
    // Removing a folder takes its contents along, and forget() drops the listings below it too.
    changing([&] { writable().removeItem(path); }, [&] { forget(path); });
}

void ListedFiles::setPermissions(const fs::path& path, fs::perms mode)
{
    // A folder that can no longer be read must be asked again.
    changing([&] { writable().setPermissions(path, mode); }, [&] { forget(path); });
}

std::optional<fs::perms> ListedFiles::permissions(const fs::path& path) const
{
    return m_base.permissions(path);
}

std::optional<fs::file_time_type> ListedFiles::modificationTime(const fs::path& path) const
{
    return m_base.modificationTime(path);
}

// Listings hold names and types, not times, so none has to be dropped.
void ListedFiles::setModificationTime(const fs::path& path, fs::file_time_type time)
{
    writable().setModificationTime(path, time);
}

std::optional<std::uintmax_t> ListedFiles::fileSize(const fs::path& path) const
{
    return m_base.fileSize(path);
}

} // namespace ostrel
