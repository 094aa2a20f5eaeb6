/*
 * Exercises the recovery journal, a JSON file whose "open" list names recordings and edits by kind
 * and path, on files under the test home. The CrashRecovery tests write, read and damage the
 * journal directly, with FakeFileManager injecting failed writes and copies. The RecoveryJournal
 * tests seed it with CrashRecovery::write, call a LibraryDesk function and read the outcome back.
 * Some also check its modification time, because journalIsNewer weighs that against the catalog's.
 */
#include "Library/CrashRecovery.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;
using Item = CrashRecovery::Item;

std::filesystem::path folder()
{
    return testing::TestHome::path() / ".ostrel";
}

std::filesystem::path journal()
{
    return folder() / "recovery-open.json";
}

// The refresh test finds this row by its id p1, and the ack checks compare against the token of
// this same value, so changing it changes both sides together.
const json projectRow = {{"id", "p1"}, {"name", "Launch"}, {"folders", json::array()}};

TEST(CrashRecovery, ReadsOnlyUsableItemsAndAnythingDamagedAsEmpty)
{
    struct Case {
        const char* label;
        std::string text;
        std::size_t items;
    };
    // The first four texts are unusable as a whole. The later ones show that items are judged
    // singly: a bad element is dropped and its neighbours stay, and a path is refused when empty
    // but not when it holds spaces.
    const Case cases[] = {
        {"empty file", "", 0},
        {"not JSON", "{open", 0},
        {"top-level list", "[]", 0},
        {"open is an object", R"({"open": {}})", 0},
        {"kind differs in case", R"({"open": [{"kind": "Recording", "path": "/a"}]})", 0},
        {"empty path", R"({"open": [{"kind": "edit", "path": ""}]})", 0},
        {"blank path passes", R"({"open": [{"kind": "edit", "path": "  "}]})", 1},
        {"non-object element", R"({"open": [3, {"kind": "recording", "path": "/a"}]})", 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        testing::writeText(journal(), each.text);
        EXPECT_EQ(CrashRecovery::read(folder(), FileManager::standard()).size(), each.items);
    }
}

TEST(CrashRecovery, ReadsOfferedAndAckLeniently)
{
    testing::writeText(journal(), R"({"open": [
        {"kind": "recording", "path": "/a", "offered": 1, "ack": null, "project": {"id": "p1"}},
        {"kind": "edit", "path": "/b", "offered": "yes", "project": 4}]})");
    const auto items = CrashRecovery::read(folder(), FileManager::standard());
    ASSERT_EQ(items.size(), 2U);
    // The number 1 counts as offered, and an ack that is present but null reads as an empty
    // string, which differs from having no ack.
    EXPECT_EQ(items[0], (Item{"recording", "/a", json{{"id", "p1"}}, true, std::string()}));
    // A text "yes" is not a true flag, a project that is not an object is dropped, and a missing
    // ack key stays nullopt.
    EXPECT_EQ(items[1], (Item{"edit", "/b", std::nullopt, false, std::nullopt}));
}

TEST(CrashRecovery, WritesTheAckRulesAndDeletesTheFileForNoItems)
{
    // None of the three items carries an ack, so the values in the file are filled in by write
    // itself: the project's token where there is a project, otherwise an empty string.
    CrashRecovery::write(folder(),
        {{"recording", "/a", std::nullopt, false, std::nullopt}, {"edit", "/b", projectRow, true, std::nullopt},
            {"edit", "/c", std::nullopt, true, std::nullopt}},
        FileManager::standard());
    const auto written = json::parse(testing::readText(journal()));
    // Comparing the whole object also proves that an item without a project gets no "project" key,
    // not even a null one.
    EXPECT_EQ(written["open"][0], (json{{"ack", ""}, {"kind", "recording"}, {"offered", false}, {"path", "/a"}}));
    EXPECT_EQ(written["open"][1]["ack"], CrashRecovery::token(projectRow));
    EXPECT_EQ(written["open"][1]["project"], projectRow);
    EXPECT_EQ(written["open"][2]["ack"], "");

    // The journal must exist at this point, as the step above left it, or the check for its
    // removal would prove nothing.
    CrashRecovery::write(folder(), {}, FileManager::standard());
    EXPECT_FALSE(std::filesystem::exists(journal()));
}

TEST(CrashRecovery, FailedWriteLeavesThePreviousJournalWhole)
{
    CrashRecovery::write(folder(), {{"recording", "/a", std::nullopt, false, std::nullopt}}, FileManager::standard());
    const auto before = testing::readText(journal());
    FakeFileManager files;
    // Two failures use up the first attempt and its single retry, so the error reaches the caller.
    files.fail(FileOperation::write, "recovery-open", 2);
    EXPECT_THROW(CrashRecovery::write(folder(), {{"edit", "/b", std::nullopt, false, std::nullopt}}, files),
        std::filesystem::filesystem_error);
    EXPECT_EQ(testing::readText(journal()), before);

    files.fail(FileOperation::write, "recovery-open", 1); // one failure is retried at once
    CrashRecovery::write(folder(), {{"edit", "/b", std::nullopt, false, std::nullopt}}, files);
    EXPECT_EQ(CrashRecovery::read(folder(), files)[0].path, "/b");
}

// A damaged journal's bytes stay beside it whatever replaces it, a fresh list or none; when they
// cannot be kept, nothing replaces the journal.
TEST(CrashRecovery, ADamagedJournalIsKeptBesideItBeforeItIsReplaced)
{
    // This is valid JSON, but "open" is text instead of a list, which is enough to count as
    // damaged.
    const std::string damaged = R"({"open": "x"})";
    const auto copy = folder() / "recovery-open.json.damaged";
    testing::writeText(journal(), damaged);
    FakeFileManager files;
    files.fail(FileOperation::copy, "recovery-open");
    EXPECT_THROW(CrashRecovery::write(folder(), {{"edit", "/b", std::nullopt, false, std::nullopt}}, files),
        std::filesystem::filesystem_error);
    EXPECT_EQ(testing::readText(journal()), damaged);

    CrashRecovery::write(folder(), {{"edit", "/b", std::nullopt, false, std::nullopt}}, FileManager::standard());
    EXPECT_EQ(CrashRecovery::read(folder(), FileManager::standard()).size(), 1U);
    EXPECT_EQ(testing::readText(copy), damaged);

    // Clearing the journal has to keep the damaged bytes as well, although no new file takes their
    // place. The copy from the step above is overwritten, so one damaged journal is kept at a
    // time.
    testing::writeText(journal(), "[]");
    CrashRecovery::write(folder(), {}, FileManager::standard());
    EXPECT_FALSE(std::filesystem::exists(journal()));
    EXPECT_EQ(testing::readText(copy), "[]") << "the last damaged journal replaced";
    // The journal was just deleted, so this first write only creates a sound one; the second write
    // is the one that replaces it.
    CrashRecovery::write(folder(), {{"edit", "/c", std::nullopt, false, std::nullopt}}, FileManager::standard());
    CrashRecovery::write(folder(), {{"edit", "/d", std::nullopt, false, std::nullopt}}, FileManager::standard());
    EXPECT_EQ(testing::readText(copy), "[]") << "a sound journal is replaced without a copy";
}

TEST(CrashRecovery, TokenIgnoresKeyOrderAndIsEmptyWithoutASnapshot)
{
    // Keys are reordered at the top level and inside the nested object, while the list keeps its
    // order in both texts.
    const auto token = CrashRecovery::token(json::parse(R"({"b": [1, {"y": 2, "x": 1}], "a": "z"})"));
    EXPECT_EQ(token, CrashRecovery::token(json::parse(R"({"a": "z", "b": [1, {"x": 1, "y": 2}]})")));
    EXPECT_EQ(token.size(), 64U);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    // A value that is not an object, such as a list, counts as no snapshot, just like nullopt.
    EXPECT_EQ(CrashRecovery::token(std::nullopt), "");
    EXPECT_EQ(CrashRecovery::token(json::array()), "");
}

TEST(CrashRecovery, JournalIsNewerOnlyWhenStrictlyLater)
{
    const auto catalog = folder() / "studio-catalog.json";
    auto& files = FileManager::standard();
    // Neither file exists yet, and a missing journal is never newer. Once the journal alone exists
    // it counts as newer than the missing catalog.
    EXPECT_FALSE(CrashRecovery::journalIsNewer(folder(), catalog, files));
    testing::writeText(journal(), "{}");
    EXPECT_TRUE(CrashRecovery::journalIsNewer(folder(), catalog, files));
    testing::writeText(catalog, "{}");
    // The journal's own stored time is given to the catalog, because two writes in a row could not
    // be relied on to produce equal times.
    const auto when = *files.modificationTime(journal());
    files.setModificationTime(catalog, when);
    EXPECT_FALSE(CrashRecovery::journalIsNewer(folder(), catalog, files));
    files.setModificationTime(catalog, when - std::chrono::seconds(1));
    EXPECT_TRUE(CrashRecovery::journalIsNewer(folder(), catalog, files));
}

TEST(RecoveryJournal, RefreshFollowsProjectsByIdAndAdoptsTheCurrentOne)
{
    const LegacyPaths paths{testing::TestHome::path()};
    auto& files = FileManager::standard();
    // One item per outcome: no project yet, a project id the catalog does not know, and an item
    // already offered. The first two are not offered, so they must survive a catalog without
    // recovery rows.
    CrashRecovery::write(folder(),
        {{"recording", "/new", std::nullopt, false, std::nullopt}, {"edit", "/gone", json{{"id", "old"}}, false, std::nullopt},
            {"edit", "/settled", projectRow, true, std::nullopt}},
        files);
    const json catalog = {{"current_project", "p1"}, {"projects", {projectRow}}, {"recovery", json::array()}};
    LibraryDesk::refreshOpen(paths, catalog, files);
    const auto items = CrashRecovery::read(folder(), files);
    ASSERT_EQ(items.size(), 2U); // the offered item without a row was settled
    // Having no project, the item took a snapshot of the one named by current_project, p1.
    EXPECT_EQ(items[0].project, projectRow);
    EXPECT_EQ(items[1].path, "/gone");
    // The id "old" matches no project in the catalog, so the stale snapshot is dropped while the
    // item itself stays.
    EXPECT_EQ(items[1].project, std::nullopt);

    LibraryDesk::refreshOpen(paths, json{{"recovery", json::array()}}, files);
    EXPECT_EQ(CrashRecovery::read(folder(), files).size(), 2U); // unoffered items stay until offered
}

TEST(RecoveryJournal, AcknowledgeStampsOnceAndThenLeavesTheFileAlone)
{
    const LegacyPaths paths{testing::TestHome::path()};
    auto& files = FileManager::standard();
    CrashRecovery::write(folder(), {{"recording", "/a", projectRow, false, std::nullopt}}, files);
    // The recovery row matches the journal item by kind and path; finding it there is what marks
    // the item as offered.
    const json catalog = {{"recovery", {{{"id", "recover-1"}, {"kind", "recording"}, {"path", "/a"}}}}};
    LibraryDesk::acknowledgeOpen(paths, catalog, files);
    auto items = CrashRecovery::read(folder(), files);
    EXPECT_TRUE(items[0].offered);
    EXPECT_EQ(items[0].ack, CrashRecovery::token(projectRow));

    // An hour-old time makes any rewrite visible. The second call finds nothing to change and must
    // not write, since a fresh time could make the journal look newer than the catalog.
    const auto earlier = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    files.setModificationTime(journal(), earlier);
    LibraryDesk::acknowledgeOpen(paths, catalog, files);
    EXPECT_EQ(files.modificationTime(journal()), earlier);
}

TEST(RecoveryJournal, FollowRecoveryCarriesPathsAlongAndKeepsTheDate)
{
    const LegacyPaths paths{testing::TestHome::path()};
    auto& files = FileManager::standard();
    CrashRecovery::write(folder(), {{"edit", "/lib/a/take.mp4", std::nullopt, false, std::nullopt}}, files);
    const auto earlier = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    files.setModificationTime(journal(), earlier);

    // Of the three states used here, "missing" and "open" leave the paths alone; only "moved"
    // carries them along.
    LibraryDesk::followRecovery(paths, {{"/lib/a", "/lib/b", "missing"}, {"/lib/a", "/lib/b", "open"}}, files);
    EXPECT_EQ(CrashRecovery::read(folder(), files)[0].path, "/lib/a/take.mp4");
    EXPECT_FALSE(std::filesystem::exists(folder() / "catalog.lock")); // no real move: no lock taken

    // The folder prefix is replaced and the rest kept, so /lib/a/take.mp4 becomes /lib/b/take.mp4.
    // The journal is rewritten for this, and its earlier time has to be put back afterwards.
    LibraryDesk::followRecovery(paths, {{"/lib/a", "/lib/b", "moved"}}, files);
    EXPECT_EQ(CrashRecovery::read(folder(), files)[0].path, "/lib/b/take.mp4");
    EXPECT_EQ(files.modificationTime(journal()), earlier);
}

TEST(RecoveryJournal, ClearOpenRemovesOnlyTheExactPath)
{
    const LegacyPaths paths{testing::TestHome::path()};
    auto& files = FileManager::standard();
    // The second path differs by one trailing space, so a comparison that trims would remove both
    // items.
    CrashRecovery::write(folder(),
        {{"edit", "/a", std::nullopt, false, std::nullopt}, {"edit", "/a ", std::nullopt, false, std::nullopt}}, files);
    LibraryDesk::clearOpen(paths, "/a", files);
    const auto items = CrashRecovery::read(folder(), files);
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].path, "/a ");
}

} // namespace
} // namespace ostrel
