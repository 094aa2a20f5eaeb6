#include "Support/StoredFile.hpp"

#include "Support/AtomicFile.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"
#include "Support/HeldFolder.hpp"
#include "Support/UserError.hpp"

#include "NoPlainFile.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <system_error>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::TestHome;

// Each thing that is no plain file stands where a stored file is read: a pipe no one writes to
// (an open that waits would wait for ever), an endless device, a folder, a socket. Each is refused
// without a byte read, named as it is, and left standing.
TEST(StoredFile, RefusesWhatIsNoPlainFileWithoutWaitingOnItAndLeavesItStanding)
{
    const fs::path folder = TestHome::path() / "short";
    const fs::path path = folder / "settings.json";
    for (const testing::NoPlainFile kind : testing::noPlainFiles) {
        SCOPED_TRACE(testing::label(kind));
        const testing::PlantedEntries planted(kind, {path});
        const StoredFile read = StoredFile::read(path, FileManager::standard());
        EXPECT_EQ(read.kind, StoredFile::Kind::notPlainFile);
        EXPECT_TRUE(read.bytes.empty());
        EXPECT_EQ(read.refusal(path), "settings.json in " + folder.string() + " is not a plain file and was left as it is");
        EXPECT_THROW((void)FileManager::standard().readFile(path, StoredFile::largest), NotPlainFile);
        EXPECT_TRUE(planted.standAsPlanted());
    }

    // A link to a plain file is read through.
    fs::remove_all(path);
    testing::writeText(folder / "kept.json", "{}");
    fs::create_symlink(folder / "kept.json", path);
    EXPECT_EQ(StoredFile::text(path, FileManager::standard()), "{}");
}

// A file whose size says nothing of its length (as /proc's do) is read no further than its limit,
// and one over the limit is too large, told so, and never damaged.
TEST(StoredFile, ReadsNoFurtherThanItsLimitWhateverSizeTheFileClaims)
{
    const fs::path status = "/proc/self/status";
    ASSERT_EQ(fs::file_size(status), 0U) << "a file that claims to be empty";
    EXPECT_EQ(FileManager::standard().readFile(status, 10).size(), 11U) << "the limit and one byte to tell it";
    const StoredFile claimed = StoredFile::read(status, FileManager::standard(), 10);
    EXPECT_EQ(claimed.kind, StoredFile::Kind::tooLarge);
    EXPECT_EQ(claimed.refusal(status), "status in /proc/self is too large to read and was not replaced");
    EXPECT_TRUE(StoredFile::read(status, FileManager::standard()).isText());

    const fs::path path = TestHome::path() / "queue.json";
    testing::writeText(path, std::string(100, 'x'));
    EXPECT_EQ(StoredFile::read(path, FileManager::standard(), 99).kind, StoredFile::Kind::tooLarge);
    EXPECT_EQ(StoredFile::text(path, FileManager::standard(), 100), std::string(100, 'x'));
}

// A file that cannot be read carries the system's description of why, for the readers that say it.
TEST(StoredFile, AnUnreadableFileCarriesTheSystemsDescription)
{
    const fs::path path = TestHome::path() / "queue.json";
    testing::writeText(path, "[]");
    FakeFileManager files;
    files.fail(FileOperation::read, "queue.json");
    const StoredFile failed = StoredFile::read(path, files);
    EXPECT_EQ(failed.kind, StoredFile::Kind::unreadable);
    EXPECT_EQ(failed.error, "Input/output error");
    EXPECT_EQ(failed.refusal(path), StoredFile::damaged(path));

    const fs::path loop = TestHome::path() / "loop.json";
    fs::create_symlink(loop, loop);
    const StoredFile looped = StoredFile::read(loop, FileManager::standard());
    EXPECT_EQ(looped.kind, StoredFile::Kind::unreadable);
    EXPECT_EQ(looped.error, "Too many levels of symbolic links");
}

// What a page says of a store that failed is the studio's sentence, naming the file (never the
// temporary an atomic write writes first) and what could not be done with it, in the system's
// words for why; a sentence of the studio's own is said as it is.
TEST(StoredFile, SaysAFailedStoreInItsOwnWordsNamingTheFile)
{
    const fs::path catalog = TestHome::path() / "data" / "studio-catalog.json";
    testing::writeText(catalog, "{}");
    const std::string named = "studio-catalog.json in " + catalog.parent_path().string();
    const auto failureOf = [](const std::function<void()>& step) -> std::string {
        try {
            step();
        } catch (const std::exception& error) {
            return StoredFile::failure(error);
        }
        return "no failure";
    };
    const struct {
        const char* label;
        std::function<void()> step;
        std::string said;
    } cases[] = {
        {"the temporary's write fails",
            [&] {
                FakeFileManager files;
                files.fail(FileOperation::write);
                AtomicFile::write(catalog, "{\"rows\": []}", files);
            },
            named + " could not be written: Input/output error."},
        {"its rename fails",
            [&] {
                FakeFileManager files;
                files.fail(FileOperation::rename);
                AtomicFile::write(catalog, "{\"rows\": []}", files);
            },
            named + " could not be written: Input/output error."},
        {"a full disk",
            [&] { throw fs::filesystem_error("cannot write", catalog, std::error_code(ENOSPC, std::generic_category())); },
            named + " could not be written: No space left on device."},
        {"a read",
            [&] { throw fs::filesystem_error("cannot read", catalog, std::error_code(EIO, std::generic_category())); },
            named + " could not be read: Input/output error."},
        {"a folder that cannot be listed",
            [&] { (void)FileManager::standard().contentsOfDirectory(TestHome::path() / "gone"); },
            "gone in " + TestHome::path().string() + " could not be read: No such file or directory."},
        {"an operation of no known kind",
            [&] { throw fs::filesystem_error("cannot reach", catalog, std::error_code(EACCES, std::generic_category())); },
            named + " could not be used: Permission denied."},
        {"no file named",
            [] { throw fs::filesystem_error("cannot write", std::error_code(ENOSPC, std::generic_category())); },
            "A file of the studio could not be written: No space left on device."},
        {"a sentence of the studio's", [] { throw UserError("could not save: No space left on device"); },
            "could not save: No space left on device"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(failureOf(each.step), each.said);
    }
    EXPECT_EQ(testing::readText(catalog), "{}");
}

// A file in the data folder that went away fails for that reason, whatever the system said of it,
// and is said as the Library says it; a file elsewhere is still named with its own failure, and a
// system error of no file is its reason as a sentence.
TEST(StoredFile, AFailureInTheDataFolderThatWentAwayIsSaidAsTheFolderGone)
{
    const fs::path data = TestHome::path() / ".ostrel";
    fs::create_directories(data);
    HeldFolder::hold(data);
    fs::rename(data, TestHome::path() / "moved-away");
    const auto systemError = [](int code, const fs::path& path) {
        return fs::filesystem_error("cannot write", path, std::error_code(code, std::generic_category()));
    };
    EXPECT_EQ(StoredFile::failure(systemError(ENOSPC, data / "settings.json")), HeldFolder::lostSentence(data));
    try {
        FileManager::standard().createDirectories(data / "backgrounds");
        ADD_FAILURE() << "made again";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(StoredFile::failure(error), HeldFolder::lostSentence(data)) << "not \".ostrel could not be used\"";
    }
    const fs::path elsewhere = TestHome::path() / "Takes" / "take.mp4";
    EXPECT_EQ(StoredFile::failure(systemError(ENOSPC, elsewhere)),
        "take.mp4 in " + elsewhere.parent_path().string() + " could not be written: No space left on device.");
    EXPECT_EQ(StoredFile::failure(std::system_error(EACCES, std::generic_category(), "flock")), "Permission denied.");
    HeldFolder::hold(TestHome::path() / "none");
}

} // namespace
} // namespace ostrel
