/*
 * Checks that a CatalogLock creates its folder and lock file, keeps others out for as long as the
 * object lives, and reports failures with the expected error types. Whether the lock is held is
 * probed from outside through a second open of the same file.
 */
#include "Home/CatalogLock.hpp"
#include "Home/StudioPresetError.hpp"
#include "Support/FakeFileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ostrel {
namespace {

using testing::TestHome;

// Whether another open of the file could take the lock right now.
bool lockIsFree(const std::filesystem::path& path)
{
    // An flock belongs to the open file, not the process, so a fresh open conflicts with a lock
    // held by this same test. Without O_CREAT a missing file counts as not free.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB makes a held lock fail at once instead of blocking the test; closing the descriptor
    // gives back a lock the probe did get.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(CatalogLock, HoldsCatalogLockUntilLetGo)
{
    FakeFileManager files;
    const auto folder = TestHome::path() / "Recordings" / "Studio";
    const auto lockPath = folder / "catalog.lock";
    {
        const CatalogLock lock(folder, files);
        ASSERT_TRUE(std::filesystem::exists(lockPath));
        EXPECT_EQ(std::filesystem::status(lockPath).permissions() & std::filesystem::perms::owner_all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_FALSE(lockIsFree(lockPath));
    }
    // The probe never creates the file, so this also shows that the lock file outlives the lock.
    EXPECT_TRUE(lockIsFree(lockPath));
}

TEST(CatalogLock, FailsInTheStudiosWords)
{
    FakeFileManager files;
    const auto folder = TestHome::path() / "blocked";
    // A directory in the lock file's place makes opening it for writing fail.
    std::filesystem::create_directories(folder / "catalog.lock");
    EXPECT_THAT([&] { CatalogLock lock(folder, files); },
        testing::ThrowsError<StudioPresetError>("could not save: Is a directory"));
    // A folder that cannot be made surfaces as the plain filesystem error, not as a
    // StudioPresetError.
    files.fail(FileOperation::createDirectories);
    EXPECT_THROW(CatalogLock(TestHome::path() / "new", files), std::filesystem::filesystem_error);
}

} // namespace
} // namespace ostrel
