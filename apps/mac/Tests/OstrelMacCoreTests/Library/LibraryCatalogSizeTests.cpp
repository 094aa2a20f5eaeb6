#include "Home/LegacyPaths.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryTags.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StoredFile.hpp"

#include "TestHome.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::TestHome;

// The catalog of a library of `takes` takes, each row about as long as the studio writes one.
std::string catalogOf(const fs::path& folder, int takes)
{
    std::string text = R"({"seq": 1, "rows": [)";
    text.reserve(static_cast<std::size_t>(takes) * 420);
    for (int take = 0; take < takes; ++take) {
        text += fmt::format(R"({}{{"path": "{}/takes/2024/01/01/take-{:06}/take-{:06}.mp4", "title": "Take {}",)"
                            R"( "tags": ["interview", "launch"], "durationMs": 61250, "created": "2024-01-01T09:00:00Z",)"
                            R"( "project": "", "folder": "", "category": "", "note": "{}"}})",
            take == 0 ? "" : ",", folder.string(), take, take, take, std::string(160, 'n'));
    }
    return text + "]}";
}

// A library of 100,000 takes (some 40 MB of catalog, above the limit of the small stored files)
// opens as a library, not as a damaged catalog, and takes a rename.
TEST(LibraryCatalogSize, ALibraryOfAHundredThousandTakesOpensWritableAndTakesARename)
{
    const LegacyPaths paths {TestHome::path()};
    const fs::path catalog = LibraryDesk::catalogURL(paths, FileManager::standard());
    testing::writeText(catalog, catalogOf(catalog.parent_path(), 100'000));
    ASSERT_GT(fs::file_size(catalog), StoredFile::largest);

    const LibraryView shown = LibraryDesk::load(paths, FileManager::standard(), LibraryScope::catalog);
    EXPECT_FALSE(shown.readOnly);
    EXPECT_THAT(shown.note, ::testing::Not(::testing::HasSubstr("studio-catalog.json")));
    const std::string take = fmt::format("{}/takes/2024/01/01/take-{:06}/take-{:06}.mp4",
        catalog.parent_path().string(), 77'777, 77'777);
    (void)LibraryDesk::renameTake(paths, take, "Launch cut", FileManager::standard());
    const auto written = nlohmann::json::parse(testing::readText(catalog));
    ASSERT_EQ(written["rows"].size(), 100'000U);
    const auto row = std::find_if(written["rows"].begin(), written["rows"].end(),
        [&](const nlohmann::json& each) { return each.value("path", "") == take; });
    ASSERT_NE(row, written["rows"].end());
    EXPECT_EQ((*row)["title"], "Launch cut");
}

// A catalog over even that limit, or one of more values than a parse may hold (rows of nothing,
// a few bytes each, that would take gigabytes parsed), is told as too large to read, never as
// damaged, and kept.
TEST(LibraryCatalogSize, ACatalogOverItsLimitIsTooLargeToReadAndKept)
{
    std::string emptyRows = R"({"seq": 1, "rows": [{})";
    for (std::size_t row = 0; row < JSONFile::mostValues; ++row)
        emptyRows += ",{}";
    emptyRows += "]}";
    ASSERT_LT(emptyRows.size(), StoredFile::largestLibraryFile);
    struct Case {
        const char* label;
        std::string text;
        std::uintmax_t size; // the file made this long when not 0
    };
    const Case cases[] = {
        {"over the limit", R"({"seq": 1})", StoredFile::largestLibraryFile + 1},
        {"too many values", emptyRows, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        const LegacyPaths paths {TestHome::path()};
        const fs::path catalog = LibraryDesk::catalogURL(paths, FileManager::standard());
        testing::writeText(catalog, each.text);
        if (each.size != 0)
            fs::resize_file(catalog, each.size);
        const auto size = fs::file_size(catalog);

        const LibraryView shown = LibraryDesk::load(paths, FileManager::standard());
        EXPECT_TRUE(shown.readOnly);
        EXPECT_THAT(shown.note, ::testing::HasSubstr("could not read the studio catalog: studio-catalog.json in "
                                    + catalog.parent_path().string() + " is too large to read and was not replaced."));
        EXPECT_THAT(shown.note, ::testing::Not(::testing::HasSubstr("damaged")));
        EXPECT_THROW((void)LibraryDesk::renameTake(paths, "/t.mp4", "x", FileManager::standard()), LibraryError);
        EXPECT_EQ(fs::file_size(catalog), size);
    }
}

} // namespace
} // namespace ostrel
