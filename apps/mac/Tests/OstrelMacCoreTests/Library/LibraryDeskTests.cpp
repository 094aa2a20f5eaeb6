/*
 * Checks how the studio catalog is located, read, written and kept consistent. Reading sorts a
 * file into missing, damaged or usable, while writing is tried with injected failures and with a
 * name that cannot be stored, each time confirming that the previous catalog survives. The
 * remaining tests cover helpers that work on JSON values in memory: raising the sequence number,
 * comparing documents and reading flags.
 */
#include "Library/LibraryDesk.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/CrashRecovery.hpp"
#include "Library/LibraryShortcut.hpp"

#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"
#include "Support/UserError.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::TestHome;

TEST(LibraryCatalog, TellsMissingDamagedAndFineDocuments)
{
    struct Case {
        const char* label;
        std::optional<std::string> bytes;
        CatalogRead::Kind kind;
    };
    using Kind = CatalogRead::Kind;
    // A null seq is accepted but null rows are not, and a negative, fractional, boolean or text
    // seq makes the whole document damaged. A wrong recovery value or a stray number among the
    // rows does not, so the rest of the library stays usable.
    const Case cases[] = {
        {"missing", std::nullopt, Kind::missing},
        {"zero bytes", "", Kind::damaged},
        {"top-level list", "[]", Kind::damaged},
        {"seq -1", R"({"seq": -1})", Kind::damaged},
        {"seq 2.5", R"({"seq": 2.5})", Kind::damaged},
        {"seq true", R"({"seq": true})", Kind::damaged},
        {"seq text", R"({"seq": "3"})", Kind::damaged},
        {"rows object", R"({"rows": {}})", Kind::damaged},
        {"rows null", R"({"rows": null})", Kind::damaged},
        {"presets text", R"({"presets": "x"})", Kind::damaged},
        {"seq null", R"({"seq": null})", Kind::document},
        {"recovery text", R"({"recovery": "x", "seq": 4})", Kind::document},
        {"number among rows", R"({"rows": [{"path": "/a.mp4"}, 3]})", Kind::document},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        // The label doubles as a folder name, so the cases share no file and "missing" really
        // finds none; labels must therefore be unique and free of slashes.
        const auto path = TestHome::path() / item.label / "studio-catalog.json";
        if (item.bytes)
            testing::writeText(path, *item.bytes);
        EXPECT_EQ(LibraryDesk::readCatalog(path, FileManager::standard()).kind, item.kind);
    }
}

TEST(LibraryCatalog, DefaultCatalogHoldsTheFifteenKeys)
{
    const auto catalog = LibraryDesk::defaultCatalog();
    // The JSON library keeps object keys sorted, so the expected list is alphabetical and does not
    // depend on the order in which the defaults are set.
    std::vector<std::string> keys;
    for (const auto& [key, value] : catalog.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"active_preset", "captions", "categories", "current_project",
                        "discarded", "folders", "kits", "presets", "projects", "recovery", "rows", "seq",
                        "settings", "shortcuts", "trash"}));
    EXPECT_EQ(catalog["kits"].size(), 1U);
    EXPECT_EQ(catalog["kits"][0]["id"], "ostrel");
    EXPECT_EQ(catalog["shortcuts"]["bindings"].size(), 13U);
    EXPECT_EQ(catalog["shortcuts"]["bindings"]["stop"], "CommandOrControl+Shift+R");
    EXPECT_EQ(catalog["settings"], json::parse(R"({"camera_default": "", "displays": [], "recording_folder": ""})"));
}

TEST(LibraryCatalog, LocationFollowsTheSettingsFolder)
{
    const LegacyPaths paths{TestHome::path()};
    EXPECT_EQ(LibraryDesk::catalogURL(paths, FileManager::standard()), paths.dotOstrel() / "studio-catalog.json");
    // The \n reaches the parser as a JSON escape and becomes a real line break, which is trimmed
    // together with the leading spaces.
    testing::writeText(paths.settingsFile(), R"({"folder": "  /media/library\n"})");
    EXPECT_EQ(LibraryDesk::catalogURL(paths, FileManager::standard()), std::filesystem::path("/media/library/studio-catalog.json"));
}

TEST(LibraryCatalog, WriteRetriesOnceAndKeepsTheOldFileOnSecondFailure)
{
    const auto path = TestHome::path() / "lib" / "studio-catalog.json";
    FakeFileManager files;
    // One failure is absorbed by the retry. The two set further down exhaust it, so the error is
    // thrown and seq 1 is still on disk.
    files.fail(FileOperation::write, "studio-catalog", 1);
    LibraryDesk::writeCatalog({{"seq", 1}}, path, files);
    EXPECT_EQ(LibraryDesk::readCatalog(path, files).document["seq"], 1);

    files.fail(FileOperation::write, "studio-catalog", 2);
    EXPECT_THROW(LibraryDesk::writeCatalog({{"seq", 2}}, path, files), std::filesystem::filesystem_error);
    EXPECT_EQ(LibraryDesk::readCatalog(path, files).document["seq"], 1);
}

TEST(LibraryCatalog, TheCatalogAndTheRecoveryJournalAreOwnerOnly)
{
    const auto folder = TestHome::path() / "lib";
    LibraryDesk::writeCatalog({{"seq", 1}}, folder / "studio-catalog.json", FileManager::standard());
    CrashRecovery::write(folder, {CrashRecovery::Item {"recording", (folder / "take.mp4").string()}}, FileManager::standard());
    for (const char* name : {"studio-catalog.json", "recovery-open.json"}) {
        SCOPED_TRACE(name);
        // The mask leaves just the read, write and execute bits of owner, group and others, which
        // must equal 0600.
        EXPECT_EQ(std::filesystem::status(folder / name).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

TEST(LibraryCatalog, ATakeNameThatIsNotUTF8IsRefusedWithASentenceAndTheCatalogKept)
{
    const auto path = TestHome::path() / "lib" / "studio-catalog.json";
    LibraryDesk::writeCatalog({{"seq", 1}}, path, FileManager::standard());
    const std::string before = testing::readText(path);
    // The JSON value accepts the bytes FF FE unchecked; invalid UTF-8 comes to light when the
    // document is turned into text, so the refusal has to happen before the old catalog is
    // replaced.
    const nlohmann::json row {{"path", (TestHome::path() / "take-\xff\xfe.mp4").string()}};
    try {
        LibraryDesk::writeCatalog({{"seq", 2}, {"rows", nlohmann::json::array({row})}}, path, FileManager::standard());
        // Without this line the test would pass even if the write went through.
        ADD_FAILURE() << "stored";
    } catch (const UserError& error) {
        EXPECT_STREQ(error.what(), "A file name here is not valid UTF-8, so it cannot be stored. Rename the file and try again.");
    }
    EXPECT_EQ(testing::readText(path), before);
}

TEST(LibraryCatalog, CoverSequenceRaisesSeqToTheIdsOfARestoredProject)
{
    // Only folder-12 supplies a number. x9 and 12a are not purely digits, the Arabic-Indic digits
    // are not accepted, and the twenty nines exceed 64 bits, so seq rises from 3 to 12.
    const auto project = json::parse(R"({"id": "p", "folders": [{"id": "folder-12"}, {"id": "trash-x9"},
        {"nested": [{"id": "cat-12a"}, {"id": "recover-١٢٣"}, {"id": "folder-99999999999999999999"}]}]})");
    json catalog = {{"seq", 3}};
    LibraryDesk::coverSequence(catalog, project);
    EXPECT_EQ(catalog["seq"], 12);

    // The highest id here is 3, equal to seq, so nothing changes: the number is raised when needed
    // and never lowered.
    json ahead = {{"seq", 3}};
    LibraryDesk::coverSequence(ahead, json::parse(R"({"id": "folder-2", "x": {"id": "cat-3"}})"));
    EXPECT_EQ(ahead, (json{{"seq", 3}}));
}

TEST(LibraryCatalog, SameJSONIgnoresMemberOrder)
{
    EXPECT_TRUE(LibraryDesk::sameJSON(json::parse(R"({"a": 1, "b": [1, 2]})"), json::parse(R"({"b": [1, 2], "a": 1})")));
    // The JSON library's own == treats 1 and 1.0 as equal, so sameJSON has to be stricter than
    // that operator.
    EXPECT_FALSE(LibraryDesk::sameJSON(json::parse(R"({"a": 1})"), json::parse(R"({"a": 1.0})")));
}

TEST(LibraryCatalog, FlagReadsBooleansAndNumbersOnly)
{
    struct Case {
        const char* label;
        json value;
        bool expected;
    };
    // Any number other than zero is true, negative and fractional ones included. Text and lists
    // are false whatever they contain.
    const Case cases[] = {
        {"true", true, true}, {"one", 1, true}, {"minus one", -1, true}, {"half", 0.5, true},
        {"zero", 0, false}, {"text yes", "yes", false}, {"null", nullptr, false}, {"list", json::array({1}), false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(LibraryDesk::flag(&item.value), item.expected);
    }
    // A null pointer, as opposed to a JSON null, is accepted too and reads as false.
    EXPECT_FALSE(LibraryDesk::flag(nullptr));
}

} // namespace
} // namespace ostrel
