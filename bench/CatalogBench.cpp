// The cost of one library transaction on a large catalog (10,000 takes): lock, read, bring up to
// date, change one title, write back atomically and build the view; the two recovery edits of a
// take's stop; beside a plain parse and dump of the same bytes, so the overhead of the transaction
// over the JSON work itself can be read off.
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"

#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using nlohmann::json;
constexpr int takeCount = 10000;

json largeCatalog(const std::filesystem::path& library)
{
    auto catalog = ostrel::LibraryDesk::defaultCatalog();
    for (int index = 0; index < 40; ++index)
        catalog["folders"].push_back({{"id", "folder-" + std::to_string(index)}, {"name", "Folder " + std::to_string(index)}, {"project_id", ""}});
    for (int index = 0; index < takeCount; ++index) {
        catalog["rows"].push_back({
            {"path", (library / "takes" / ("take-2024-05-01-" + std::to_string(index) + ".mp4")).string()},
            {"scene", "recording"},
            {"created_unix_ms", 1714550000000ULL + static_cast<std::uint64_t>(index)},
            {"thumbnail", ""},
            {"folder_id", "folder-" + std::to_string(index % 40)},
            {"category_id", ""},
            {"tags", json::array({"demo", "tag-" + std::to_string(index % 7)})},
            {"project_id", ""},
            {"title", "Take " + std::to_string(index)},
            {"trashed", false},
        });
    }
    catalog["seq"] = 40;
    return catalog;
}

struct Library {
    std::filesystem::path root;
    ostrel::LegacyPaths paths;
    std::filesystem::path catalogFile;

    Library()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        paths.home = root;
        const auto library = root / "library";
        ostrel::AtomicFile::writeJSON(paths.settingsFile(), json{{"folder", library.string()}}, ostrel::FileManager::standard());
        catalogFile = library / "studio-catalog.json";
        ostrel::AtomicFile::writeJSON(catalogFile, largeCatalog(library), ostrel::FileManager::standard());
    }
    ~Library()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

void BM_TransactionOnLargeCatalog(benchmark::State& state)
{
    const Library library;
    int round = 0;
    for (auto _ : state) {
        auto view = ostrel::LibraryDesk::edit(library.paths, ostrel::FileManager::standard(), {},
            [&round](json& catalog) { catalog["rows"][round % takeCount]["title"] = "Renamed " + std::to_string(round); });
        benchmark::DoNotOptimize(view.takes.size());
        ++round;
    }
}
BENCHMARK(BM_TransactionOnLargeCatalog)->Unit(benchmark::kMillisecond);

// What a take's stop edits: the recording's recovery note finished, then the review's note, each
// answered with the catalog's own view, as the recording flow asks for it.
void BM_TakeStopNotesOnLargeCatalog(benchmark::State& state)
{
    const Library library;
    auto& files = ostrel::FileManager::standard();
    const std::string movie = (library.root / "library" / "takes" / "take-2024-05-01-1.mp4").string();
    for (auto _ : state) {
        (void)ostrel::LibraryDesk::finishRecovery(library.paths, movie, files);
        auto view = ostrel::LibraryDesk::noteRecovery(library.paths, "edit", movie, files);
        benchmark::DoNotOptimize(view.recovery.size());
    }
}
BENCHMARK(BM_TakeStopNotesOnLargeCatalog)->Unit(benchmark::kMillisecond);

void BM_PlainParseAndDumpOfTheSameBytes(benchmark::State& state)
{
    const Library library;
    std::ifstream stream(library.catalogFile, std::ios::binary);
    std::stringstream bytes;
    bytes << stream.rdbuf();
    const auto text = bytes.str();
    for (auto _ : state) {
        auto document = json::parse(text);
        auto dumped = document.dump(2);
        benchmark::DoNotOptimize(dumped.data());
    }
}
BENCHMARK(BM_PlainParseAndDumpOfTheSameBytes)->Unit(benchmark::kMillisecond);

// The catalog's text as its write makes it, into room reserved from the file it replaces, beside
// the library's own dump of the same document.
void BM_CatalogTextOfLargeCatalog(benchmark::State& state)
{
    const auto catalog = largeCatalog("/library");
    const std::size_t previous = catalog.dump(2).size();
    for (auto _ : state) {
        auto text = ostrel::AtomicFile::jsonText(catalog, previous + previous / 16);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_CatalogTextOfLargeCatalog)->Unit(benchmark::kMillisecond);

void BM_PlainDumpOfLargeCatalog(benchmark::State& state)
{
    const auto catalog = largeCatalog("/library");
    for (auto _ : state) {
        auto text = catalog.dump(2);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_PlainDumpOfLargeCatalog)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
