/*
 * Works out a take's title, length, type and age from the JSON kept about it and from the movie on
 * disk. Small helpers pick typed values out of that JSON and answer an absent value when a key is
 * missing or of another type, so callers chain fallbacks instead of handling errors. preparedMeta
 * collects the sources in order of preference and hands them to shareMeta, which chooses and
 * rounds without touching a file. newestTake merges three sources into one candidate list and
 * sorts it. Nothing is kept between calls, so each call reads the disk again.
 */
#include "Share/ShareDeskFacts.hpp"

#include "Home/LegacyPaths.hpp"
#include "Share/ShareError.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"
#include "Takes/IsoPlan.hpp"
#include "Takes/MovieDuration.hpp"
#include "Takes/TakeFinder.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>
#include <vector>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t probeThreshold = 1024;

// A file that does not load and one that holds an array or a bare value both come back as JSON
// null, so callers need not tell the failures apart.
nlohmann::json objectAt(const fs::path& file, const FileManager& fileManager, std::uintmax_t limit = StoredFile::largest)
{
    auto loaded = JSONFile::load(file, fileManager, limit);
    if (!loaded.isValue() || !loaded.value.is_object())
        return nullptr;
    return std::move(loaded.value);
}

std::optional<std::string> stringAt(const nlohmann::json& object, std::string_view key)
{
    const auto* value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::uint64_t> unsignedAt(const nlohmann::json& object, std::string_view key)
{
    const auto* value = member(object, key);
    // Booleans are turned away before integerNumber sees them, so `true` cannot pass as a time or
    // a duration of 1.
    if (!value || value->is_boolean())
        return std::nullopt;
    return integerNumber(value);
}

bool isTrue(const nlohmann::json& object, std::string_view key)
{
    const auto* value = member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

std::vector<nlohmann::json> objectsAt(const nlohmann::json& object, std::string_view key)
{
    std::vector<nlohmann::json> found;
    const auto* value = member(object, key);
    if (!value || !value->is_array())
        return found;
    for (const auto& entry : *value) {
        if (entry.is_object())
            found.push_back(entry);
    }
    return found;
}

std::vector<std::string> textsAt(const nlohmann::json& object, std::string_view key)
{
    std::vector<std::string> found;
    const auto* value = member(object, key);
    if (!value || !value->is_array())
        return found;
    for (const auto& entry : *value) {
        if (entry.is_string())
            found.push_back(entry.get<std::string>());
    }
    return found;
}

nlohmann::json catalog(const LegacyPaths& paths, const FileManager& fileManager)
{
    return objectAt(paths.catalogFile(paths.settingsText(fileManager)), fileManager, StoredFile::largestLibraryFile);
}

std::string stem(std::string_view filename)
{
    return fs::path(std::string(filename)).stem().string();
}

// A creation time of 0 counts as unknown, which is also what modifiedMillis answers for an
// unreadable file. For example 1700000000000 ms becomes 1700000000 s and gives "Quick recording
// 2023-11-14 22:13".
std::string quickRecordingTitle(std::optional<std::uint64_t> createdUnixMs)
{
    if (!createdUnixMs || *createdUnixMs == 0)
        return "Quick recording";
    const auto seconds = static_cast<std::time_t>(*createdUnixMs / 1000);
    std::tm utc {};
    // gmtime_r fills the local struct; plain gmtime shares one static buffer, which would not do
    // for a function callable from any thread.
    if (!::gmtime_r(&seconds, &utc))
        return "Quick recording";
    return fmt::format("Quick recording {:04d}-{:02d}-{:02d} {:02d}:{:02d}", utc.tm_year + 1900, utc.tm_mon + 1,
        utc.tm_mday, utc.tm_hour, utc.tm_min);
}

// A recorded duration wins and spares opening the movie. The movie is probed only when the record
// is missing or 0 and the file is large enough; 0 still means unknown to the caller.
std::uint64_t probedDuration(const fs::path& movie, std::optional<std::uint64_t> durationMs,
    const FileManager& fileManager)
{
    const std::uint64_t known = durationMs.value_or(0);
    if (known != 0 || !ShareDesk::probeable(movie, fileManager))
        return known;
    const auto probed = MovieDuration::milliseconds(movie);
    return probed != 0 ? probed : known;
}

} // namespace

ShareDesk::TakeSidecar ShareDesk::takeSidecar(const fs::path& movie, const FileManager& fileManager)
{
    // The suffix is added to the whole file name, so "a.mov" reads "a.mov.json" and does not share
    // a side file with "a.mp4".
    const auto object = objectAt(fs::path(movie.string() + ".json"), fileManager);
    if (!object.is_object())
        return {};
    return {stringAt(object, "name"), unsignedAt(object, "created_unix_ms"), unsignedAt(object, "duration_ms")};
}

std::optional<std::string> ShareDesk::catalogTitle(const fs::path& movie, const LegacyPaths& paths,
    const FileManager& fileManager)
{
    const auto object = catalog(paths, fileManager);
    if (!object.is_object())
        return std::nullopt;
    for (const auto& row : objectsAt(object, "rows")) {
        if (stringAt(row, "path") != movie.string())
            continue;
        // A blank title does not end the search: a later row with the same path may still supply
        // one.
        if (const auto title = stringAt(row, "title"); title && !isBlank(*title))
            return trimmed(*title);
    }
    return std::nullopt;
}

ShareDesk::ShareMeta ShareDesk::shareMeta(std::string_view filename, const std::optional<std::string>& displayName,
    std::optional<std::uint64_t> createdUnixMs, std::optional<std::uint64_t> durationMs)
{
    ShareMeta meta;
    meta.title = displayName ? trimmed(*displayName) : std::string();
    if (meta.title.empty() || meta.title == "Ostrel")
        meta.title = stem(filename);
    if (meta.title.empty() || meta.title == "Ostrel")
        meta.title = quickRecordingTitle(createdUnixMs);
    if (durationMs && *durationMs != 0) {
        // (ms + 500) / 1000 without overflow near the top of the range.
        const std::uint64_t seconds = *durationMs / 1000 + (*durationMs % 1000 >= 500 ? 1 : 0);
        // Rounding can give 0 seconds, as 400 ms does, so the result is raised to 1; 1499 ms gives
        // 1 and 1500 ms gives 2.
        meta.durationSeconds = static_cast<std::int64_t>(std::max<std::uint64_t>(seconds, 1));
    }
    return meta;
}

ShareDesk::ShareMeta ShareDesk::preparedMeta(const fs::path& movie, const LegacyPaths& paths,
    const FileManager& fileManager, const std::optional<std::string>& givenTitle, bool givenDuration)
{
    const auto sidecar = takeSidecar(movie, fileManager);
    const bool titled = givenTitle && !givenTitle->empty();
    // The catalog is the last choice and is read only when the share gives no title and the side
    // file has no name. What is chosen here may still be blank or "Ostrel"; shareMeta then moves
    // on to the file stem.
    const auto displayName = titled ? givenTitle : sidecar.name ? sidecar.name : catalogTitle(movie, paths, fileManager);
    const auto duration
        = givenDuration ? sidecar.durationMs.value_or(0) : probedDuration(movie, sidecar.durationMs, fileManager);
    // An unreadable modification time arrives as 0, which shareMeta leaves out of the title.
    const auto created = sidecar.createdUnixMs ? *sidecar.createdUnixMs : modifiedMillis(movie, fileManager);
    return shareMeta(movie.filename().string(), displayName, created,
        duration != 0 ? std::optional<std::uint64_t>(duration) : std::nullopt);
}

bool ShareDesk::probeable(const fs::path& movie, const FileManager& fileManager)
{
    const auto size = fileManager.fileSize(movie);
    return size && *size > probeThreshold;
}

std::string ShareDesk::contentType(const fs::path& file)
{
    const auto extension = lowercased(file.extension().string());
    if (extension == ".mp4")
        return "video/mp4";
    if (extension == ".mov")
        return "video/quicktime";
    if (extension == ".webm")
        return "video/webm";
    if (extension == ".mkv")
        return "video/x-matroska";
    throw ShareError("transport: share only accepts mp4, mov, webm, or mkv");
}

// Candidates are gathered from record files, then catalog rows, then movies on disk. A path
// already gathered is not added again by the two later sources, so the creation time from the
// earlier source is the one that counts in the sort.
std::optional<std::string> ShareDesk::newestTake(const LegacyPaths& paths, const FileManager& fileManager)
{
    // The settings are read once, so the recording folder and the catalog come from the same state
    // of them.
    const auto text = paths.settingsText(fileManager);
    const auto folder = paths.recordingFolder(text);
    const auto object = objectAt(paths.catalogFile(text), fileManager, StoredFile::largestLibraryFile);
    const auto rows = objectsAt(object, "rows");
    const auto discardedList = textsAt(object, "discarded");
    const std::set<std::string> discarded(discardedList.begin(), discardedList.end());
    std::set<std::string> trashed;
    for (const auto& row : rows) {
        // One trashed row hides its path from all three sources, even when another row for the
        // same path is not trashed.
        if (const auto path = stringAt(row, "path"); path && isTrue(row, "trashed"))
            trashed.insert(*path);
    }
    auto hidden = [&](const std::string& path) { return discarded.contains(path) || trashed.contains(path); };
    auto isMovieFile = [&](const std::string& path) {
        return fileManager.exists(path) && !fileManager.isDirectory(path);
    };

    struct Candidate {
        std::string path;
        std::uint64_t created = 0;
    };
    std::vector<Candidate> candidates;
    auto holds = [&](const std::string& path) {
        return std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) { return c.path == path; });
    };

    std::vector<fs::path> entries;
    try {
        entries = fileManager.contentsOfDirectory(folder);
    } catch (const std::exception&) {
        // A folder that cannot be listed costs only the record files; catalog rows can still yield
        // a take.
        entries.clear();
    }
    for (const auto& entry : entries) {
        if (entry.extension() != ".json" || entry.filename() == "studio-catalog.json")
            continue;
        const auto record = objectAt(entry, fileManager);
        const auto path = stringAt(record, "path");
        const auto created = unsignedAt(record, "created_unix_ms");
        // Other JSON files in the folder drop out here, since a record must have both a path and a
        // creation time, and its movie must still exist as a file.
        if (!path || !created || isTrue(record, "trashed") || hidden(*path)
            || IsoPlan::isSourceMovie(*path, fileManager) || !isMovieFile(*path))
            continue;
        candidates.push_back({*path, *created});
    }
    for (const auto& row : rows) {
        const auto path = stringAt(row, "path");
        if (!path || path->empty() || hidden(*path))
            continue;
        // Source movies are matched by canonical path, so a row that spells the path differently
        // is still recognised. An empty canonical path skips this test.
        const auto canonical = IsoPlan::canonical(*path);
        if (!canonical.empty() && IsoPlan::sourcePaths(fs::path(canonical).parent_path(), fileManager).contains(canonical))
            continue;
        if (holds(*path) || !isMovieFile(*path))
            continue;
        // A row without a creation time stays a candidate at 0, so it wins only when nothing newer
        // was gathered.
        candidates.push_back({*path, unsignedAt(row, "created_unix_ms").value_or(0)});
    }
    for (const auto& take : TakeFinder::files(folder, fileManager)) {
        const auto path = take.url.string();
        if (holds(path) || hidden(path))
            continue;
        candidates.push_back({path, modifiedMillis(take.url, fileManager)});
    }
    // Newest first. The sort must be stable to keep gathering order on a tie: with times 5, 9 and
    // 9, the first of the two nines is returned.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Candidate& lhs, const Candidate& rhs) { return lhs.created > rhs.created; });
    if (candidates.empty())
        return std::nullopt;
    return candidates.front().path;
}

std::uint64_t ShareDesk::fileLength(const fs::path& file, const FileManager& fileManager)
{
    const auto size = fileManager.fileSize(file);
    if (!size)
        throw ShareError("io: could not read the take");
    return *size;
}

std::uint64_t ShareDesk::modifiedMillis(const fs::path& file, const FileManager& fileManager)
{
    const auto modified = fileManager.modificationTime(file);
    if (!modified)
        return 0;
    // The file clock may count from another epoch than 1970, so the time is converted to the
    // system clock before it is read as milliseconds.
    const auto since = std::chrono::file_clock::to_sys(*modified).time_since_epoch();
    const double ms = std::round(std::chrono::duration<double, std::milli>(since).count());
    // Converting a double outside the target's range is undefined, so the bounds are checked
    // first: the upper one is 2^64, the first value that no longer fits. Times before 1970 also
    // answer 0.
    if (!std::isfinite(ms) || ms < 0 || ms >= 18446744073709551616.0)
        return 0;
    return static_cast<std::uint64_t>(ms);
}

} // namespace ostrel
