// The library page's refresh and the record start on homes of 1,000 to 50,000 takes really on disk, each in
// its dated folder with its side files and a catalog row, so that nothing has to move: the whole
// reload (the take-layout migration pass, the recovery follow and reconcile, the catalog read and
// the upload queue read), the migration pass alone (and its first pass over a legacy home, where
// every take moves), the page's 3 s tick when nothing changed (its
// stamp of the files a pass reads), the record start's own file work before the take can record, the catalog read with the takes found on disk,
// the recovery reconcile, the page's first read (the reload and every take's date), the per-draw part (the sidebar's counts and the browse column's shown
// takes) and the page's reset to a new order: the page model's order and the browse column's refresh
// over the real model and grid, of which only the cards in view are made. The anchor beside them reads the catalog as plain JSON and walks the same home bare, so
// the reload's and the migration's cost over the work no refresh can skip can be read off, and the
// growth from one size to the next.
#include "App/RecordingStartFiles.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Kit/TakeThumbs.hpp"
#include "LibraryHome.hpp"
#include "Pages/Library/LibraryBrowse.hpp"
#include "Pages/Library/LibraryPageModel.hpp"
#include "Pages/Library/TakeGrid.hpp"
#include "Platform/Media/FakePlayer.hpp"
#include "StudioRig.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryCollection.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryStamp.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/UploadQueue.hpp"
#include "Support/FileManager.hpp"
#include "Support/ListedFiles.hpp"
#include "Support/TimeZone.hpp"
#include "Takes/TakeLayout.hpp"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

void touch(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path) << bytes;
}

// A home whose library holds `takes` takes (see LibraryHome), each movie a byte.
struct Home {
    fs::path root;
    fs::path library;
    ostrel::LegacyPaths paths;
    int takes = 0;

    explicit Home(int count, bool legacy = false);
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
    ~Home()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

Home::Home(int count, bool legacy) : takes(count)
{
    std::string pattern = (fs::temp_directory_path() / "ostrel-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    paths.home = root;
    library = root / "library";
    ostrel::testing::makeLibraryHome(paths, library, count, legacy, [](const fs::path& movie) { touch(movie, "m"); });
}

// Each size is made once for all the benchmarks of a run.
const Home& home(benchmark::State& state)
{
    static std::map<int, std::unique_ptr<Home>> made;
    const auto count = static_cast<int>(state.range(0));
    auto& slot = made[count];
    if (!slot)
        slot = std::make_unique<Home>(count);
    return *slot;
}

void reportTakes(benchmark::State& state, const Home& made)
{
    state.SetItemsProcessed(state.iterations() * made.takes);
}

void BM_CatalogReadPlusWalk(benchmark::State& state)
{
    const auto& made = home(state);
    for (auto _ : state) {
        std::ifstream stream(made.library / "studio-catalog.json", std::ios::binary);
        std::stringstream bytes;
        bytes << stream.rdbuf();
        const auto catalog = json::parse(bytes.str());
        std::size_t movies = 0;
        for (const auto& entry : fs::recursive_directory_iterator(made.root)) {
            if (entry.path().extension() == ".mp4")
                ++movies;
        }
        benchmark::DoNotOptimize(catalog.size() + movies);
    }
    reportTakes(state, made);
}

// As the library page's refresh reads: one set of listings for the whole reload.
ostrel::LibraryView reloaded(benchmark::State& state, const Home& made, const ostrel::TimeZone& zone)
{
    ostrel::ListedFiles listed(ostrel::FileManager::standard());
    const auto report = ostrel::TakeLayout::migrate(made.paths, {}, zone, listed);
    ostrel::LibraryDesk::followRecovery(made.paths, report.followed(), listed);
    auto view = ostrel::LibraryDesk::reconcileRecovery(made.paths, listed);
    auto jobs = ostrel::UploadQueue::load(made.paths.dotOstrel() / ostrel::ShareConstants::queueFileName, listed);
    benchmark::DoNotOptimize(jobs.size());
    if (view.takes.size() != static_cast<std::size_t>(made.takes))
        state.SkipWithError("the reload did not show every take");
    return view;
}

void BM_LibraryReload(benchmark::State& state)
{
    const auto& made = home(state);
    const ostrel::TimeZone zone = ostrel::TimeZone::current();
    for (auto _ : state)
        benchmark::DoNotOptimize(reloaded(state, made, zone).takes.size());
    reportTakes(state, made);
}

// The library page's first read: the reload, then every take's date, which its order and counts
// ask for at once.
void BM_LibraryFirstRead(benchmark::State& state)
{
    const auto& made = home(state);
    const ostrel::TimeZone zone = ostrel::TimeZone::current();
    for (auto _ : state) {
        const auto view = reloaded(state, made, zone);
        std::vector<std::string> takes;
        takes.reserve(view.takes.size());
        for (const auto& take : view.takes)
            takes.push_back(take.path);
        const auto dates = ostrel::TakeThumbs::readDates(takes);
        if (dates.size() != takes.size())
            state.SkipWithError("a take gave no date");
    }
    reportTakes(state, made);
}

void BM_LayoutMigrateNothingToMove(benchmark::State& state)
{
    const auto& made = home(state);
    const ostrel::TimeZone zone = ostrel::TimeZone::current();
    for (auto _ : state) {
        const auto report = ostrel::TakeLayout::migrate(made.paths, {}, zone, ostrel::FileManager::standard());
        benchmark::DoNotOptimize(report.moves.size());
        if (!report.current.empty())
            state.SkipWithError("the pass moved or logged a take");
    }
    reportTakes(state, made);
}

// The first pass over a legacy home: every take moves into its dated folder, the catalog follows.
void BM_LayoutMigrateLegacyHome(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    const ostrel::TimeZone zone = ostrel::TimeZone::current();
    for (auto _ : state) {
        state.PauseTiming();
        auto made = std::make_unique<Home>(count, /*legacy=*/true);
        state.ResumeTiming();
        const auto report = ostrel::TakeLayout::migrate(made->paths, {}, zone, ostrel::FileManager::standard());
        state.PauseTiming();
        if (report.followed().size() != static_cast<std::size_t>(count))
            state.SkipWithError("the pass did not move every take");
        made.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_LibraryRefreshNothingChanged(benchmark::State& state)
{
    const auto& made = home(state);
    auto& files = ostrel::FileManager::standard();
    const std::vector<fs::path> queue {made.paths.dotOstrel() / ostrel::ShareConstants::queueFileName};
    const auto last = ostrel::LibraryStamp::read(made.paths, queue, {}, files);
    for (auto _ : state) {
        const auto stamp = ostrel::LibraryStamp::read(made.paths, queue, {}, files);
        if (!(stamp == last))
            state.SkipWithError("the home changed between ticks");
    }
    reportTakes(state, made);
}

void BM_RecordingStartPlace(benchmark::State& state)
{
    const auto& made = home(state);
    auto& files = ostrel::FileManager::standard();
    const ostrel::RecordingStartFiles start({ostrel::CaptureKind::quick, made.paths, {}, std::chrono::system_clock::now()}, files);
    for (auto _ : state) {
        const auto place = start.place();
        if (!place.placed())
            state.SkipWithError(place.error.c_str());
        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(place.movie.parent_path(), ignored);
        state.ResumeTiming();
    }
    reportTakes(state, made);
}

void BM_CatalogLoad(benchmark::State& state)
{
    const auto& made = home(state);
    for (auto _ : state) {
        auto view = ostrel::LibraryDesk::load(made.paths, ostrel::FileManager::standard());
        benchmark::DoNotOptimize(view.takes.size());
    }
    reportTakes(state, made);
}

void BM_ReconcileRecovery(benchmark::State& state)
{
    const auto& made = home(state);
    for (auto _ : state) {
        auto view = ostrel::LibraryDesk::reconcileRecovery(made.paths, ostrel::FileManager::standard());
        benchmark::DoNotOptimize(view.takes.size());
    }
    reportTakes(state, made);
}

void BM_LibraryDraw(benchmark::State& state)
{
    const auto& made = home(state);
    const ostrel::LibraryView view = ostrel::LibraryDesk::load(made.paths, ostrel::FileManager::standard());
    const auto now = std::chrono::system_clock::now();
    const ostrel::TakeDates dates = [now](const std::string& path) -> std::optional<ostrel::TakeDate> {
        return now - std::chrono::seconds(path.size());
    };
    const ostrel::LibraryFilters filters {"tag-3", "", "take", true};
    for (auto _ : state) {
        const auto cutoff = ostrel::LibraryCollections::recentCutoff(now);
        // As the sidebar draws its rows: every collection's count from one pass.
        const auto counts = ostrel::LibraryCollections::counts(view, dates, cutoff);
        int shownCounts = counts.all + counts.recent + counts.unfiled;
        for (const auto& folder : view.folders)
            shownCounts += counts.of(ostrel::LibraryCollection::folder(folder.id));
        const auto shown = ostrel::LibraryCollections::shownTakes(view, ostrel::LibraryCollection::all(), filters, dates, cutoff);
        benchmark::DoNotOptimize(shownCounts + static_cast<int>(shown.size()));
    }
    reportTakes(state, made);
}

// The library page's browse column on the real page model, in a window of the usual size, turned
// from newest first to oldest first and back each time: the model's new order and the column's
// refresh, of which only the cards in view are renewed. The studio around the model is the tests'
// rig of fakes; the model's first read runs before the timing.
void BM_LibraryGridReset(benchmark::State& state)
{
    const auto& made = home(state);
    ostrel::testing::StudioRig rig;
    ostrel::WindowStudio window = rig.window();
    ostrel::StudioMenu menu {rig.services()};
    menu.attach("A", window);
    menu.focus("A");
    ostrel::FakePlayer player;
    const auto now = std::chrono::system_clock::now();
    ostrel::LibraryPageModel::Services services {*rig.notifications, player, ostrel::FileManager::standard(),
        made.root, "/home/al",
        [now](const std::string& path) -> std::optional<ostrel::TakeDate> {
            return now - std::chrono::seconds(path.size());
        },
        [now] { return now; }, {}};
    services.datesVersion = [] { return std::uint64_t {0}; };
    services.background = &rig.background;
    services.mainExecutor = &rig.main;
    ostrel::LibraryPageModel model({menu.captures(), menu.recovery(), menu.pages(), menu.catalog()}, "A", true,
        std::move(services));
    rig.settle();
    ostrel::LibraryBrowse browse(model);
    browse.resize(1200, 800);
    browse.show();
    QApplication::processEvents();
    for (auto _ : state) {
        model.setNewestFirst(!model.newestFirst());
        QApplication::processEvents();
        benchmark::DoNotOptimize(browse.grid()->cards().size());
    }
    if (browse.grid()->takes().size() != static_cast<std::size_t>(made.takes))
        state.SkipWithError("the page did not show every take");
    if (browse.grid()->cards().empty() || browse.grid()->cards().size() > 100)
        state.SkipWithError("the grid did not make the cards in view alone");
    reportTakes(state, made);
}

void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_CatalogReadPlusWalk)->Apply(sizes);
BENCHMARK(BM_LibraryReload)->Apply(sizes);
BENCHMARK(BM_LibraryFirstRead)->Apply(sizes);
BENCHMARK(BM_LayoutMigrateNothingToMove)->Apply(sizes);
BENCHMARK(BM_LayoutMigrateLegacyHome)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LibraryRefreshNothingChanged)->Apply(sizes);
BENCHMARK(BM_RecordingStartPlace)->Apply(sizes);
BENCHMARK(BM_CatalogLoad)->Apply(sizes);
BENCHMARK(BM_ReconcileRecovery)->Apply(sizes);
BENCHMARK(BM_LibraryDraw)->Apply(sizes);
BENCHMARK(BM_LibraryGridReset)->Apply(sizes);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
