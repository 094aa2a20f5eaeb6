#include "Library/RecoveryOffers.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryView.hpp"
#include "Support/FileManager.hpp"

#include "ErrorMatchers.hpp"
#include "LibraryHome.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::ThrowsError;
using Item = CrashRecovery::Item;

const json snapshot = {{"id", "p1"}, {"name", "Launch"}, {"folders", json::array()}};

TEST(RecoveryOffers, NotingReplacesOlderRowsOfThePathAndEnsuresTheTake)
{
    json catalog = {{"seq", 0}, {"discarded", {"/gone.mp4"}}};
    (void)LibraryRules::noteRecovery(catalog, "recording", "/t.mp4");
    EXPECT_EQ(LibraryRules::noteRecovery(catalog, "edit", "/t.mp4"), "recover-2");
    EXPECT_EQ(catalog["recovery"], json::array({{{"id", "recover-2"}, {"kind", "edit"}, {"path", "/t.mp4"}}}));
    EXPECT_EQ(catalog["rows"][0]["scene"], "recording");

    (void)LibraryRules::noteRecovery(catalog, "recording", "/gone.mp4");
    EXPECT_EQ(catalog["recovery"].size(), 2U);
    EXPECT_EQ(catalog["rows"].size(), 1U);

    EXPECT_THAT([&] { (void)LibraryRules::noteRecovery(catalog, "Recording", "/x"); },
        ThrowsError<LibraryError>("recovery is a recording or an edit"));
    EXPECT_THAT([&] { (void)LibraryRules::noteRecovery(catalog, "edit", "  "); }, ThrowsError<LibraryError>("recovery needs a path"));
    json odd = {{"recovery", "text"}};
    EXPECT_THAT([&] { LibraryRules::finishRecovery(odd, "/x"); }, ThrowsError<LibraryError>("could not read the studio catalog"));
}

TEST(RecoveryOffers, DroppingNeedsAnIdOrAPathAndClearsThePathEvenWithoutARow)
{
    json catalog = {{"recovery", {{{"id", "recover-1"}, {"kind", "edit"}, {"path", "/a"}}, {{"id", "recover-2"}, {"kind", "edit"}}}}};
    EXPECT_THAT([&] { (void)LibraryRules::dropRecovery(catalog, "", " "); }, ThrowsError<LibraryError>("nothing to recover"));
    EXPECT_THAT([&] { (void)LibraryRules::dropRecovery(catalog, "recover-2", ""); }, ThrowsError<LibraryError>("nothing to recover"));
    EXPECT_EQ(catalog["recovery"].size(), 2U);
    EXPECT_EQ(LibraryRules::dropRecovery(catalog, "", " /b "), (std::vector<std::string>{"/b"}));
    EXPECT_EQ(LibraryRules::dropRecovery(catalog, "recover-1", "/b"), (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(catalog["recovery"].size(), 1U);
}

TEST(RecoveryOffers, ApplyOpenFollowsTheDecisionTable)
{
    const auto token = CrashRecovery::token(snapshot);
    const json changed = {{"id", "p1"}, {"name", "Renamed"}};
    struct Case {
        const char* label;
        bool rowFound;
        bool journalNewer;
        bool offered;
        std::optional<std::string> ack;
        bool restored;
        bool noted;
    };
    const Case cases[] = {
        {"row, journal newer", true, true, true, token, true, false},
        {"row, not offered", true, false, false, std::nullopt, true, false},
        {"row, offered, no ack", true, false, true, std::nullopt, false, false},
        {"row, offered, same ack", true, false, true, token, false, false},
        {"row, offered, other ack", true, false, true, "old", true, false},
        {"no row, journal newer", false, true, true, token, true, true},
        {"no row, not offered", false, false, false, std::nullopt, true, true},
        {"no row, offered, no ack", false, false, true, std::nullopt, false, false},
        {"no row, offered, same ack", false, false, true, token, false, false},
        {"no row, offered, other ack", false, false, true, "old", true, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        json catalog = {{"seq", 3}, {"current_project", "p1"}, {"projects", {changed}}, {"recovery", json::array()}};
        if (each.rowFound)
            catalog["recovery"].push_back({{"id", "recover-1"}, {"kind", "recording"}, {"path", "/t.mp4"}});
        const bool result = LibraryDesk::applyOpen(catalog, {{"recording", "/t.mp4", snapshot, each.offered, each.ack}},
            each.journalNewer);
        EXPECT_EQ(result, each.restored || each.noted);
        EXPECT_EQ(catalog["projects"][0] == snapshot, each.restored);
        EXPECT_EQ(catalog["recovery"].size(), each.rowFound || each.noted ? 1U : 0U);
    }
}

TEST(RecoveryOffers, SnapshotsOfTrashedProjectsStayOutAndMissingOnesComeBackWithTheirIds)
{
    const json restoredRow = {{"id", "p9"}, {"name", "Lost"}, {"folders", {"Drafts"}}, {"categories", {{{"id", "cat-40"}}}}};
    json catalog = {{"seq", 3}, {"trash", {{{"id", "trash-1"}, {"kind", "project"}, {"project", snapshot}}}}};
    const std::vector<Item> items = {{"edit", "/a.mp4", snapshot, false, std::nullopt}, {"edit", "/b.mp4", restoredRow, false, std::nullopt}};
    EXPECT_TRUE(LibraryDesk::applyOpen(catalog, items, false));
    ASSERT_EQ(catalog["projects"].size(), 1U);
    EXPECT_EQ(catalog["projects"][0], restoredRow);
    EXPECT_EQ(catalog["current_project"], "p9");
    EXPECT_GE(catalog["seq"].get<std::uint64_t>(), 40U);
}

TEST(RecoveryOffers, BannerTexts)
{
    const std::vector<LibraryRecovery> offers = {{"recover-1", "edit", "/a"}, {" ", "edit", "/b"}, {"recover-3", "edit", ""},
        {"recover-4", "recording", "/a "}};
    EXPECT_EQ(LibraryRecoveryBanner::bannerOffers(offers),
        (std::vector<LibraryRecovery>{{"recover-1", "edit", "/a"}, {"recover-4", "recording", "/a "}}));
    EXPECT_EQ(LibraryRecoveryBanner::visible(offers, std::string("  /a ")),
        (std::vector<LibraryRecovery>{{"recover-4", "recording", "/a "}}));
    EXPECT_EQ(LibraryRecoveryBanner::visible(offers, std::nullopt).size(), 2U);
    EXPECT_EQ(LibraryRecoveryBanner::line("edit", "/a.mp4"), "edit · /a.mp4");
    EXPECT_EQ(LibraryRecoveryBanner::bannerNote("nothing to recover"), "");
    EXPECT_EQ(LibraryRecoveryBanner::bannerNote("could not save"), "could not save");
}

class RecoveryDesk : public ::testing::Test {
protected:
    LegacyPaths paths{testing::TestHome::path()};
    FileManager& files = FileManager::standard();
    std::filesystem::path folder = paths.dotOstrel();
};

TEST_F(RecoveryDesk, NoteThenFinishLeavesNoOfferAndNoJournal)
{
    auto view = LibraryDesk::noteRecovery(paths, "recording", "/t.mp4", files);
    ASSERT_EQ(view.recovery.size(), 1U);
    EXPECT_EQ(view.recovery[0].path, "/t.mp4");
    const auto items = CrashRecovery::read(folder, files);
    ASSERT_EQ(items.size(), 1U);
    EXPECT_TRUE(items[0].offered);

    view = LibraryDesk::finishRecovery(paths, "/t.mp4", files);
    EXPECT_TRUE(view.recovery.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "recovery-open.json"));
}

class ListingsKept final : public FileManager {
public:
    [[nodiscard]] std::vector<Name> namesInDirectory(const std::filesystem::path& path) const override
    {
        listed.push_back(path);
        return FileManager::namesInDirectory(path);
    }
    mutable std::vector<std::filesystem::path> listed;
};

// What the recording flow asks of the catalog around a take (the note, the offers read back, the
// finish) lists no folder of the library, so it costs the same in a library of any size; the
// disk's takes are still found by the views that ask for them.
TEST_F(RecoveryDesk, TheRecordingFlowListsNoFolderOfTheLibrary)
{
    const std::filesystem::path library = testing::TestHome::path() / "library";
    testing::makeLibraryHome(paths, library, 30, /*legacy=*/false,
        [](const std::filesystem::path& movie) { testing::writeText(movie, "m"); });
    const std::string movie = (library / "takes" / "new.mp4").string();
    ListingsKept disk;
    const auto inLibrary = [&] {
        return std::count_if(disk.listed.begin(), disk.listed.end(), [&](const std::filesystem::path& path) {
            return path.string().starts_with(library.string());
        });
    };

    EXPECT_EQ(LibraryDesk::noteRecovery(paths, "recording", movie, disk).recovery.size(), 1U);
    const auto offered = LibraryDesk::reconcileRecovery(paths, disk, LibraryScope::catalog);
    ASSERT_EQ(offered.recovery.size(), 1U);
    EXPECT_EQ(offered.recovery[0].path, movie);
    EXPECT_TRUE(LibraryDesk::finishRecovery(paths, movie, disk).recovery.empty());
    EXPECT_TRUE(LibraryDesk::load(paths, disk, LibraryScope::catalog).recovery.empty());
    EXPECT_EQ(inLibrary(), 0);

    testing::writeText(library / "takes" / "only-on-disk.mp4", "m");
    const auto found = LibraryDesk::load(paths, disk).takes;
    EXPECT_GT(inLibrary(), 0);
    EXPECT_TRUE(std::any_of(found.begin(), found.end(),
        [](const LibraryTake& take) { return take.path.ends_with("only-on-disk.mp4"); }));
}

// The recording flow's edits answer with all the catalog's view but its takes and trash, which
// the caller does not show and a large library would pay for at every stop; the file keeps its
// form to the byte.
TEST_F(RecoveryDesk, TheRecordingFlowsEditsAnswerWithTheCatalogsViewBarTakesAndTrash)
{
    const std::filesystem::path library = testing::TestHome::path() / "library";
    testing::makeLibraryHome(paths, library, 30, /*legacy=*/false,
        [](const std::filesystem::path& movie) { testing::writeText(movie, "m"); });
    const std::string movie = (library / "takes" / "new.mp4").string();

    const std::vector<std::function<LibraryView()>> edits {
        [&] { return LibraryDesk::noteRecovery(paths, "recording", movie, files); },
        [&] { return LibraryDesk::finishRecovery(paths, movie, files); },
        [&] { return LibraryDesk::noteRecovery(paths, "edit", movie, files); },
    };
    for (const auto& edit : edits) {
        const auto edited = edit();
        auto expected = LibraryDesk::load(paths, files, LibraryScope::catalog);
        EXPECT_GE(expected.takes.size(), 30U);
        expected.takes.clear();
        expected.trash.clear();
        EXPECT_EQ(edited, expected);
        const auto written = testing::readText(LibraryDesk::catalogURL(paths, files));
        EXPECT_EQ(written, nlohmann::json::parse(written).dump(2) + "\n") << "the catalog's form, byte for byte";
    }
}

TEST_F(RecoveryDesk, RefusedNotesChangeNeitherFile)
{
    EXPECT_THAT([&] { (void)LibraryDesk::noteRecovery(paths, "Recording", "/t.mp4", files); },
        ThrowsError<LibraryError>("recovery is a recording or an edit"));
    EXPECT_THAT([&] { (void)LibraryDesk::noteRecovery(paths, "edit", " ", files); }, ThrowsError<LibraryError>("recovery needs a path"));
    EXPECT_FALSE(std::filesystem::exists(folder / "studio-catalog.json"));
    EXPECT_FALSE(std::filesystem::exists(folder / "recovery-open.json"));
}

TEST_F(RecoveryDesk, AcceptingAStaleIdWithAPathClearsItAsAnEdit)
{
    (void)LibraryDesk::noteRecovery(paths, "recording", "/t.mp4", files);
    const auto entry = LibraryDesk::acceptRecovery(paths, "recover-99", "  /t.mp4 ", files);
    EXPECT_EQ(entry, (LibraryRecovery{"recover-99", "edit", "/t.mp4"}));
    EXPECT_TRUE(LibraryDesk::load(paths, files).recovery.empty());
    EXPECT_TRUE(CrashRecovery::read(folder, files).empty());

    const auto before = testing::readText(folder / "studio-catalog.json");
    EXPECT_THAT([&] { (void)LibraryDesk::acceptRecovery(paths, "recover-99", "", files); },
        ThrowsError<LibraryError>("nothing to recover"));
    EXPECT_EQ(testing::readText(folder / "studio-catalog.json"), before);
}

TEST_F(RecoveryDesk, ReconcileWithoutAJournalTakesNoLockAndWritesNothing)
{
    (void)LibraryDesk::reconcileRecovery(paths, files);
    EXPECT_FALSE(std::filesystem::exists(folder / "catalog.lock"));
    EXPECT_FALSE(std::filesystem::exists(folder / "studio-catalog.json"));
}

TEST_F(RecoveryDesk, ReconcileOnADamagedCatalogGivesTheReadOnlyViewAndKeepsTheFile)
{
    CrashRecovery::write(folder, {{"recording", "/t.mp4", std::nullopt, false, std::nullopt}}, files);
    testing::writeText(folder / "studio-catalog.json", "{broken");
    const auto view = LibraryDesk::reconcileRecovery(paths, files);
    EXPECT_THAT(view.note, ::testing::StartsWith("could not read the studio catalog: studio-catalog.json in "));
    EXPECT_TRUE(view.readOnly);
    EXPECT_EQ(testing::readText(folder / "studio-catalog.json"), "{broken");
}

TEST_F(RecoveryDesk, ADamagedJournalReadsEmptyAndTheNextNoteReplacesItKeepingItsBytes)
{
    testing::writeText(folder / "recovery-open.json", "");
    const auto view = LibraryDesk::reconcileRecovery(paths, files);
    EXPECT_TRUE(view.recovery.empty());
    EXPECT_EQ(view.note, "recovery-open.json in " + folder.string() + " is damaged and was not replaced: takes that a"
        " crash cut off cannot be offered for recovery from it, and the next recording replaces it, keeping its bytes"
        " as recovery-open.json.damaged. Everything else works as usual.");
    EXPECT_EQ(testing::readText(folder / "recovery-open.json"), "");
    const auto noted = LibraryDesk::noteRecovery(paths, "edit", "/t.mp4", files);
    EXPECT_EQ(CrashRecovery::read(folder, files).size(), 1U);
    EXPECT_EQ(noted.note, "") << "replaced, it is no longer damaged";
    EXPECT_EQ(testing::readText(folder / "recovery-open.json.damaged"), "");
}

} // namespace
} // namespace ostrel
