// The library page's refresh on a catalog of 2,000 takes, every 3 s on the GUI thread: the
// take-layout migration scan, the recovery reconcile, the catalog read and the upload queue read,
// beside the plain catalog read alone (the anchor), and the per-draw part: the sidebar's counts
// and the browse column's shown takes.
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryCollection.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/UploadQueue.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/TimeZone.hpp"
#include "Takes/TakeLayout.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

namespace {

using nlohmann::json;
constexpr int takeCount = 2000;
constexpr int folderCount = 20;

struct Library {
    std::filesystem::path root;
    ostrel::LegacyPaths paths;

    Library()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        paths.home = root;
        const auto library = root / "library";
        auto& files = ostrel::FileManager::standard();
        ostrel::AtomicFile::writeJSON(paths.settingsFile(), json {{"folder", library.string()}}, files);
        auto catalog = ostrel::LibraryDesk::defaultCatalog();
        for (int index = 0; index < folderCount; ++index)
            catalog["folders"].push_back({{"id", "folder-" + std::to_string(index)},
                {"name", "Folder " + std::to_string(index)}, {"project_id", ""}});
        for (int index = 0; index < takeCount; ++index) {
            catalog["rows"].push_back({
                {"path", (library / "takes" / ("take-" + std::to_string(index) + ".mp4")).string()},
                {"scene", "recording"},
                {"created_unix_ms", 1714550000000ULL + static_cast<std::uint64_t>(index)},
                {"folder_id", index % 3 == 0 ? "" : "folder-" + std::to_string(index % folderCount)},
                {"category_id", ""},
                {"tags", json::array({"demo", "tag-" + std::to_string(index % 7)})},
                {"project_id", ""},
                {"title", "Take " + std::to_string(index)},
                {"trashed", false},
            });
        }
        catalog["seq"] = folderCount;
        ostrel::AtomicFile::writeJSON(library / "studio-catalog.json", catalog, files);
    }
    ~Library()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

void BM_CatalogReadAlone(benchmark::State& state)
{
    const Library library;
    for (auto _ : state) {
        auto view = ostrel::LibraryDesk::load(library.paths, ostrel::FileManager::standard());
        benchmark::DoNotOptimize(view.takes.size());
    }
}

void BM_LibraryReload(benchmark::State& state)
{
    const Library library;
    auto& files = ostrel::FileManager::standard();
    const ostrel::TimeZone zone = ostrel::TimeZone::current();
    for (auto _ : state) {
        const auto report = ostrel::TakeLayout::migrate(library.paths, {}, zone, files);
        ostrel::LibraryDesk::followRecovery(library.paths, report.followed(), files);
        auto view = ostrel::LibraryDesk::reconcileRecovery(library.paths, files);
        auto jobs = ostrel::UploadQueue::load(library.paths.dotOstrel() / ostrel::ShareConstants::queueFileName, files);
        benchmark::DoNotOptimize(view.takes.size() + jobs.size());
    }
}

// The two steps of the reload that read the whole catalog besides the plain read.
void BM_LayoutMigrate(benchmark::State& state)
{
    const Library library;
    const ostrel::TimeZone zone = ostrel::TimeZone::current();
    for (auto _ : state) {
        const auto report = ostrel::TakeLayout::migrate(library.paths, {}, zone, ostrel::FileManager::standard());
        benchmark::DoNotOptimize(report.moves.size());
    }
}

void BM_ReconcileRecovery(benchmark::State& state)
{
    const Library library;
    for (auto _ : state) {
        auto view = ostrel::LibraryDesk::reconcileRecovery(library.paths, ostrel::FileManager::standard());
        benchmark::DoNotOptimize(view.takes.size());
    }
}

void BM_LibraryDraw(benchmark::State& state)
{
    const Library library;
    const ostrel::LibraryView view = ostrel::LibraryDesk::load(library.paths, ostrel::FileManager::standard());
    const auto now = std::chrono::system_clock::now();
    const ostrel::TakeDates dates = [now](const std::string& path) -> std::optional<ostrel::TakeDate> {
        return now - std::chrono::seconds(path.size());
    };
    const ostrel::LibraryFilters filters {"tag-3", "", "take", true};
    for (auto _ : state) {
        const auto cutoff = ostrel::LibraryCollections::recentCutoff(now);
        int counts = 0;
        for (const auto& collection : {ostrel::LibraryCollection::all(), ostrel::LibraryCollection::recent(),
                 ostrel::LibraryCollection::unfiled()})
            counts += ostrel::LibraryCollections::count(view, collection, dates, cutoff);
        for (const auto& folder : view.folders)
            counts += ostrel::LibraryCollections::count(view, ostrel::LibraryCollection::folder(folder.id), dates, cutoff);
        auto shown = ostrel::LibraryCollections::shownTakes(view, ostrel::LibraryCollection::all(), filters, dates, cutoff);
        benchmark::DoNotOptimize(counts + static_cast<int>(shown.size()));
    }
}

} // namespace

BENCHMARK(BM_CatalogReadAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryReload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutMigrate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReconcileRecovery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryDraw)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
