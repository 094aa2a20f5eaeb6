/*
 * Streams bytes into a newly created file that survives only if finish() succeeds; every other way
 * out ends in the destructor, which closes and unlinks it.
 */
#include "Platform/Network/HTTPSDownloadFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ostrel {

HTTPSDownloadFile::HTTPSDownloadFile(std::filesystem::path path, std::string what)
    : m_path(std::move(path)), m_what(std::move(what))
{
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Throwing here skips the destructor, so a file that already stood at the path is not
    // unlinked.
    if (m_fd < 0)
        throw std::filesystem::filesystem_error("cannot create the " + m_what, m_path,
            std::error_code(errno, std::generic_category()));
}

HTTPSDownloadFile::~HTTPSDownloadFile()
{
    if (m_kept)
        return;
    if (m_fd >= 0)
        ::close(m_fd);
    ::unlink(m_path.c_str());
}

void HTTPSDownloadFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            throw std::system_error(errno, std::generic_category(), "cannot write the " + m_what);
        // A write may take only part: if 4 of 10 bytes go, the loop offers the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void HTTPSDownloadFile::finish()
{
    const int fd = m_fd;
    // Forgotten before the close, so the destructor cannot close the same number again after a
    // failure. m_kept is still false then, and the file is removed.
    m_fd = -1;
    if (::close(fd) != 0)
        throw std::filesystem::filesystem_error("cannot write the " + m_what, m_path,
            std::error_code(errno, std::generic_category()));
    m_kept = true;
}

} // namespace ostrel
