/*
 * Exercises reading, editing and moving the library settings with real files under TestHome and a
 * FakeKeychain in memory. An edit reads settings.json, changes the parsed object and writes it
 * back under a lock file, while the cloud secret goes to the keychain and out of the file. The
 * failure tests then look at both stores and at the folders to see that nothing was half done.
 * Several of them need a home that starts without settings.json.
 */
#include "Library/LibrarySettings.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryView.hpp"

#include "Platform/Keychain/FakeKeychain.hpp"
#include "Platform/Keychain/KeychainError.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::TestHome;
using testing::ThrowsError;

LegacyPaths home() { return LegacyPaths{TestHome::path()}; }

// json::parse throws on broken text, so each use also shows that the file was written whole.
json settingsOnDisk() { return json::parse(testing::readText(home().settingsFile())); }

TEST(LibrarySettings, RecordingFolderComesFromAStringFolderOnly)
{
    const auto paths = home();
    struct Case {
        const char* label;
        std::optional<std::string> text;
        std::filesystem::path expected;
    };
    // Whatever is not a non-blank string falls back to the default folder without an error, even
    // text that is not JSON. The LibraryDesk operations in the next test are stricter and refuse
    // such a file.
    const Case cases[] = {
        {"no file", std::nullopt, paths.dotOstrel()},
        {"trimmed path", "{\"folder\": \"  /Volumes/Media/Library\\n\"}", "/Volumes/Media/Library"},
        {"empty folder", R"({"folder": ""})", paths.dotOstrel()},
        {"number folder", R"({"folder": 5})", paths.dotOstrel()},
        {"not JSON", "folder", paths.dotOstrel()},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(paths.recordingFolder(item.text), item.expected);
    }
}

// Each damaged file is named in the log once, at its first read, however often it is read again.
TEST(LibrarySettings, DamagedSettingsFailEveryOperationAndStayUntouched)
{
    const auto paths = home();
    FakeKeychain keychain;
    const std::filesystem::path log = TestHome::path() / "logs" / "studio.log";
    ASSERT_TRUE(Log::openFile(log));
    const std::string named = "settings.json in " + paths.dotOstrel().string() + " is damaged and was not replaced.";
    // The log keeps its lines from round to round, so the expected count grows to 1, 2 and 3.
    // Three operations run in each round, yet they may add one line between them, not three.
    std::size_t told = 0;
    // An empty file, a list and a cut-off object. The list is valid JSON, but settings have to be
    // an object, so it counts as damage too.
    for (const std::string bytes : {"", "[1]", "{"}) {
        SCOPED_TRACE(bytes);
        testing::writeText(paths.settingsFile(), bytes);
        auto& files = FileManager::standard();
        EXPECT_THAT([&] { (void)LibraryDesk::cloudStorage(paths, files, keychain); },
            ThrowsError<LibraryError>("settings.json is damaged and was not replaced"));
        EXPECT_THAT([&] { LibraryDesk::setCloudStorage(paths, true, "e", "b", "r", "k", "s", files, keychain); },
            ThrowsError<LibraryError>("settings.json is damaged and was not replaced"));
        EXPECT_THAT([&] { LibraryDesk::setStorageFolder(paths, TestHome::path().string() + "/new", files, keychain); },
            ThrowsError<LibraryError>("settings.json is damaged and was not replaced"));
        EXPECT_EQ(testing::readText(paths.settingsFile()), bytes);
        const std::string logged = testing::readText(log);
        std::size_t lines = 0;
        for (std::size_t at = logged.find(named); at != std::string::npos; at = logged.find(named, at + 1))
            ++lines;
        EXPECT_EQ(lines, ++told) << logged;
    }
    Log::closeFile();
    // Each round passed a secret and a new folder. That neither exists shows that the settings are
    // read before the keychain or the disk is changed.
    EXPECT_TRUE(keychain.items().empty());
    EXPECT_FALSE(std::filesystem::exists(TestHome::path() / "new"));
}

TEST(LibrarySettings, ValuesOfTheWrongTypeAreNamedWithTheFileAndLeftAsTheyAre)
{
    const auto paths = home();
    const std::string file = "settings.json in " + paths.dotOstrel().string() + " is damaged: ";
    struct Case {
        const char* bytes;
        std::optional<std::string> note;
    };
    // One bad key gets the singular wording. Several are listed by name in alphabetical order, not
    // in file order: region, camera_overlay, auto_upload in the file become auto_upload,
    // camera_overlay, region in the note. The number 1 passes for cloud_enabled, but 0 does not
    // pass for camera_overlay. A bad folder adds a sentence because it also decides where
    // recordings go.
    const Case cases[] = {
        // What the lenient readers take is no damage.
        {R"({"folder": "/v", "cloud_enabled": 1, "endpoint": 5, "auto_upload": false, "unknown": [1]})", std::nullopt},
        {R"({"cloud_enabled": "yes"})",
            file + "\"cloud_enabled\" holds a value of the wrong type, which counts as not set until it is mended."},
        {R"({"region": [], "camera_overlay": 0, "auto_upload": "on"})",
            file + "\"auto_upload\", \"camera_overlay\" and \"region\" hold values of the wrong type, which count as "
                   "not set until they are mended."},
        {R"({"folder": 5})",
            file + "\"folder\" holds a value of the wrong type, which counts as not set until it is mended. Until then "
                   "the studio records into " + paths.dotOstrel().string() + "."},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.bytes);
        testing::writeText(paths.settingsFile(), item.bytes);
        EXPECT_EQ(LibraryDesk::damagedSettingsNote(paths, FileManager::standard()), item.note);
        // Asking for the note must not mend or reformat the file.
        EXPECT_EQ(testing::readText(paths.settingsFile()), item.bytes);
    }
}

TEST(LibrarySettings, StorageFolderKeepsOtherKeysAndNotesTheMoveInTheOldCatalog)
{
    const auto paths = home();
    FakeKeychain keychain;
    testing::writeText(paths.settingsFile(), R"({"camera_overlay": false, "unknown": {"x": 1}})");
    const auto folder = TestHome::path() / "Library";

    // The path arrives with blanks and a newline around it, and the trimmed form is what the view,
    // the settings and the old catalog have to hold.
    const auto view = LibraryDesk::setStorageFolder(paths, "  " + folder.string() + "\n", FileManager::standard(), keychain);

    EXPECT_EQ(view.storageFolder, folder.string());
    // Comparing the whole object proves that the unknown key came through the rewrite, nested
    // value included, and that no other key was added.
    EXPECT_EQ(settingsOnDisk(), (json{{"camera_overlay", false}, {"folder", folder.string()}, {"unknown", {{"x", 1}}}}));
    // Mode 0600. The file can still hold a clear-text secret, as the test of an older file below
    // shows, so other users must not be able to read it.
    EXPECT_EQ(std::filesystem::status(paths.settingsFile()).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The note goes into the catalog of the folder being left, which is created for it here
    // because none existed. The new folder is made, but gets no catalog from the move.
    const auto old = LibraryDesk::readCatalog(paths.dotOstrel() / "studio-catalog.json", FileManager::standard());
    ASSERT_EQ(old.kind, CatalogRead::Kind::document);
    EXPECT_EQ(old.document["settings"]["recording_folder"], folder.string());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(folder / "studio-catalog.json"));
}

TEST(LibrarySettings, StorageFolderRefusesBlankAndFilePaths)
{
    const auto paths = home();
    FakeKeychain keychain;
    // A blank path is no error: the call returns a view of the folder already in use and writes no
    // settings.
    const auto view = LibraryDesk::setStorageFolder(paths, " \n", FileManager::standard(), keychain);
    EXPECT_EQ(view.storageFolder, paths.dotOstrel().string());
    EXPECT_FALSE(std::filesystem::exists(paths.settingsFile()));

    const auto file = TestHome::path() / "plain-file";
    testing::writeText(file, "x");
    // A path that exists but is no folder is an error. Neither the settings nor the note in the
    // old catalog may be written first, or a refused move would leave a trace.
    EXPECT_THAT([&] { LibraryDesk::setStorageFolder(paths, file.string(), FileManager::standard(), keychain); },
        ThrowsError<LibraryError>("The recording folder is missing. Choose a folder that is still connected."));
    EXPECT_FALSE(std::filesystem::exists(paths.settingsFile()));
    EXPECT_FALSE(std::filesystem::exists(paths.dotOstrel() / "studio-catalog.json"));
}

TEST(LibrarySettings, FailedSettingsWriteLeavesThePreviousFileWhole)
{
    const auto paths = home();
    FakeKeychain keychain;
    const std::string before = R"({"bucket": "old"})";
    testing::writeText(paths.settingsFile(), before);
    FakeFileManager files;
    // The failure is injected for the settings file by name. It reaches the caller as a
    // filesystem_error, not as a LibraryError, and the old text must survive byte for byte.
    files.fail(FileOperation::write, "settings.json");
    EXPECT_THROW(LibraryDesk::setCloudStorage(paths, true, "", "new", "", "", "", files, keychain),
        std::filesystem::filesystem_error);
    EXPECT_EQ(testing::readText(paths.settingsFile()), before);
}

TEST(LibrarySettings, CloudStorageKeepsSavedKeysAndSecretWhenLeftBlank)
{
    const auto paths = home();
    FakeKeychain keychain;
    auto& files = FileManager::standard();
    // The texts are endpoint, bucket, region, key and secret, in that order. Each is trimmed
    // before it is stored, and a region that is blank after trimming becomes "auto".
    auto stored = LibraryDesk::setCloudStorage(paths, true, " https://s3.example ", " clips ", " ", " AKID ", " s3cret ", files, keychain);
    EXPECT_EQ(stored, (CloudStorage{true, "https://s3.example", "clips", "auto", "AKID", true}));
    EXPECT_EQ(keychain.items().at(std::string(LibraryDesk::cloudSecretAccount)), "s3cret");

    // Blank means two different things here. Endpoint and bucket are cleared by it, while key and
    // secret keep their saved values. CloudStorage tells a caller just that a secret is saved, not
    // what it is, so a caller that changes the region has no secret to hand back.
    stored = LibraryDesk::setCloudStorage(paths, false, "", "", "eu-west-1", "", "", files, keychain);
    EXPECT_EQ(stored, (CloudStorage{false, "", "", "eu-west-1", "AKID", true}));
    // A fresh read has to agree with what the write returned, so the returned value is no mere
    // echo of the arguments.
    EXPECT_EQ(LibraryDesk::cloudStorage(paths, files, keychain), stored);
    EXPECT_FALSE(settingsOnDisk().contains("secret_access_key"));
    // Searching the raw text also catches a secret that was stored under some other key.
    EXPECT_EQ(testing::readText(paths.settingsFile()).find("s3cret"), std::string::npos);
}

TEST(LibrarySettings, CloudEnabledReadsNumbersButNotTexts)
{
    FakeKeychain keychain;
    // cloud works on settings that are already parsed, so no file is needed. The number 1 turns
    // the cloud on, the text "yes" leaves it off, and a region made of blanks reads as "auto".
    EXPECT_TRUE(LibraryDesk::cloud(json{{"cloud_enabled", 1}}, keychain).enabled);
    EXPECT_FALSE(LibraryDesk::cloud(json{{"cloud_enabled", "yes"}}, keychain).enabled);
    EXPECT_EQ(LibraryDesk::cloud(json{{"region", "  "}}, keychain).region, "auto");
}

TEST(LibrarySettings, ClearTextSecretOfAnOlderFileMovesIntoTheKeychainOnTheNextWrite)
{
    const auto paths = home();
    FakeKeychain keychain;
    auto& files = FileManager::standard();
    testing::writeText(paths.settingsFile(), R"({"secret_access_key": "old-secret", "bucket": "b"})");
    // A secret still in the file counts as saved. Reading does not move it, as the next edit finds
    // it in place.
    EXPECT_TRUE(LibraryDesk::cloudStorage(paths, files, keychain).secretSaved);

    // While the keychain cannot be reached the secret stays where it is, so it is never lost.
    keychain.setFailing(true);
    // The edit itself goes through although the keychain fails; just the move of the secret is put
    // off. Storing a new secret is different and throws, as a later test shows.
    LibraryDesk::editSettings(paths, files, keychain, [](json& settings) { settings["auto_upload"] = true; });
    EXPECT_EQ(settingsOnDisk()["secret_access_key"], "old-secret");

    keychain.setFailing(false);
    LibraryDesk::editSettings(paths, files, keychain, [](json& settings) { settings["auto_upload"] = false; });
    // An edit of an unrelated key is enough to move the secret. The clear-text key is removed
    // altogether, not left behind with an empty value.
    EXPECT_EQ(settingsOnDisk(), (json{{"auto_upload", false}, {"bucket", "b"}}));
    EXPECT_EQ(keychain.items().at(std::string(LibraryDesk::cloudSecretAccount)), "old-secret");
    EXPECT_TRUE(LibraryDesk::cloudStorage(paths, files, keychain).secretSaved);
}

TEST(LibrarySettings, ANewerKeychainSecretIsNotReplacedByTheOldClearTextOne)
{
    const auto paths = home();
    FakeKeychain keychain;
    keychain.write(LibraryDesk::cloudSecretAccount, "newer");
    testing::writeText(paths.settingsFile(), R"({"secret_access_key": "older"})");
    // The edit does nothing, yet the file is rewritten without its clear-text secret. The value in
    // the keychain wins, because the one in the file may date from before it.
    LibraryDesk::editSettings(paths, FileManager::standard(), keychain, [](json&) {});
    EXPECT_EQ(keychain.items().at(std::string(LibraryDesk::cloudSecretAccount)), "newer");
    EXPECT_EQ(settingsOnDisk(), json::object());
}

TEST(LibrarySettings, KeychainRefusingTheSecretWritesNothing)
{
    const auto paths = home();
    FakeKeychain keychain;
    keychain.setFailing(true);
    // The secret has to reach the keychain before the settings are written. In the other order a
    // refusal would leave cloud storage switched on in the file with no secret to go with it.
    EXPECT_THAT([&] { LibraryDesk::setCloudStorage(paths, true, "e", "b", "", "", "secret", FileManager::standard(), keychain); },
        ThrowsError<KeychainError>("The keychain is not available."));
    EXPECT_FALSE(std::filesystem::exists(paths.settingsFile()));
}


// Writers of different subsystems share settings.json; under its lock file none drops the
// other's keys.
TEST(LibrarySettings, TwoProcessesWritingSettingsAtOnceKeepEachOthersKeys)
{
    const auto paths = home();
    constexpr int writesPerWriter = 30;
    std::vector<pid_t> writers;
    for (const std::string name : {"a", "b"}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child reports through its exit status, since a failed expectation in its copy of the
        // test state would not reach the parent. It leaves with _exit so that it does not run the
        // remaining tests or the exit handlers a second time.
        if (pid == 0) {
            // Each child has its own keychain in memory, so settings.json and its lock file are
            // what the writers share.
            FakeKeychain keychain;
            int status = 0;
            try {
                for (int index = 0; index < writesPerWriter; ++index) {
                    LibraryDesk::editSettings(paths, FileManager::standard(), keychain,
                        [&](json& settings) { settings[name + std::to_string(index)] = index; });
                }
            } catch (const std::exception&) {
                status = 1;
            }
            ::_exit(status);
        }
        writers.push_back(pid);
    }
    // Both writers must have ended before the file is counted; a child that threw shows up here as
    // status 1.
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The names a0 to a29 and b0 to b29 make 60 keys. If one writer had saved over a stale read,
    // keys of the other would be missing.
    EXPECT_EQ(settingsOnDisk().size(), 2U * writesPerWriter);
    EXPECT_TRUE(std::filesystem::exists(paths.dotOstrel() / "settings.lock"));
}

} // namespace
} // namespace ostrel
