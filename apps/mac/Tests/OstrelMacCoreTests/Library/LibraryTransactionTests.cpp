/*
 * Runs LibraryDesk::edit and load on catalogs on disk. An edit takes catalog.lock, reads and
 * repairs the catalog, lets the caller's rule change the JSON, writes it, calls the after-write
 * function and returns a view; load reads without creating anything. The folder comes from
 * settings.json, so useLibrary has to run first in a test. Some tests fork, because the lock has
 * to hold between processes.
 */
#include "Library/LibraryTransaction.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Home/LibraryError.hpp"
#include "Home/LibraryLock.hpp"
#include "Library/LibraryView.hpp"

#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"
#include "Support/FileStamp.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::TestHome;
using testing::ThrowsError;

LegacyPaths home() { return LegacyPaths{TestHome::path()}; }

// Names the folder in settings.json but does not create it, so that tests can see whether an edit
// or a load does. The settings file is replaced as a whole.
std::filesystem::path useLibrary(const std::string& name)
{
    const auto folder = TestHome::path() / name;
    testing::writeText(home().settingsFile(), json{{"folder", folder.string()}}.dump());
    return folder;
}

void addFolderRow(json& catalog, const std::string& id)
{
    // If the catalog has no folders yet, indexing adds a null and push_back turns that into a
    // list.
    catalog["folders"].push_back({{"id", id}, {"name", id}, {"project_id", ""}});
}

TEST(LibraryTransaction, FirstEditCreatesFolderLockAndDefaultCatalogWithTheChange)
{
    const auto folder = useLibrary("New Library");
    const auto view = LibraryDesk::edit(home(), FileManager::standard(), {}, [](json& catalog) {
        addFolderRow(catalog, "folder-1");
    });

    EXPECT_EQ(view.folders, (std::vector<LibraryFolder>{{"folder-1", "folder-1", ""}}));
    EXPECT_EQ(view.storageFolder, folder.string());
    // umask cannot be read without setting it, so it is set to 0 and put back at once. The lock
    // file should have 0644 less the mask: 022 leaves 0644, and 077 leaves 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status(folder / "catalog.lock").permissions() & std::filesystem::perms::all,
        std::filesystem::perms(0644 & ~mask));
    auto written = LibraryDesk::readCatalog(folder / "studio-catalog.json", FileManager::standard()).document;
    // The same change applied to the default catalog gives the expected document, so a stray or
    // missing key anywhere in the file fails the comparison.
    auto expected = LibraryDesk::defaultCatalog();
    addFolderRow(expected, "folder-1");
    EXPECT_EQ(written, expected);
}

TEST(LibraryTransaction, DamagedCatalogIsRefusedAndLeftByteForByteWhileItsTakesShowReadOnly)
{
    const auto folder = useLibrary("lib");
    // This is valid JSON, but rows is an object where a list belongs. Damage therefore covers the
    // shape of the catalog as well as its syntax.
    const std::string damaged = R"({"rows": {"not": "a list"}, "keep": true})";
    testing::writeText(folder / "studio-catalog.json", damaged);
    const auto movie = folder / "takes" / "on-disk.mp4";
    testing::writeText(movie, "movie");
    bool ran = false;
    EXPECT_THAT([&] { LibraryDesk::edit(home(), FileManager::standard(), {}, [&](json&) { ran = true; }); },
        ThrowsError<LibraryError>("could not read the studio catalog"));
    // The rule must not even start: it would be working on a catalog that could not be understood.
    EXPECT_FALSE(ran);
    EXPECT_EQ(testing::readText(folder / "studio-catalog.json"), damaged);

    // load does not throw on the same file. It explains the damage in a note and lists what a
    // search of the folder finds.
    const auto view = LibraryDesk::load(home(), FileManager::standard());
    EXPECT_EQ(view.note, "could not read the studio catalog: studio-catalog.json in " + folder.string()
            + " is damaged and was not replaced. The takes found on disk are shown, read-only, until it is mended"
              " or moved aside.");
    EXPECT_TRUE(view.readOnly);
    ASSERT_EQ(view.takes.size(), 1u) << "the takes on disk are not lost from sight";
    EXPECT_EQ(view.takes[0].path, movie.string());
    // Kits and shortcuts stay empty here, whereas a missing catalog shows the defaults. Defaults
    // would look like the user's own saved choices.
    EXPECT_TRUE(view.kits.empty());
    EXPECT_TRUE(view.shortcuts.empty());
    EXPECT_EQ(view.prompter, PrompterScript::standard);
}

TEST(LibraryTransaction, ThrowingRuleWritesNothingEvenWhenTheCatalogNeededRepair)
{
    const auto folder = useLibrary("lib");
    // The editor sits on the Go live chord, so this catalog is due for repair. The repair shares
    // the fate of the edit: when the rule throws, neither is written.
    const std::string before = R"({"rows": [], "shortcuts": {"bindings": {"editor": "CommandOrControl+Shift+L"}}})";
    testing::writeText(folder / "studio-catalog.json", before);
    EXPECT_THAT([&] {
        LibraryDesk::edit(home(), FileManager::standard(), {}, [](json& catalog) {
            // The catalog is changed before the throw, so the test fails if a half-done edit is
            // saved.
            addFolderRow(catalog, "folder-9");
            throw LibraryError("a folder needs a name");
        });
    }, ThrowsError<LibraryError>("a folder needs a name"));
    EXPECT_EQ(testing::readText(folder / "studio-catalog.json"), before);
}

TEST(LibraryTransaction, AfterWriteRunsOnceTheFileHoldsTheEdit)
{
    const auto folder = useLibrary("lib");
    std::string seen;
    // The function looks at the file, not at the view, so seen stays empty or the test throws if
    // it is called before the write.
    const auto view = LibraryDesk::edit(home(), FileManager::standard(),
        [&] { seen = LibraryDesk::readCatalog(folder / "studio-catalog.json", FileManager::standard()).document["current_project"]; },
        [](json& catalog) { catalog["current_project"] = "p1"; });
    EXPECT_EQ(seen, "p1");
    EXPECT_EQ(view.currentProjectID, "p1");
}

// Every read answers what the bytes on disk say, whether they were parsed or are the ones the
// last read or edit left: an outside write, an edit whose rule fails and a failed write included.
TEST(LibraryTransaction, ReadsAndEditsFollowTheFileWhateverWroteIt)
{
    const auto folder = useLibrary("lib");
    const auto file = folder / "studio-catalog.json";
    // Reads through readCatalog on purpose: whether it may reuse what an earlier read or edit left
    // is what this test is about.
    const auto current = [&] {
        return LibraryDesk::readCatalog(file, FileManager::standard()).document.value("current_project", "");
    };
    (void)LibraryDesk::edit(home(), FileManager::standard(), {}, [](json& catalog) { catalog["current_project"] = "one"; });
    EXPECT_EQ(current(), "one");
    EXPECT_EQ(LibraryDesk::load(home(), FileManager::standard(), LibraryScope::catalog).currentProjectID, "one");

    // Another writer, with a text of the same length.
    auto outside = LibraryDesk::readCatalog(file, FileManager::standard()).document;
    // "one" and "two" are equally long, so a reader that went by the size of the file could miss
    // the change.
    outside["current_project"] = "two";
    testing::writeText(file, outside.dump(2) + "\n");
    EXPECT_EQ(current(), "two");
    (void)LibraryDesk::edit(home(), FileManager::standard(), {}, [](json& catalog) {
        // Building on the current value shows what the edit started from. Had it used the
        // remembered "one", the result would be "one+" and not "two+".
        catalog["current_project"] = catalog["current_project"].get<std::string>() + "+";
    });
    EXPECT_EQ(current(), "two+");
    // Another writer that renames its own file over the catalog, of the same length again.
    outside["current_project"] = "wto+";
    testing::writeText(file.string() + ".new", outside.dump(2) + "\n");
    // The rename puts a different file under the same name, so the change has to be noticed even
    // though the old file was not written to.
    std::filesystem::rename(file.string() + ".new", file);
    EXPECT_EQ(current(), "wto+");
    // A catalog read once its times had settled, then written in place with the same length.
    ASSERT_TRUE(testing::until([&] { return FileStamp::of(file)->isSettled(); }, std::chrono::seconds(10)));
    // This read comes after the file's times have settled, which is when a remembered copy is most
    // likely to be reused. The write in place that follows must still be noticed.
    EXPECT_EQ(current(), "wto+");
    outside["current_project"] = "owt+";
    testing::writeText(file, outside.dump(2) + "\n");
    EXPECT_EQ(current(), "owt+");
    (void)LibraryDesk::edit(home(), FileManager::standard(), {}, [](json& catalog) { catalog["current_project"] = "two+"; });

    EXPECT_THROW(LibraryDesk::edit(home(), FileManager::standard(), {}, [](json& catalog) {
        // The value is set before the throw. The next read must not find it in a document that the
        // failed edit left in memory.
        catalog["current_project"] = "lost";
        throw LibraryError("a folder needs a name");
    }), LibraryError);
    EXPECT_EQ(current(), "two+");
    FakeFileManager files;
    files.fail(FileOperation::write, "studio-catalog", 2);
    // Here the rule succeeds and the write fails. The new document exists in memory but not on
    // disk, so it must not answer later reads; the edit after it shows that the catalog is still
    // usable.
    EXPECT_THROW(LibraryDesk::edit(home(), files, {}, [](json& catalog) { catalog["current_project"] = "unwritten"; }),
        std::filesystem::filesystem_error);
    EXPECT_EQ(current(), "two+");
    (void)LibraryDesk::edit(home(), FileManager::standard(), {}, [](json& catalog) { catalog["current_project"] = "three"; });
    EXPECT_EQ(current(), "three");

    // The last good document must not stand in for damaged bytes, neither for a read nor for an
    // edit.
    testing::writeText(file, "{ damaged");
    EXPECT_EQ(LibraryDesk::readCatalog(file, FileManager::standard()).kind, CatalogRead::Kind::damaged);
    EXPECT_THAT([&] { (void)LibraryDesk::edit(home(), FileManager::standard(), {}, [](json&) {}); },
        ThrowsError<LibraryError>("could not read the studio catalog"));
}

TEST(LibraryTransaction, FailedWritesKeepTheOldCatalogWhole)
{
    const auto folder = useLibrary("lib");
    LibraryDesk::edit(home(), FileManager::standard(), {}, [](json& catalog) { catalog["current_project"] = "before"; });
    // Compares the raw text, where the test above goes through readCatalog, so a file that still
    // parses but was rewritten fails here as well.
    const auto before = testing::readText(folder / "studio-catalog.json");
    FakeFileManager files;
    files.fail(FileOperation::write, "studio-catalog", 2);
    EXPECT_THROW(LibraryDesk::edit(home(), files, {}, [](json& catalog) { catalog["current_project"] = "after"; }),
        std::filesystem::filesystem_error);
    EXPECT_EQ(testing::readText(folder / "studio-catalog.json"), before);
}

TEST(LibraryTransaction, LockFileThatCannotBeOpenedFailsWithCouldNotSave)
{
    const auto folder = useLibrary("odd");
    // A folder in the place of the lock file makes opening it fail, and the system's reason is
    // added to the message. Without the lock nothing may be written, hence no catalog.
    std::filesystem::create_directories(folder / "catalog.lock");
    EXPECT_THAT([&] { LibraryDesk::edit(home(), FileManager::standard(), {}, [](json&) {}); },
        ThrowsError<LibraryError>("could not save: Is a directory"));
    EXPECT_FALSE(std::filesystem::exists(folder / "studio-catalog.json"));
}

TEST(LibraryTransaction, LoadOfAMissingCatalogShowsTheDefaultsAndCreatesNothing)
{
    const auto folder = useLibrary("fresh");
    const auto view = LibraryDesk::load(home(), FileManager::standard());
    // A missing catalog is not a damaged one: the view shows the default kit and shortcuts and
    // carries no note. Even the library folder is left for the first edit to create.
    EXPECT_EQ(view.kits, std::vector<BrandKit>{BrandKit::ostrel});
    EXPECT_EQ(view.shortcuts.size(), 13U);
    EXPECT_EQ(view.note, "");
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(LibraryTransaction, FoldsInAndAcknowledgesTheRecoveryJournal)
{
    const auto folder = useLibrary("lib");
    const auto movie = (folder / "take.mp4").string();
    testing::writeText(folder / "recovery-open.json",
        json{{"open", json::array({{{"ack", ""}, {"kind", "recording"}, {"offered", false}, {"path", movie}}})}}.dump());

    // The rule is empty, so what follows is the work of the transaction itself: any edit takes in
    // the open journal entries.
    const auto view = LibraryDesk::edit(home(), FileManager::standard(), {}, [](json&) {});

    ASSERT_EQ(view.recovery.size(), 1U);
    EXPECT_EQ(view.recovery[0].kind, "recording");
    EXPECT_EQ(view.recovery[0].path, movie);
    // The journal is a file of its own and has to be written back too: offered goes from false to
    // true once the entry is in the catalog.
    const auto journal = json::parse(testing::readText(folder / "recovery-open.json"));
    EXPECT_EQ(journal["open"][0]["offered"], true);
}

// Two processes editing one catalog: each holds the lock for its whole read-modify-write, so every
// change of both survives.
TEST(LibraryTransaction, TwoProcessesEditingAtOnceLoseNoChange)
{
    const auto folder = useLibrary("shared");
    constexpr int editsPerWriter = 40;
    std::vector<pid_t> writers;
    for (const std::string name : {"a", "b"}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must not return into the test runner, so it turns an exception into status 1
        // and leaves with _exit. The parent checks that status further down.
        if (pid == 0) {
            int status = 0;
            try {
                for (int index = 0; index < editsPerWriter; ++index) {
                    LibraryDesk::edit(home(), FileManager::standard(), {}, [&](json& catalog) {
                        addFolderRow(catalog, name + "-" + std::to_string(index));
                    });
                }
            } catch (const std::exception&) {
                status = 1;
            }
            ::_exit(status);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto catalog = LibraryDesk::readCatalog(folder / "studio-catalog.json", FileManager::standard()).document;
    // A set counts different ids, so a row saved twice cannot make up for a lost one. Two writers
    // with 40 edits each must leave 80.
    std::set<std::string> ids;
    for (const auto& row : catalog["folders"])
        ids.insert(row["id"].get<std::string>());
    EXPECT_EQ(ids.size(), 2U * editsPerWriter);
}

TEST(LibraryTransaction, WaitsWhileAnotherProcessHoldsTheLock)
{
    const auto folder = useLibrary("held");
    // The holder opens the lock file directly, and open does not create missing folders.
    std::filesystem::create_directories(folder);
    // Both pipes exist before the fork so that parent and child share their ends. One carries the
    // news that the lock is held, the other the order to let go.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Locks with plain flock instead of the library's own lock, so the test also fixes the
        // name and the kind of lock that other processes have to respect. The lock ends with the
        // process, so it needs no unlock.
        const int fd = ::open((folder / "catalog.lock").c_str(), O_RDWR | O_CREAT, 0644);
        ::flock(fd, LOCK_EX);
        char byte = 'l';
        (void)::write(toParent[1], &byte, 1);
        (void)::read(toChild[0], &byte, 1); // hold until told
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the holder has the lock. Starting the editor earlier would let it get there
    // first, and the wait would not be tested.
    ASSERT_EQ(::read(toParent[0], &byte, 1), 1);

    // The transaction runs in a third process so that this one can watch it wait.
    const pid_t editor = ::fork();
    ASSERT_GE(editor, 0);
    if (editor == 0) {
        try {
            LibraryDesk::edit(home(), FileManager::standard(), {}, [](json& catalog) { catalog["current_project"] = "done"; });
        } catch (const std::exception&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the editor is still running. A result other than 0
    // within the 100 milliseconds means that the edit did not wait.
    EXPECT_TRUE(testing::stillFalseAfter([&] { return ::waitpid(editor, &status, WNOHANG) != 0; },
        std::chrono::milliseconds(100)))
        << "the edit ran while the lock was held";
    // An editor that is still running might have written already, so the file is checked as well.
    EXPECT_FALSE(std::filesystem::exists(folder / "studio-catalog.json"));

    (void)::write(toChild[1], &byte, 1);
    // The holder is collected first, as its exit is what frees the lock. The second call
    // overwrites status, so the check after it is about the editor.
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_EQ(::waitpid(editor, &status, 0), editor);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto catalog = LibraryDesk::readCatalog(folder / "studio-catalog.json", FileManager::standard()).document;
    EXPECT_EQ(catalog["current_project"], "done");
    for (const int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
}

} // namespace
} // namespace ostrel
