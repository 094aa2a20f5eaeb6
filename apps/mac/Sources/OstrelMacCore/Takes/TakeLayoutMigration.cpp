#include "Takes/TakeLayoutDetail.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Home/LibraryLock.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"
#include "Takes/EditSequence.hpp"
#include "Takes/IsoPlan.hpp"

#include <algorithm>
#include <cctype>

namespace ostrel {

namespace fs = std::filesystem;
using namespace TakeLayoutDetail;
using TakeLayout::Move;

namespace {

struct Candidate {
    fs::path movie;
    std::optional<std::string> slug;
};

// The catalog's take rows by the standard path of their "path"; the first row for a path wins.
struct RowIndex {
    std::vector<nlohmann::json> rows;
    std::map<std::string, std::size_t> positions;

    void refresh(const nlohmann::json& catalog)
    {
        rows = array(field(catalog, "rows"));
        positions.clear();
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const auto* path = field(rows[index], "path");
            if (path && path->is_string())
                positions.emplace(standardPath(path->get<std::string>()), index);
        }
    }

    [[nodiscard]] const nlohmann::json* row(const fs::path& movie) const
    {
        const auto found = positions.find(standardPath(movie));
        return found == positions.end() || found->second >= rows.size() ? nullptr : &rows[found->second];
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
};

} // namespace

static bool isMovieFile(const fs::path& path)
{
    auto extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mp4" || extension == ".mov" || extension == ".m4v";
}

static std::vector<Candidate> candidates(const fs::path& root, const nlohmann::json& catalog, const FileManager& fileManager)
{
    std::map<std::string, Candidate> found;
    auto add = [&](std::string_view path, const std::optional<std::string>& slug) {
        const auto text = trimmed(path);
        if (text.empty() || IsoPlan::isSourceMovie(text, fileManager))
            return;
        auto [entry, inserted] = found.try_emplace(standardPath(text), Candidate{fs::path(text), slug});
        if (!inserted && !entry->second.slug)
            entry->second.slug = slug;
    };
    for (const auto& row : array(field(catalog, "rows")))
        add(text(row, "path"), slugForRow(row, catalog));
    for (const auto& item : array(field(catalog, "trash"))) {
        add(text(item, "path"), std::nullopt);
        if (const auto* row = field(item, "row"); row && row->is_object())
            add(text(*row, "path"), slugForRow(*row, catalog));
    }
    for (const auto& item : array(field(catalog, "recovery")))
        add(text(item, "path"), std::nullopt);
    for (const auto& path : stringList(field(catalog, "discarded")))
        add(path, std::nullopt);
    std::vector<fs::path> entries;
    try {
        entries = fileManager.contentsOfDirectory(root);
    } catch (const std::exception&) {
        entries.clear();
    }
    for (const auto& entry : entries) {
        const auto name = entry.filename().string();
        if (name.starts_with(".") || name == HomeFiles::takeLayout || !fileManager.exists(entry))
            continue;
        if (fileManager.isDirectory(entry)) {
            if (name == "takes" || name == "projects" || !isManagedTakeDirectory(entry, root, fileManager))
                continue;
            for (const auto& movie : movies(entry, fileManager))
                add(movie.string(), std::nullopt);
        } else if (isMovieFile(entry)) {
            add(entry.string(), std::nullopt);
        }
    }
    std::vector<Candidate> result;
    for (auto& [key, candidate] : found)
        result.push_back(std::move(candidate));
    std::sort(result.begin(), result.end(), [](const auto& lhs, const auto& rhs) { return lhs.movie.string() < rhs.movie.string(); });
    return result;
}

static std::vector<fs::path> sortedByPath(std::vector<fs::path> paths)
{
    std::sort(paths.begin(), paths.end(), [](const auto& lhs, const auto& rhs) { return lhs.string() < rhs.string(); });
    return paths;
}

static ContainerChoice containerChoice(const std::vector<fs::path>& folderMovies, const RowIndex& index,
    const nlohmann::json& catalog, const fs::path& root)
{
    std::vector<ContainerChoice> claims;
    for (const auto& movie : sortedByPath(folderMovies)) {
        if (const auto* row = index.row(movie))
            claims.push_back({slugForRow(*row, catalog), text(*row, "folder_id"), text(*row, "project_id")});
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

static void reconcile(nlohmann::json& catalog, RowIndex& index, const std::vector<fs::path>& folderMovies,
    const fs::path& directory, const std::string& folderID, const std::string& projectID)
{
    auto rows = index.rows;
    bool changed = false;
    for (const auto& movie : folderMovies) {
        const auto found = index.positions.find(standardPath(directory / movie.filename()));
        if (found == index.positions.end() || found->second >= rows.size())
            continue;
        auto& row = rows[found->second];
        if (text(row, "folder_id") != folderID || text(row, "project_id") != projectID) {
            row["folder_id"] = folderID;
            row["project_id"] = projectID;
            changed = true;
        }
    }
    if (!changed)
        return;
    catalog["rows"] = rows;
    index.refresh(catalog);
}

static Placed place(const Candidate& candidate, const fs::path& root, nlohmann::json& catalog, RowIndex& index,
    const std::set<std::string>& open, const TimeZone& timeZone, FileManager& fileManager)
{
    const auto& movie = candidate.movie;
    const auto from = movie.string();
    const auto takeIdentity = identity(movie, timeZone, fileManager);
    const auto own = container(movie, root, fileManager);
    const auto slug = candidate.slug ? candidate.slug : projectSlug(movie, root);
    const auto base = slug ? root / "projects" / *slug : root / "takes";
    const auto destination = freeDestination(base, takeIdentity, own, fileManager);
    const auto planned = (destination / movie.filename()).string();
    const Undo nothing = [] {};
    if (standardPath(movie) == standardPath(planned))
        return {{from, planned, "already"}, nothing};
    if (open.contains(standardPath(movie)) || open.contains(standardPath(own ? *own : movie)))
        return {{from, planned, "open"}, nothing};
    if (!fileManager.exists(movie))
        return {{from, "", "missing"}, nothing};
    Relocation relocation;
    try {
        relocation = shift(movie, destination, root, fileManager);
    } catch (const std::exception&) {
        return {{from, planned, "failed"}, nothing};
    }
    if (auto rewritten = rewriteValue(catalog, relocation.moves); rewritten.is_object())
        catalog = std::move(rewritten);
    index.refresh(catalog);
    auto to = planned;
    for (const auto& [pairFrom, pairTo] : relocation.moves) {
        if (standardPath(pairFrom) == standardPath(movie)) {
            to = pairTo;
            break;
        }
    }
    return {{from, to, "moved"}, relocation.undo};
}

// Appends the move unless the latest entry for its `from` already says the same.
static bool remember(std::vector<Move>& log, const Move& move)
{
    for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
        if (entry->from != move.from)
            continue;
        if (entry->status == move.status && entry->to == move.to)
            return false;
        break;
    }
    log.push_back(move);
    return true;
}

static std::optional<nlohmann::json> readObject(const fs::path& file, const FileManager& fileManager)
{
    auto read = JSONFile::loadObject(file, fileManager);
    if (!read.isValue())
        return std::nullopt;
    return std::move(read.value);
}

static std::vector<Move> readLog(const fs::path& file, const FileManager& fileManager)
{
    std::vector<Move> log;
    const auto object = readObject(file, fileManager);
    if (!object)
        return log;
    for (const auto& entry : array(field(*object, "entries"))) {
        const auto* from = field(entry, "from");
        const auto* status = field(entry, "status");
        if (!from || !from->is_string() || !status || !status->is_string())
            continue;
        log.push_back({from->get<std::string>(), text(entry, "to"), status->get<std::string>()});
    }
    return log;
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
    }
}

static std::string compactText(const nlohmann::json& value)
{
    try {
        return value.dump();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

static std::optional<std::string> settingsText(const LegacyPaths& paths, const FileManager& fileManager)
{
    try {
        return fileManager.readFile(paths.settingsFile());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// One run's working state: the catalog as it changes, the log and what this run did.
struct Run {
    fs::path root;
    nlohmann::json catalog;
    RowIndex index;
    std::set<std::string> open;
    std::vector<Move> log;
    std::vector<Move> current;
    std::set<std::string> handled;
    std::map<std::string, std::string> folderMoves;
    std::vector<Undo> undos;
    const TimeZone& timeZone;
    FileManager& fileManager;

    void record(const Move& move, bool always)
    {
        if (remember(log, move) || always)
            current.push_back(move);
    }

    // A movie of a folder handled earlier in the run follows that folder's move, if it moved.
    void followHandled(const fs::path& movie, const std::string& folderKey)
    {
        const auto moved = folderMoves.find(folderKey);
        if (moved == folderMoves.end())
            return;
        Move move{movie.string(), (fs::path(moved->second) / movie.filename()).string(), "moved"};
        remember(log, move);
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
    if (!isInsideRoot(movie.string(), root))
        return;
    const auto parentKey = standardPath(movie.parent_path());
    if (handled.contains(parentKey)) {
        followHandled(movie, parentKey);
        return;
    }
    const auto folder = container(movie, root, fileManager);
    if (!folder) {
        auto placed = place(candidate, root, catalog, index, open, timeZone, fileManager);
        const bool moved = placed.move.status == "moved";
        if (moved)
            undos.push_back(placed.undo);
        record(placed.move, moved);
        return;
    }
    const auto folderKey = standardPath(*folder);
    if (handled.contains(folderKey)) {
        followHandled(movie, folderKey);
        return;
    }
    const auto folderMovies = movies(*folder, fileManager);
    const bool isOpen = open.contains(folderKey) || std::any_of(folderMovies.begin(), folderMovies.end(),
        [&](const auto& other) { return open.contains(standardPath(other)); });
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
    const auto placed = place({representative, candidate.slug}, root, catalog, index, open, timeZone, fileManager);
    handled.insert(standardPath(folder));
    const auto destination = fs::path(placed.move.to).parent_path();
    for (const auto& other : folderMovies) {
        const auto planned = (destination / other.filename()).string();
        const Move* latest = nullptr;
        for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
            if (entry->from == other.string()) {
                latest = &*entry;
                break;
            }
        }
        if (latest && latest->status == "open" && latest->to == planned)
            continue;
        Move move{other.string(), planned, "open"};
        log.push_back(move);
        current.push_back(move);
    }
}

void Run::considerFolder(const Candidate& candidate, const fs::path& folder, const std::vector<fs::path>& folderMovies)
{
    const auto& movie = candidate.movie;
    const auto choice = containerChoice(folderMovies, index, catalog, root);
    const auto sorted = sortedByPath(folderMovies);
    auto representative = sorted.empty() ? movie : sorted.front();
    for (const auto& other : sorted) {
        if (standardPath(other) == standardPath(movie)) {
            representative = other;
            break;
        }
    }
    const auto placed = place({representative, choice.slug ? choice.slug : candidate.slug}, root, catalog, index, open,
        timeZone, fileManager);
    const auto& status = placed.move.status;
    if (status == "missing") {
        record(placed.move, false);
        return;
    }
    handled.insert(standardPath(folder));
    const auto destination = fs::path(placed.move.to).parent_path();
    if (status == "moved" || status == "already")
        reconcile(catalog, index, folderMovies, destination, choice.folderID, choice.projectID);
    if (status == "moved") {
        undos.push_back(placed.undo);
        folderMoves[standardPath(folder)] = destination.string();
    }
    if (standardPath(representative) != standardPath(movie) && status != "failed" && status != "open") {
        record({movie.string(), (destination / movie.filename()).string(), status}, status == "moved");
        if (status != "moved")
            record(placed.move, false);
        return;
    }
    record(placed.move, status == "moved");
}

static TakeLayout::Report migrateHoldingLock(const LegacyPaths& paths, const std::vector<std::string>& open,
    const TimeZone& timeZone, FileManager& fileManager)
{
    const auto root = paths.recordingFolder(settingsText(paths, fileManager));
    if (!fileManager.isDirectory(root))
        return {};
    std::optional<LibraryLock> lock;
    try {
        lock.emplace(root, fileManager);
    } catch (const std::exception&) {
        return {};
    }
    const auto logFile = root / HomeFiles::takeLayout;
    const auto catalogFile = root / HomeFiles::catalog;
    // Read before the run is built: a read that may throw inside its braces makes GCC 12 warn of
    // an uninitialised map in the run's clean-up.
    auto log = readLog(logFile, fileManager);
    Run run{root, nlohmann::json::object(), {}, {}, std::move(log), {}, {}, {}, {}, timeZone, fileManager};
    const auto read = readObject(catalogFile, fileManager);
    if (!read && fileManager.exists(catalogFile))
        return {run.log, {}};
    if (read)
        run.catalog = *read;
    const auto original = run.catalog;
    run.index.refresh(run.catalog);
    run.open = openSet(open, run.catalog);

    for (const auto& candidate : candidates(root, run.catalog, fileManager))
        run.consider(candidate);

    if (read && compactText(run.catalog) != compactText(original)) {
        try {
            AtomicFile::writeJSON(catalogFile, run.catalog, fileManager);
        } catch (const std::exception&) {
            for (auto undo = run.undos.rbegin(); undo != run.undos.rend(); ++undo)
                (*undo)();
            return {readLog(logFile, fileManager), {}};
        }
    }
    rewriteRecordingIndexes(root, run.log, fileManager);
    if (!run.current.empty())
        writeLog(logFile, run.log, fileManager);
    return {run.log, run.current};
}

TakeLayout::Report TakeLayout::migrate(const LegacyPaths& paths, const std::vector<std::string>& open,
    const TimeZone& timeZone, FileManager& fileManager)
{
    auto report = migrateHoldingLock(paths, open, timeZone, fileManager);
    const auto followed = report.followed();
    if (!followed.empty())
        (void)EditSequence::followMoves(followed, paths.recordingFolder(settingsText(paths, fileManager)), fileManager);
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
