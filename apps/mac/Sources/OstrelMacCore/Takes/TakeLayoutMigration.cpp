#include "Takes/TakeLayoutDetail.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Home/LibraryLock.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/DamagedCopy.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/FileStamp.hpp"
#include "Support/JSONFile.hpp"
#include "Support/ListedFiles.hpp"
#include "Support/Log.hpp"
#include "Support/Text.hpp"
#include "Takes/EditSequence.hpp"
#include "Takes/CanonicalPaths.hpp"
#include "Takes/IsoPlan.hpp"
#include "Takes/TakeFile.hpp"

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace ostrel {

namespace fs = std::filesystem;
using namespace TakeLayoutDetail;
using TakeLayout::Move;

namespace {

struct Candidate {
    fs::path movie;
    std::optional<std::string> slug;
};

// The log's entries with the latest one of each movie at hand, so that a take costs a lookup.
class MoveLog {
public:
    explicit MoveLog(std::vector<Move> entries) : m_entries(std::move(entries))
    {
        for (std::size_t index = 0; index < m_entries.size(); ++index)
            m_latest[m_entries[index].from] = index;
    }

    [[nodiscard]] const std::vector<Move>& entries() const { return m_entries; }
    [[nodiscard]] std::vector<Move> release() && { return std::move(m_entries); }

    [[nodiscard]] const Move* latest(const std::string& from) const
    {
        const auto found = m_latest.find(from);
        return found == m_latest.end() ? nullptr : &m_entries[found->second];
    }

    void append(const Move& move)
    {
        m_latest[move.from] = m_entries.size();
        m_entries.push_back(move);
    }

    // Appends the move unless the latest entry for its `from` already says the same.
    bool remember(const Move& move)
    {
        if (const auto* entry = latest(move.from); entry && entry->status == move.status && entry->to == move.to)
            return false;
        append(move);
        return true;
    }

private:
    std::vector<Move> m_entries;
    std::unordered_map<std::string, std::size_t> m_latest;
};

// The slug each library folder and project files its takes under, read once per pass: a pass
// changes take rows only, and a take costs a lookup instead of a search of the folder and
// project lists.
class SlugBook {
public:
    explicit SlugBook(const nlohmann::json& catalog)
    {
        for (const auto* project : objects(field(catalog, "projects"))) {
            if (const auto* id = field(*project, "id"); id && id->is_string())
                m_projects.try_emplace(id->get<std::string>(), TakeLayout::slug(text(*project, "name")));
        }
        for (const auto* folder : objects(field(catalog, "folders"))) {
            if (const auto* id = field(*folder, "id"); id && id->is_string())
                m_folders.try_emplace(id->get<std::string>(), slugForFolder(*folder, catalog));
        }
    }

    // slugForRow() of a row with these "folder_id" and "project_id" texts.
    [[nodiscard]] std::optional<std::string> forRow(std::string_view folderID, std::string_view projectID) const
    {
        if (const auto found = lookUp(m_folders, folderID))
            return found;
        return lookUp(m_projects, projectID);
    }

    [[nodiscard]] std::optional<std::string> forRow(const nlohmann::json& row) const
    {
        return forRow(text(row, "folder_id"), text(row, "project_id"));
    }

private:
    using Slugs = std::map<std::string, std::string, std::less<>>;

    static std::optional<std::string> lookUp(const Slugs& slugs, std::string_view id)
    {
        if (id.empty())
            return std::nullopt;
        const auto found = slugs.find(id);
        return found == slugs.end() ? std::nullopt : std::optional<std::string>(found->second);
    }

    Slugs m_folders;
    Slugs m_projects;
};

// What a pass reads of one take row, read once: its "path" and the ids and slug it is filed under.
struct RowFacts {
    const std::string* path = nullptr; // the catalog's own text; none when "path" is not a text
    std::string folderID;
    std::string projectID;
    std::optional<std::string> slug; // slugForRow() of the row
};

// The catalog's take rows (its "rows" objects) by the standard path of their "path", as positions
// in the catalog's own array, so that a take costs a lookup and rows change in place; the first row
// for a path wins. The pass's moves rewrite the catalog's paths once, at its end, so rows are
// found by the paths the pass began with.
// The keys are the catalog's own texts where they are plain paths (a row's path text stays put
// while the pass changes other fields of rows), else standard forms kept here.
struct RowIndex {
    std::unordered_map<std::string_view, std::size_t> positions;
    std::deque<std::string> standardForms;
    std::vector<std::optional<RowFacts>> facts; // by position; none for a value that is not an object
    bool holdsOthers = false; // "rows" holds values that are not objects

    void refresh(const nlohmann::json& catalog, const SlugBook& slugs)
    {
        positions.clear();
        standardForms.clear();
        facts.clear();
        holdsOthers = false;
        const auto* rows = field(catalog, "rows");
        if (!rows || !rows->is_array())
            return;
        facts.reserve(rows->size());
        positions.reserve(rows->size());
        for (std::size_t index = 0; index < rows->size(); ++index) {
            const auto& row = (*rows)[index];
            if (!row.is_object()) {
                holdsOthers = true;
                facts.emplace_back();
                continue;
            }
            RowFacts read{nullptr, text(row, "folder_id"), text(row, "project_id"), std::nullopt};
            read.slug = slugs.forRow(read.folderID, read.projectID);
            if (const auto* path = field(row, "path"); path && path->is_string()) {
                read.path = &path->get_ref<const std::string&>();
                if (isPlainAbsolutePath(*read.path))
                    positions.emplace(*read.path, index);
                else
                    positions.emplace(standardForms.emplace_back(standardPath(*read.path)), index);
            }
            facts.push_back(std::move(read));
        }
    }

    // The movie's row's place in the catalog's "rows", when it has one.
    [[nodiscard]] std::optional<std::size_t> position(const fs::path& movie) const
    {
        // A plain path is its own standard form: looked up without a copy.
        const auto found = isPlainAbsolutePath(movie.native()) ? positions.find(movie.native()) : positions.find(standardPath(movie));
        if (found == positions.end() || found->second >= facts.size() || !facts[found->second])
            return std::nullopt;
        return found->second;
    }

    [[nodiscard]] const RowFacts* row(const fs::path& movie) const
    {
        const auto found = position(movie);
        return found ? &*facts[*found] : nullptr;
    }
};

struct ContainerChoice {
    std::optional<std::string> slug;
    std::string folderID;
    std::string projectID;
};

struct Placed {
    Move move;
    Undo undo;
    Pairs moves; // what moved on disk, for the catalog's paths
};

} // namespace

// None once `stop` is asked: the run then moves nothing.
static std::vector<Candidate> candidates(const fs::path& root, const nlohmann::json& catalog, const RowIndex& index,
    const SlugBook& slugs, const FileManager& fileManager, const std::stop_token& stop)
{
    // Each movie once, by its standard path, as first named; a later naming may give it a slug.
    std::vector<Candidate> result;
    std::unordered_map<std::string, std::size_t> found;
    result.reserve(index.facts.size());
    found.reserve(index.facts.size());
    CanonicalPaths resolved(fileManager);
    auto add = [&](std::string_view path, const std::optional<std::string>& slug) {
        const auto text = trimmed(path);
        if (text.empty() || IsoPlan::isSourceMovie(text, fileManager, resolved))
            return;
        const auto [entry, inserted] = found.try_emplace(standardText(text), result.size());
        if (inserted)
            result.push_back(Candidate{fs::path(text), slug});
        else if (!result[entry->second].slug)
            result[entry->second].slug = slug;
    };
    for (const auto& row : index.facts) {
        if (stop.stop_requested())
            return {};
        if (row)
            add(row->path ? std::string_view(*row->path) : std::string_view(), row->slug);
    }
    for (const auto* item : objects(field(catalog, "trash"))) {
        add(text(*item, "path"), std::nullopt);
        if (const auto* row = field(*item, "row"); row && row->is_object())
            add(text(*row, "path"), slugs.forRow(*row));
    }
    for (const auto* item : objects(field(catalog, "recovery")))
        add(text(*item, "path"), std::nullopt);
    for (const auto& path : stringList(field(catalog, "discarded")))
        add(path, std::nullopt);
    std::vector<fs::path> entries;
    try {
        entries = fileManager.contentsOfDirectory(root);
    } catch (const std::exception&) {
        entries.clear();
    }
    for (const auto& entry : entries) {
        if (stop.stop_requested())
            return {};
        const auto name = entry.filename().string();
        if (name.starts_with(".") || name == HomeFiles::takeLayout || !fileManager.exists(entry))
            continue;
        if (fileManager.isDirectory(entry)) {
            if (name == "takes" || name == "projects" || !isManagedTakeDirectory(entry, root, fileManager))
                continue;
            for (const auto& movie : movies(entry, fileManager))
                add(movie.string(), std::nullopt);
        } else if (TakeFile::isMovieName(name)) {
            add(entry.string(), std::nullopt);
        }
    }
    std::sort(result.begin(), result.end(), [](const auto& lhs, const auto& rhs) { return lhs.movie.native() < rhs.movie.native(); });
    return result;
}

// The movies in the order of their paths, without copies of the paths.
static std::vector<const fs::path*> sortedByPath(const std::vector<fs::path>& paths)
{
    std::vector<const fs::path*> sorted;
    sorted.reserve(paths.size());
    for (const auto& path : paths)
        sorted.push_back(&path);
    std::sort(sorted.begin(), sorted.end(), [](const auto* lhs, const auto* rhs) { return lhs->native() < rhs->native(); });
    return sorted;
}

// Two paths name the same place by their standard forms (a plain path is its own).
static bool samePlace(const fs::path& one, const fs::path& other)
{
    if (isPlainAbsolutePath(one.native()) && isPlainAbsolutePath(other.native()))
        return one.native() == other.native();
    return standardPath(one) == standardPath(other);
}

// The folder above a path as text, as parent_path() gives it for a plain one.
static std::string parentText(const std::string& path)
{
    if (!isPlainAbsolutePath(path))
        return fs::path(path).parent_path().string();
    const auto slash = path.rfind('/');
    return path.substr(0, slash == 0 ? 1 : slash);
}

static ContainerChoice containerChoice(const std::vector<const fs::path*>& sortedMovies, const std::vector<fs::path>& folderMovies,
    const RowIndex& index, const fs::path& root)
{
    std::vector<ContainerChoice> claims;
    for (const auto* movie : sortedMovies) {
        if (const auto* row = index.row(*movie))
            claims.push_back({row->slug, row->folderID, row->projectID});
    }
    if (!folderMovies.empty()) {
        if (const auto slug = projectSlug(folderMovies.front(), root)) {
            for (const auto& claim : claims) {
                if (claim.slug == slug)
                    return claim;
            }
        }
    }
    for (const auto& claim : claims) {
        if (claim.slug)
            return claim;
    }
    return {};
}

// A changed catalog keeps only the objects of its "rows".
static void dropOtherRows(nlohmann::json& catalog, RowIndex& index, const SlugBook& slugs)
{
    if (!index.holdsOthers)
        return;
    auto& rows = catalog["rows"];
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& row) { return !row.is_object(); }), rows.end());
    index.refresh(catalog, slugs);
}

// Files the rows of a folder's movies (where they were when the pass began) as the folder's claim
// says; true when a row changed.
// `beforeChange` runs once, before the first change.
static bool reconcile(nlohmann::json& catalog, RowIndex& index, const SlugBook& slugs,
    const std::vector<fs::path>& folderMovies, const std::string& folderID, const std::string& projectID,
    const std::function<void()>& beforeChange)
{
    bool changed = false;
    for (const auto& path : folderMovies) {
        const auto* found = index.row(path);
        if (!found || (found->folderID == folderID && found->projectID == projectID))
            continue;
        if (!changed) {
            beforeChange();
            dropOtherRows(catalog, index, slugs);
        }
        changed = true;
        const auto position = *index.position(path);
        auto& row = catalog["rows"][position];
        row["folder_id"] = folderID;
        row["project_id"] = projectID;
        auto& facts = *index.facts[position];
        facts.folderID = folderID;
        facts.projectID = projectID;
        facts.slug = slugs.forRow(folderID, projectID);
    }
    return changed;
}

// `own` is the movie's take folder, container() of the movie.
static Placed place(const fs::path& movie, const std::optional<std::string>& candidateSlug, const std::optional<fs::path>& own,
    const fs::path& root, const std::set<std::string>& open, const TimeZone& timeZone, FileManager& fileManager)
{
    const auto from = movie.string();
    const auto takeIdentity = identity(movie, timeZone, fileManager);
    const auto slug = candidateSlug ? candidateSlug : projectSlug(movie, root);
    const fs::path base = slug ? joined(joined(root.native(), "projects"), *slug) : joined(root.native(), "takes");
    const Undo nothing = [] {};
    const bool isOpen = !open.empty() && (open.contains(standardPath(movie)) || open.contains(standardPath(own ? *own : movie)));
    // A movie that is not there is missing, unless it is open or lies in its own day's folder (it
    // may be in its place already); only those look for a free folder.
    const bool onDisk = fileManager.exists(movie);
    if (!onDisk && !isOpen && !isInsideRoot(from, dayFolder(base, takeIdentity)))
        return {{from, "", "missing"}, nothing};
    const auto destination = freeDestinationText(base, takeIdentity, own, open, fileManager);
    const auto planned = isPlainAbsolutePath(from) ? joined(destination, std::string_view(from).substr(from.rfind('/') + 1))
                                                   : (fs::path(destination) / movie.filename()).string();
    if (isPlainAbsolutePath(from) && isPlainAbsolutePath(planned) ? from == planned : standardPath(movie) == standardPath(planned))
        return {{from, planned, "already"}, nothing};
    if (isOpen)
        return {{from, planned, "open"}, nothing};
    if (!onDisk)
        return {{from, "", "missing"}, nothing};
    Relocation relocation;
    try {
        relocation = shift(movie, destination, root, fileManager);
    } catch (const std::exception&) {
        return {{from, planned, "failed"}, nothing};
    }
    auto to = planned;
    for (const auto& [pairFrom, pairTo] : relocation.moves) {
        if (standardPath(pairFrom) == standardPath(movie)) {
            to = pairTo;
            break;
        }
    }
    return {{from, to, "moved"}, relocation.undo, std::move(relocation.moves)};
}

static std::optional<nlohmann::json> readObject(const fs::path& file, const FileManager& fileManager,
    const std::stop_token& stop)
{
    auto read = JSONFile::loadObject(file, fileManager, StoredFile::largestLibraryFile, stop);
    if (!read.isValue())
        return std::nullopt;
    return std::move(read.value);
}

namespace {

// Reads the move log's entries straight from its text, as readObject() and the entry rules would
// find them (the last of repeated keys wins; an entry needs a text "from" and "status"), without
// building the document first: the log grows with the library and is read by every pass.
class LogReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    // Stops at the first object once `stop` is asked: the log of a big library takes a third of a
    // second to read.
    explicit LogReader(const std::stop_token& stop) : m_stop(stop) {}

    [[nodiscard]] bool stopped() const { return m_stopped; }
    [[nodiscard]] std::vector<Move> entries() && { return m_topIsObject ? std::move(m_entries) : std::vector<Move>(); }
    // Whether the text held more than the entries read from it (no object, "entries" no list, an
    // entry that is no object or whose fields are no texts): a new log would lose it.
    [[nodiscard]] bool droppedSome() const { return !m_topIsObject || m_dropped; }

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }

    bool string(string_t& text) override
    {
        if (m_open.size() == 3 && m_inEntry) {
            switch (m_slot) {
            case Slot::from:
                m_from = std::move(text);
                break;
            case Slot::to:
                m_to = std::move(text);
                break;
            case Slot::status:
                m_status = std::move(text);
                break;
            case Slot::other:
                break;
            }
            return true;
        }
        return value();
    }

    bool start_object(std::size_t) override
    {
        if ((m_stopped = m_stop.stop_requested()))
            return false;
        if (m_open.empty())
            m_topIsObject = true;
        else if (isEntriesItem())
            beginEntry();
        else
            value();
        m_open.push_back(Open::object);
        return true;
    }

    bool key(string_t& name) override
    {
        if (m_open.size() == 1)
            m_topKey = std::move(name);
        else if (m_open.size() == 3 && m_inEntry)
            m_slot = name == "from" ? Slot::from : name == "to" ? Slot::to : name == "status" ? Slot::status : Slot::other;
        return true;
    }

    bool end_object() override
    {
        m_open.pop_back();
        if (m_open.size() == 2 && m_inEntry) {
            m_inEntry = false;
            if (m_from && m_status)
                m_entries.push_back({std::move(*m_from), m_to.value_or(std::string()), std::move(*m_status)});
            else
                m_dropped = true;
        }
        return true;
    }

    bool start_array(std::size_t) override
    {
        if (m_open.size() == 1 && m_topKey == "entries") {
            // A later "entries" replaces an earlier one, as in the document.
            m_entries.clear();
            m_inEntries = true;
        } else if (isEntriesItem()) {
            // Not an object: dropped.
            m_dropped = true;
        } else {
            value();
        }
        m_open.push_back(Open::array);
        return true;
    }

    bool end_array() override
    {
        m_open.pop_back();
        if (m_open.size() == 1)
            m_inEntries = false;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    enum class Open { object, array };
    enum class Slot { from, to, status, other };

    [[nodiscard]] bool isEntriesItem() const { return m_open.size() == 2 && m_inEntries; }

    void beginEntry()
    {
        m_inEntry = true;
        m_slot = Slot::other;
        m_from.reset();
        m_to.reset();
        m_status.reset();
    }

    // A value that is not a text: at the top it replaces "entries" with a non-list, in an entry
    // it makes its field no text.
    bool value()
    {
        if (m_open.size() == 1 && m_topKey == "entries") {
            m_entries.clear();
            m_inEntries = false;
            m_dropped = true;
        } else if (isEntriesItem()) {
            m_dropped = true;
        } else if (m_open.size() == 3 && m_inEntry) {
            switch (m_slot) {
            case Slot::from:
                m_from.reset();
                m_dropped = true;
                break;
            case Slot::to:
                m_to.reset();
                m_dropped = true;
                break;
            case Slot::status:
                m_status.reset();
                m_dropped = true;
                break;
            case Slot::other:
                break;
            }
        }
        return true;
    }

    const std::stop_token& m_stop;
    bool m_stopped = false;
    std::vector<Open> m_open;
    bool m_topIsObject = false;
    std::string m_topKey;
    bool m_inEntries = false;
    bool m_inEntry = false;
    Slot m_slot = Slot::other;
    std::optional<std::string> m_from;
    std::optional<std::string> m_to;
    std::optional<std::string> m_status;
    std::vector<Move> m_entries;
    bool m_dropped = false;
};

} // namespace

namespace {

// The move log as the last pass of this process left it or read it, with the stamp of its file:
// the log grows with the library and every pass reads it, so an unchanged file is not parsed
// again. Passes read and write the log under the catalog lock. Only over the real file manager
// (a stand-in may fail a read on purpose).
class MoveLogShelf {
public:
    static std::optional<std::vector<Move>> find(const fs::path& file, const FileManager& fileManager)
    {
        if (!ListedFiles::readsTheDisk(fileManager))
            return std::nullopt;
        const auto stamp = FileStamp::of(file);
        if (!stamp)
            return std::nullopt;
        const std::lock_guard lock(mutex());
        for (const auto& kept : shelf()) {
            if (kept.file == file.native())
                return kept.stamp == *stamp ? std::optional(kept.entries) : std::nullopt;
        }
        return std::nullopt;
    }

    // Keeps the entries as the file's when its stamp is still `before` (none: take it now) and
    // has settled.
    static void keep(const fs::path& file, const std::optional<FileStamp>& before, const std::vector<Move>& entries,
        const FileManager& fileManager)
    {
        if (!ListedFiles::readsTheDisk(fileManager))
            return;
        const auto stamp = FileStamp::of(file);
        const std::lock_guard lock(mutex());
        auto& shelved = shelf();
        std::erase_if(shelved, [&](const Kept& kept) { return kept.file == file.native(); });
        if (stamp && stamp->isSettled() && (!before || *before == *stamp)) {
            shelved.push_back({file.native(), *stamp, entries});
            // The logs of the last few recording folders.
            constexpr std::size_t foldersKept = 8;
            if (shelved.size() > foldersKept)
                shelved.erase(shelved.begin());
        }
    }

    static void forget(const fs::path& file)
    {
        const std::lock_guard lock(mutex());
        std::erase_if(shelf(), [&](const Kept& kept) { return kept.file == file.native(); });
    }

private:
    struct Kept {
        std::string file;
        FileStamp stamp;
        std::vector<Move> entries;
    };
    // Never destroyed, as the other memos of the library: a pass still ending on another thread
    // may look at it while the process exits, and a big log's entries cost a quit time to free.
    static std::mutex& mutex()
    {
        static auto* shared = new std::mutex;
        return *shared;
    }
    static std::vector<Kept>& shelf()
    {
        static auto* kept = new std::vector<Kept>;
        return *kept;
    }
};

} // namespace

namespace {

// The history a log file holds, and whether its text holds more that a new log would lose.
struct LogRead {
    std::vector<Move> entries;
    bool damaged = false;
    // Why the file could not be read at all (too large, or the system refused it); empty when it
    // was read or is missing.
    std::string refused;
};

} // namespace

// A read whose `stop` is asked gives no entries, and no damage: the run that asked ends before it
// uses them.
static LogRead readLog(const fs::path& file, const FileManager& fileManager, const std::stop_token& stop = {})
{
    if (auto kept = MoveLogShelf::find(file, fileManager))
        return {std::move(*kept)};
    const auto before = FileStamp::of(file);
    StoredFile read = StoredFile::read(file, fileManager, StoredFile::largestLibraryFile);
    switch (read.kind) {
    case StoredFile::Kind::text:
        break;
    case StoredFile::Kind::missing:
        return {};
    case StoredFile::Kind::tooLarge:
    case StoredFile::Kind::notPlainFile:
        return {{}, false, read.refusal(file)};
    case StoredFile::Kind::unreadable:
        return {{}, false, StoredFile::named(file) + " cannot be read (" + read.error + ") and was left as it is"};
    }
    const std::string& bytes = read.bytes;
    if (bytes.empty())
        return {};
    LogReader reader(stop);
    if (!nlohmann::json::sax_parse(bytes, &reader)) {
        if (!reader.stopped())
            return {{}, true};
        BackgroundTasks::release(std::move(reader).entries());
        return {};
    }
    const bool damaged = reader.droppedSome();
    auto entries = std::move(reader).entries();
    if (!damaged && before && before->isSettled())
        MoveLogShelf::keep(file, before, entries, fileManager);
    return {std::move(entries), damaged};
}

// What the Library says of a damaged log until a pass that moves a take replaces it.
static std::string damagedLogNote(const fs::path& file)
{
    return StoredFile::damaged(file) + ": older edits cannot follow their takes through it, and the next take that"
        " moves replaces it, keeping its bytes as " + DamagedCopy::of(file).filename().string() + ".";
}

// What the Library says once a damaged log was replaced, for as long as its bytes stand beside
// the new one: the edits made before the new log cannot follow their takes through it.
static std::string replacedLogNote(const fs::path& file)
{
    return StoredFile::named(file) + " was damaged: a new move log replaced it, and its bytes are kept as "
        + DamagedCopy::of(file).filename().string() + ".";
}

// The copy of a damaged log that a pass replaced, when it stands beside the log as a plain file.
static std::optional<FileStamp> keptCopy(const fs::path& file, const FileManager& fileManager)
{
    const auto copy = DamagedCopy::of(file);
    if (!fileManager.isRegularFile(copy))
        return std::nullopt;
    return FileStamp::of(copy).value_or(FileStamp {});
}

// Keeps a damaged log's bytes beside it before a new log replaces it. Whether the new log may be
// written (not when the bytes could not be kept), and what the pass says of it.
static std::pair<bool, std::string> keepDamagedLog(const fs::path& file, FileManager& fileManager)
{
    const auto copy = DamagedCopy::of(file).filename().string();
    try {
        DamagedCopy::keep(file, fileManager);
    } catch (const std::exception& error) {
        const auto* system = dynamic_cast<const fs::filesystem_error*>(&error);
        auto note = StoredFile::damaged(file) + ": its bytes could not be kept as " + copy + " ("
            + (system ? system->code().message() : std::string(error.what())) + "), so no new move log was written.";
        Log::write("Takes: " + note);
        return {false, std::move(note)};
    }
    auto note = replacedLogNote(file);
    Log::write("Takes: " + note);
    return {true, std::move(note)};
}

static void writeLog(const fs::path& file, const std::vector<Move>& log, FileManager& fileManager)
{
    auto entries = nlohmann::json::array();
    for (const auto& move : log)
        entries.push_back({{"from", move.from}, {"to", move.to}, {"status", move.status}});
    try {
        AtomicFile::writeJSON(file, {{"entries", std::move(entries)}}, fileManager);
    } catch (const std::exception&) {
        // The moves stand; the next run logs them again as "already".
        MoveLogShelf::forget(file);
        return;
    }
    MoveLogShelf::keep(file, std::nullopt, log, fileManager);
}

static std::string compactText(const nlohmann::json& value)
{
    try {
        return value.dump();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

namespace {

// One run's working state: the catalog as it changes, the log and what this run did.
struct Run {
    fs::path root;
    nlohmann::json catalog;
    // The catalog's text as read, taken just before its first change: only a pass that changes
    // the catalog compares it with what was read.
    std::optional<std::string> readText;
    SlugBook slugs{nlohmann::json::object()};
    RowIndex index;
    std::set<std::string> open;
    MoveLog log;
    std::vector<Move> current;
    std::unordered_set<std::string> handled;
    std::unordered_map<std::string, std::string> folderMoves;
    std::vector<Undo> undos;
    std::vector<Pairs> relocations; // each move's pairs, in order, for the catalog at the end
    const TimeZone& timeZone;
    FileManager& fileManager;
    bool catalogChanged = false;

    // Nothing moved, recorded or changed yet: a run stopped now leaves everything as it was.
    [[nodiscard]] bool untouched() const
    {
        return current.empty() && undos.empty() && relocations.empty() && !catalogChanged;
    }

    // What a run stopped before it touched anything reports; what it read of a big library (the
    // catalog, a second to free, and its indexes of every take) goes beside the caller.
    [[nodiscard]] TakeLayout::Report stopped(std::string problem, const std::optional<FileStamp>& copy) &&
    {
        TakeLayout::Report report {std::move(log).release(), {}, std::move(problem), copy};
        BackgroundTasks::release(std::move(*this));
        return report;
    }

    void beforeChange()
    {
        if (!readText)
            readText = compactText(catalog);
    }

    void record(const Move& move, bool always)
    {
        if (log.remember(move) || always)
            current.push_back(move);
    }

    // Places a movie of the take folder `own` (none for a movie on its own).
    Placed placed(const fs::path& movie, const std::optional<std::string>& slug, const std::optional<fs::path>& own)
    {
        auto result = place(movie, slug, own, root, open, timeZone, fileManager);
        if (result.move.status == "moved") {
            catalogChanged = true;
            relocations.push_back(result.moves);
        }
        return result;
    }

    // A movie of a folder handled earlier in the run follows that folder's move, if it moved.
    void followHandled(const fs::path& movie, const std::string& folderKey)
    {
        const auto moved = folderMoves.find(folderKey);
        if (moved == folderMoves.end())
            return;
        Move move{movie.string(), (fs::path(moved->second) / movie.filename()).string(), "moved"};
        log.remember(move);
        current.push_back(move);
    }

    void consider(const Candidate& candidate);
    void considerOpenFolder(const Candidate& candidate, const fs::path& folder, const std::vector<fs::path>& folderMovies);
    void considerFolder(const Candidate& candidate, const fs::path& folder, const std::vector<fs::path>& folderMovies);
};

} // namespace

void Run::consider(const Candidate& candidate)
{
    const auto& movie = candidate.movie;
    if (!isInsideRoot(movie.native(), root))
        return;
    const auto folder = container(movie, root, fileManager);
    const auto parentKey = standardPath(folder ? *folder : movie.parent_path());
    if (handled.contains(parentKey)) {
        followHandled(movie, parentKey);
        return;
    }
    if (!folder) {
        auto take = placed(candidate.movie, candidate.slug, std::nullopt);
        const bool moved = take.move.status == "moved";
        if (moved)
            undos.push_back(take.undo);
        record(take.move, moved);
        return;
    }
    // The take folder is the movie's own folder, already looked for in the handled set.
    const auto& folderKey = parentKey;
    const auto folderMovies = movies(*folder, fileManager);
    const bool isOpen = !open.empty() && (open.contains(folderKey) || std::any_of(folderMovies.begin(), folderMovies.end(),
        [&](const auto& other) { return open.contains(standardPath(other)); }));
    if (isOpen)
        considerOpenFolder(candidate, *folder, folderMovies);
    else
        considerFolder(candidate, *folder, folderMovies);
}

void Run::considerOpenFolder(const Candidate& candidate, const fs::path& folder, const std::vector<fs::path>& folderMovies)
{
    auto representative = candidate.movie;
    for (const auto& other : folderMovies) {
        if (open.contains(standardPath(other))) {
            representative = other;
            break;
        }
    }
    const auto take = placed(representative, candidate.slug, folder);
    handled.insert(standardPath(folder));
    const auto destination = fs::path(take.move.to).parent_path();
    // A folder already in its place waits for nothing: it is noted as when it is not open, so a
    // take opened and closed pass after pass adds nothing to the log.
    if (samePlace(destination, folder)) {
        record({candidate.movie.string(), (destination / candidate.movie.filename()).string(), "already"}, false);
        return;
    }
    for (const auto& other : folderMovies) {
        const auto planned = (destination / other.filename()).string();
        const auto* latest = log.latest(other.string());
        if (latest && latest->status == "open" && latest->to == planned)
            continue;
        Move move{other.string(), planned, "open"};
        log.append(move);
        current.push_back(move);
    }
}

void Run::considerFolder(const Candidate& candidate, const fs::path& folder, const std::vector<fs::path>& folderMovies)
{
    const auto& movie = candidate.movie;
    const auto sorted = sortedByPath(folderMovies);
    const auto choice = containerChoice(sorted, folderMovies, index, root);
    const fs::path* representative = sorted.empty() ? &movie : sorted.front();
    for (const auto* other : sorted) {
        if (samePlace(*other, movie)) {
            representative = other;
            break;
        }
    }
    const bool isMovieItself = representative == &movie || samePlace(*representative, movie);
    const auto take = placed(*representative, choice.slug ? choice.slug : candidate.slug, folder);
    const auto& status = take.move.status;
    if (status == "missing") {
        record(take.move, false);
        return;
    }
    handled.insert(standardPath(folder));
    const auto destination = parentText(take.move.to);
    if (status == "moved" || status == "already")
        catalogChanged
            = reconcile(catalog, index, slugs, folderMovies, choice.folderID, choice.projectID, [this] { beforeChange(); })
            || catalogChanged;
    if (status == "moved") {
        undos.push_back(take.undo);
        folderMoves[standardPath(folder)] = destination;
    }
    if (!isMovieItself && status != "failed" && status != "open") {
        record({movie.string(), (fs::path(destination) / movie.filename()).string(), status}, status == "moved");
        if (status != "moved")
            record(take.move, false);
        return;
    }
    record(take.move, status == "moved");
}

static TakeLayout::Report migrateHoldingLock(const LegacyPaths& paths, const std::vector<std::string>& open,
    const TimeZone& timeZone, ListedFiles& fileManager, const std::stop_token& stop)
{
    const auto root = paths.recordingFolder(paths.settingsText(fileManager));
    if (!fileManager.isDirectory(root))
        return {};
    std::optional<LibraryLock> lock;
    try {
        lock.emplace(root, fileManager);
    } catch (const std::exception&) {
        return {};
    }
    if (stop.stop_requested())
        return {};
    fileManager.cover(root);
    const auto logFile = root / HomeFiles::takeLayout;
    // A move log that is no plain file is never replaced, and no take moves while it stands: a
    // move it could not keep could not be followed.
    if (fileManager.exists(logFile) && !fileManager.isRegularFile(logFile))
        return {{}, {}, StoredFile::notPlainFile(logFile)};
    const auto catalogFile = root / HomeFiles::catalog;
    // Read before the run is built: a read that may throw inside its braces makes GCC 12 warn of
    // an uninitialised map in the run's clean-up.
    auto log = readLog(logFile, fileManager, stop);
    // One that cannot be read at all is never replaced either: its entries may all be sound.
    if (!log.refused.empty())
        return {{}, {}, log.refused + ". Older takes stay where they are until it can be read."};
    std::string problem = log.damaged ? damagedLogNote(logFile) : std::string();
    // A log that reads, beside the bytes of the damaged one it replaced, is still said, for the
    // page to show until it is dismissed.
    std::optional<FileStamp> copy = log.damaged ? std::nullopt : keptCopy(logFile, fileManager);
    if (copy)
        problem = replacedLogNote(logFile);
    Run run{root, nlohmann::json::object(), {}, SlugBook(nlohmann::json::object()), {}, {}, MoveLog(std::move(log.entries)), {}, {},
        {}, {}, {}, timeZone, fileManager};
    if (stop.stop_requested())
        return std::move(run).stopped(std::move(problem), copy);
    fileManager.watchDocument(catalogFile);
    auto read = readObject(catalogFile, fileManager, stop);
    const bool catalogRead = read.has_value();
    if (read)
        run.catalog = std::move(*read);
    if (stop.stop_requested())
        return std::move(run).stopped(std::move(problem), copy);
    if (!catalogRead && fileManager.exists(catalogFile))
        return {std::move(run.log).release(), {}, std::move(problem), copy};
    run.slugs = SlugBook(run.catalog);
    run.index.refresh(run.catalog, run.slugs);
    run.open = openSet(open, run.catalog);
    if (stop.stop_requested())
        return std::move(run).stopped(std::move(problem), copy);

    // Each candidate asks what its folder holds: seconds in a big library. A stop asked before the
    // first move ends the run there; once a take moved, the run goes on and keeps what it did.
    std::vector<Candidate> found = candidates(root, run.catalog, run.index, run.slugs, fileManager, stop);
    for (const auto& candidate : found) {
        if (stop.stop_requested() && run.untouched())
            break;
        run.consider(candidate);
    }
    if (stop.stop_requested() && run.untouched()) {
        BackgroundTasks::release(std::move(found));
        return std::move(run).stopped(std::move(problem), copy);
    }
    // One rewrite of the catalog's paths for all the pass's moves, as each in turn would have left it.
    if (!run.relocations.empty()) {
        run.beforeChange();
        if (auto rewritten = rewriteInTurn(run.catalog, run.relocations); rewritten.is_object())
            run.catalog = std::move(rewritten);
    }

    // Only a move or a refiled row changes the catalog; a pass with nothing to do writes nothing
    // and compares nothing.
    if (catalogRead && run.catalogChanged && run.readText && compactText(run.catalog) != *run.readText) {
        try {
            AtomicFile::writeJSON(catalogFile, run.catalog, fileManager);
        } catch (const std::exception&) {
            for (auto undo = run.undos.rbegin(); undo != run.undos.rend(); ++undo)
                (*undo)();
            return {readLog(logFile, fileManager).entries, {}, std::move(problem), copy};
        }
    }
    rewriteRecordingIndexes(root, run.log.entries(), fileManager);
    if (!run.current.empty()) {
        // A damaged log is what lets older edits follow their takes: its bytes stay beside it.
        bool replaceable = true;
        if (log.damaged)
            std::tie(replaceable, problem) = keepDamagedLog(logFile, fileManager);
        if (replaceable)
            writeLog(logFile, run.log.entries(), fileManager);
        if (log.damaged && replaceable)
            copy = keptCopy(logFile, fileManager);
    }
    // The catalog as it now stands on disk, for the library view read after the pass.
    if (catalogRead)
        fileManager.keepDocument(catalogFile, std::move(run.catalog));
    return {std::move(run.log).release(), std::move(run.current), std::move(problem), copy};
}

TakeLayout::Report TakeLayout::migrate(const LegacyPaths& paths, const std::vector<std::string>& open,
    const TimeZone& timeZone, FileManager& fileManager, const std::stop_token& stop)
{
    // A pass asks of every take whether it is there and what its folder holds: one listing of each
    // folder answers them all.
    std::unique_ptr<ListedFiles> made;
    auto& files = ListedFiles::over(fileManager, made);
    auto report = migrateHoldingLock(paths, open, timeZone, files, stop);
    const auto followed = report.followed();
    if (!followed.empty())
        (void)EditSequence::followMoves(followed, paths.recordingFolder(paths.settingsText(files)), files);
    return report;
}

std::vector<Move> TakeLayout::Report::followed() const
{
    std::vector<Move> result;
    for (const auto& move : current) {
        if (move.status == "moved" && !move.from.empty() && !move.to.empty())
            result.push_back(move);
    }
    return result;
}

std::optional<std::string> TakeLayout::Report::destination(std::string_view path) const
{
    const auto text = trimmed(path);
    if (text.empty())
        return std::nullopt;
    std::vector<Move> moved;
    for (const auto& move : current) {
        if (move.status == "moved" && !move.to.empty())
            moved.push_back(move);
    }
    auto mapped = rewritten(text, moved);
    if (mapped == text)
        return std::nullopt;
    return mapped;
}

} // namespace ostrel
