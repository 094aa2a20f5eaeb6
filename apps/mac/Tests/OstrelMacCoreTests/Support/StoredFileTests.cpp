#include "Support/StoredFile.hpp"

#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"

#include "NoPlainFile.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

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

} // namespace
} // namespace ostrel
