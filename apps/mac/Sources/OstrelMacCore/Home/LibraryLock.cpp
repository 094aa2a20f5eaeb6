/*
 * Takes a blocking exclusive flock on a file, for LibraryLock to hold until its destructor closes
 * the descriptor.
 */
#include "Home/LibraryLock.hpp"

#include "Home/LibraryError.hpp"

#include "Support/FileManager.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ostrel {

int detail::lockFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw LibraryError(std::string("could not save: ") + std::strerror(errno));
    int result = 0;
    do {
        // A signal can cut the wait short with EINTR, which is no failure, so the wait starts
        // again.
        result = ::flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Taken before close(), which may change errno.
        const std::string text = std::strerror(errno);
        ::close(fd);
        throw LibraryError("could not save: " + text);
    }
    return fd;
}

LibraryLock::LibraryLock(const std::filesystem::path& directory, FileManager& fileManager)
{
    // O_CREAT makes the file but not its folder.
    fileManager.createDirectories(directory);
    m_fd = detail::lockFile(directory / fileName);
}

LibraryLock::~LibraryLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace ostrel
