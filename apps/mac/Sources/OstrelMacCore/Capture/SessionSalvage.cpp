#include "Capture/SessionSalvage.hpp"

#include "Capture/CaptureDesk.hpp"
#include "Capture/ProjectSourceList.hpp"
#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/CrashRecovery.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryView.hpp"
#include "Library/StudioTracks.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Takes/IsoPlan.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

// The movie a per-source file is, or becomes once finished: "x.mp4" for "x.mp4" and "x.mp4.part".
std::optional<fs::path> sourceMovie(const fs::path& entry)
{
    const fs::path movie = entry.extension() == ".part" ? entry.parent_path() / entry.stem() : entry;
    const std::string name = movie.filename().string();
    if (name.starts_with(".") || name == HomeFiles::sessionMovie)
        return std::nullopt;
    if (movie.extension() != ".mp4" && movie.extension() != ".m4a")
        return std::nullopt;
    return fs::absolute(movie).lexically_normal();
}

// The kind of a file named as the capture names a source's file (its id made safe for a file name,
// perhaps with "-2" after it), when its extension is that kind's; none for any other name.
std::optional<std::string> kindOfName(const fs::path& movie)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> prefixes {{{"display-", "display"},
        {"window-", "display"}, {"camera-", "camera"}, {"microphone-", "microphone"}, {"system-audio", "audio"}}};
    const std::string stem = movie.stem().string();
    for (const auto& [prefix, kind] : prefixes) {
        if (!stem.starts_with(prefix))
            continue;
        if ("." + IsoPlan::fileExtension(kind).value_or("") != movie.extension().string())
            return std::nullopt;
        return std::string(kind);
    }
    return std::nullopt;
}

// When the session began: project.json's "started_unix_ms", made as the session started, else
// the time that file was written.
std::uint64_t startedUnixMs(const fs::path& folder, const FileManager& fileManager)
{
    const fs::path manifest = folder / HomeFiles::projectManifest;
    const JSONFile file = JSONFile::loadObject(manifest, fileManager);
    if (file.isValue())
        if (const auto started = integerNumber(member(file.value, "started_unix_ms")); started && *started > 0)
            return *started;
    const auto written = fileManager.modificationTime(manifest);
    if (!written)
        return 0;
    const auto since = std::chrono::file_clock::to_sys(*written).time_since_epoch();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return milliseconds > 0 ? static_cast<std::uint64_t>(milliseconds) : 0;
}

// Whether `folder` is a session whose movie is whole and older than this run but that has no
// manifest: stopped by a full disk, or cut off between the two.
bool isStoppedWithoutManifest(const fs::path& folder, fs::file_time_type startedAt, const FileManager& fileManager)
{
    const fs::path movie = folder / HomeFiles::sessionMovie;
    if (!fileManager.isRegularFile(movie) || !fileManager.isRegularFile(folder / HomeFiles::projectManifest)
        || fileManager.exists(folder / HomeFiles::sessionManifest))
        return false;
    const auto written = fileManager.modificationTime(movie);
    return written && *written < startedAt;
}

// The sessions stopped without a manifest among the dated folders under `folder` (the projects),
// a few levels down; links are not followed.
void collectStoppedSessions(const fs::path& folder, int depth, fs::file_time_type startedAt,
    const FileManager& fileManager, const std::stop_token& stop, std::set<fs::path>& sessions)
{
    if (stop.stop_requested())
        return;
    std::vector<FileManager::FolderEntry> entries;
    try {
        entries = fileManager.entriesOfDirectory(folder);
    } catch (const std::exception&) {
        return; // an unreadable folder holds nothing this start can complete
    }
    for (const FileManager::FolderEntry& entry : entries) {
        if (!entry.isDirectory || entry.isLink || entry.path.filename().string().starts_with("."))
            continue;
        if (isStoppedWithoutManifest(entry.path, startedAt, fileManager))
            sessions.insert(entry.path);
        else if (depth > 0)
            collectStoppedSessions(entry.path, depth - 1, startedAt, fileManager, stop, sessions);
    }
}

// Those sessions in the projects of the recording folder, and any other the recovery journal holds open.
std::set<fs::path> stoppedSessionsWithoutManifest(const LegacyPaths& paths, fs::file_time_type startedAt,
    const FileManager& fileManager, const std::stop_token& stop)
{
    std::set<fs::path> sessions;
    const fs::path root = LibraryDesk::catalogURL(paths, fileManager).parent_path();
    collectStoppedSessions(root / "projects", 7, startedAt, fileManager, stop, sessions);
    for (const CrashRecovery::Item& item : CrashRecovery::read(root, fileManager)) {
        const fs::path movie(item.path);
        if (movie.filename() == HomeFiles::sessionMovie && isStoppedWithoutManifest(movie.parent_path(), startedAt, fileManager))
            sessions.insert(movie.parent_path());
    }
    return sessions;
}

} // namespace

std::optional<std::vector<std::string>> SessionSalvage::unfinished(const fs::path& folder, const FileManager& fileManager)
{
    if (!fileManager.isRegularFile(folder / HomeFiles::projectManifest) || fileManager.exists(folder / HomeFiles::sessionManifest))
        return std::nullopt;
    std::vector<std::string> kept;
    try {
        for (const FileManager::FolderEntry& entry : fileManager.entriesOfDirectory(folder)) {
            if (entry.isDirectory || entry.isLink)
                continue;
            const fs::path movie = entry.path.extension() == ".part" ? entry.path.parent_path() / entry.path.stem() : entry.path;
            const std::string name = entry.path.filename().string();
            if (!name.starts_with(".") && (movie.extension() == ".mp4" || movie.extension() == ".m4a"))
                kept.push_back(name);
        }
    } catch (const std::exception&) {
        // An unreadable folder names no file, but the session is still not whole.
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::vector<IsoTrack> SessionSalvage::tracks(const fs::path& folder, const std::vector<ProjectSourcePick>& picks,
    const FileManager& fileManager)
{
    std::set<fs::path> files;
    try {
        for (const FileManager::FolderEntry& entry : fileManager.entriesOfDirectory(folder))
            if (!entry.isDirectory && !entry.isLink)
                if (auto movie = sourceMovie(entry.path))
                    files.insert(std::move(*movie));
    } catch (const std::exception&) {
        return {}; // an unreadable folder has no files to list
    }
    std::vector<IsoSource> sources;
    for (const ProjectSourcePick& pick : picks)
        sources.push_back(pick.isoSource());
    std::vector<IsoTrack> found;
    for (IsoTrack& track : IsoPlan::tracks(fs::absolute(folder), sources).value_or(std::vector<IsoTrack> {}))
        if (files.erase(fs::path(track.path)) > 0)
            found.push_back(std::move(track));
    // Sources the list no longer names, or a list that was lost: the file's name still says what it holds.
    for (const fs::path& file : files)
        if (const auto kind = kindOfName(file))
            found.push_back({file.stem().string(), IsoPlan::shown("", *kind), *kind, file.string()});
    return found;
}

SessionSalvage::Result SessionSalvage::salvage(const LegacyPaths& paths, fs::file_time_type startedAt,
    FileManager& fileManager, const std::stop_token& stop)
{
    const std::vector<fs::path> parts = TakeSalvage::leftParts(paths, startedAt, fileManager, stop);
    if (stop.stop_requested())
        return {};
    std::set<fs::path> sessions;
    for (const fs::path& part : parts)
        if (fileManager.isRegularFile(part.parent_path() / HomeFiles::projectManifest))
            sessions.insert(part.parent_path());
    sessions.merge(stoppedSessionsWithoutManifest(paths, startedAt, fileManager, stop));
    if (stop.stop_requested())
        return {};

    Result result;
    // Written before the movies are finished, so that no source's movie is ever listed as a take.
    std::optional<std::vector<ProjectSourcePick>> picks;
    for (const fs::path& folder : sessions) {
        if (fileManager.exists(folder / HomeFiles::sessionManifest))
            continue;
        if (!picks)
            picks = ProjectSourceList::load(paths.home, fileManager).picks;
        try {
            (void)IsoPlan::writeSession(folder, startedUnixMs(folder, fileManager), tracks(folder, *picks, fileManager),
                fileManager);
        } catch (const fs::filesystem_error& error) {
            result.problems.push_back(fmt::format("{} could not be written: {}.",
                (folder / HomeFiles::sessionManifest).string(), error.code().message()));
        } catch (const std::exception& error) {
            result.problems.push_back(fmt::format("{} could not be written: {}.",
                (folder / HomeFiles::sessionManifest).string(), error.what()));
        }
    }

    result.outcomes = TakeSalvage::finish(parts);

    for (const fs::path& folder : sessions) {
        const fs::path movie = folder / HomeFiles::sessionMovie;
        // A session movie that could not be finished is no take to hang tracks on.
        if (!fileManager.exists(movie))
            continue;
        try {
            (void)LibraryDesk::attachRecordingTracks(paths, movie.string(), IsoPlan::readSession(folder, fileManager),
                CaptureDesk::projectID(movie, fileManager), fileManager);
        } catch (const std::exception& error) {
            result.problems.emplace_back(error.what());
        }
    }
    return result;
}

std::string SessionSalvage::note(const Result& result)
{
    std::string text = TakeSalvage::note(result.outcomes);
    for (const std::string& problem : result.problems) {
        if (!text.empty())
            text += '\n';
        text += problem;
    }
    return text;
}

} // namespace ostrel
