/*
 * Turns each take's index into everything about it: name, date, folder, tag and title all follow
 * from that number, so equal arguments give equal catalog rows. The settings file is written
 * first, then a loop creates each take's files and collects its row in memory, and the catalog is
 * saved once after the loop. For the dated layout a migration pass runs last, when settings, takes
 * and catalog are already on disk.
 */
#include "LibraryHome.hpp"

#include "Library/LibraryDesk.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/TimeZone.hpp"
#include "Takes/TakeLayout.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace ostrel::testing {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int folderCount = 20;
constexpr int minutesPerDay = 24 * 60;

void writeSideFile(const fs::path& path, const char* bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the next step.
    std::ofstream(path) << bytes;
}

} // namespace

void makeLibraryHome(const LegacyPaths& paths, const fs::path& library, int count, bool legacy,
    const std::function<void(const fs::path&)>& writeMovie)
{
    auto& files = FileManager::standard();
    AtomicFile::writeJSON(paths.settingsFile(), json {{"folder", library.string()}}, files);
    auto catalog = LibraryDesk::defaultCatalog();
    for (int index = 0; index < folderCount; ++index)
        catalog["folders"].push_back({{"id", "folder-" + std::to_string(index)},
            {"name", "Folder " + std::to_string(index)}, {"project_id", ""}});
    for (int index = 0; index < count; ++index) {
        const int day = index / minutesPerDay;
        const int minute = index % minutesPerDay;
        // Each month gets 28 days, which keeps every day number valid. Index 1501 is day 1, minute
        // 61, and gives take-2024-01-02-0101; index 40320 is day 28 and starts month 02.
        const int month = 1 + day / 28;
        const int dayOfMonth = 1 + day % 28;
        const auto stem = fmt::format("take-2024-{:02d}-{:02d}-{:02d}{:02d}", month, dayOfMonth, minute / 60, minute % 60);
        // An empty ID means unfiled. Index 21 divides by three and stays unfiled, while index 22
        // goes to folder-2.
        const auto folderID = index % 3 == 0 ? std::string() : "folder-" + std::to_string(index % folderCount);
        // The slug must be made from the same name the folder has in the catalog, or the path and
        // the row would disagree.
        const auto base = folderID.empty()
            ? library / "takes"
            : library / "projects" / TakeLayout::slug("Folder " + std::to_string(index % folderCount));
        const auto folder = legacy
            ? library
            : base / "2024" / fmt::format("{:02d}", month) / fmt::format("{:02d}", dayOfMonth) / stem;
        fs::create_directories(folder);
        const auto movie = folder / (stem + ".mp4");
        writeMovie(movie);
        writeSideFile(folder / (stem + ".timeline.json"), "{}");
        writeSideFile(folder / (stem + ".mp4.bubbles.json"), "[]");
        catalog["rows"].push_back({
            {"path", movie.string()},
            {"scene", "recording"},
            {"created_unix_ms", 1704067200000ULL + static_cast<std::uint64_t>(index) * 60000ULL},
            {"folder_id", folderID},
            {"category_id", ""},
            {"tags", json::array({"demo", "tag-" + std::to_string(index % 7)})},
            {"project_id", ""},
            {"title", "Take " + std::to_string(index)},
            {"trashed", false},
        });
    }
    catalog["seq"] = folderCount;
    AtomicFile::writeJSON(library / "studio-catalog.json", catalog, files);
    // The studio has run the migration before: its log knows every take, as a refresh finds it.
    if (!legacy)
        (void)TakeLayout::migrate(paths, {}, TimeZone::current(), files);
}

} // namespace ostrel::testing
