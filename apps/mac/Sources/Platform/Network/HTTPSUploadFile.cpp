/*
 * Opens a regular file for reading and hands it out in pieces from start to end; the size is fixed
 * at opening, while read() moves the descriptor's own position.
 */
#include "Platform/Network/HTTPSUploadFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ostrel {

HTTPSUploadFile::HTTPSUploadFile(const std::filesystem::path& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    // The error is saved at once, since the close below may overwrite errno.
    int problem = m_fd < 0 ? errno : 0;
    struct stat status {};
    if (problem == 0 && ::fstat(m_fd, &status) != 0)
        problem = errno;
    else if (problem == 0 && !S_ISREG(status.st_mode))
        problem = EISDIR;
    if (problem != 0) {
        // A throwing constructor never runs the destructor, so the descriptor is closed here.
        if (m_fd >= 0)
            ::close(m_fd);
        throw std::system_error(problem, std::system_category());
    }
    m_size = static_cast<std::uint64_t>(status.st_size);
}

HTTPSUploadFile::~HTTPSUploadFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::ptrdiff_t HTTPSUploadFile::read(char* buffer, std::size_t capacity)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, capacity);
        // Only an interrupted read is retried; a short count is returned as it is.
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

} // namespace ostrel
