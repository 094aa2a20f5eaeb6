/*
 * Plants one kind of entry at each given path and can later tell whether the entries are
 * unchanged. That check looks at types, link targets and folder contents without opening a pipe,
 * device or socket, so it does not wait on them. Listening sockets are the only thing held open,
 * and their descriptors close with the object.
 */
#include "NoPlainFile.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace ostrel::testing {

std::string label(NoPlainFile kind)
{
    switch (kind) {
    case NoPlainFile::namedPipe:
        return "named pipe";
    case NoPlainFile::linkToZero:
        return "link to /dev/zero";
    case NoPlainFile::folder:
        return "folder";
    case NoPlainFile::socket:
        return "socket";
    }
    return {};
}

// The type as seen without following links, to compare with what symlink_status() reports.
static fs::file_type typeOf(NoPlainFile kind)
{
    switch (kind) {
    case NoPlainFile::namedPipe:
        return fs::file_type::fifo;
    case NoPlainFile::linkToZero:
        return fs::file_type::symlink;
    case NoPlainFile::folder:
        return fs::file_type::directory;
    case NoPlainFile::socket:
        return fs::file_type::socket;
    }
    return fs::file_type::none;
}

PlantedEntries::PlantedEntries(NoPlainFile kind, const std::vector<fs::path>& paths) : m_kind(kind), m_paths(paths)
{
    for (const fs::path& path : paths) {
        fs::create_directories(path.parent_path());
        // Whatever stood at the path goes, a full folder included, as the calls below need a free
        // name.
        fs::remove_all(path);
        switch (kind) {
        case NoPlainFile::namedPipe:
            EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path << ": " << std::strerror(errno);
            break;
        case NoPlainFile::linkToZero:
            fs::create_symlink("/dev/zero", path);
            break;
        case NoPlainFile::folder:
            fs::create_directory(path);
            break;
        case NoPlainFile::socket: {
            // Bound at a short name beside the test's home, as an address holds no more than 107
            // bytes, then moved into place.
            std::string folder = (fs::temp_directory_path() / "ostrel-socket-XXXXXX").string();
            EXPECT_NE(::mkdtemp(folder.data()), nullptr);
            const fs::path bound = fs::path(folder) / "s";
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            // Copying one byte less than the zeroed array holds keeps the terminator.
            std::strncpy(address.sun_path, bound.c_str(), sizeof address.sun_path - 1);
            EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
                << bound << ": " << std::strerror(errno);
            EXPECT_EQ(::listen(fd, 1), 0);
            // A rename keeps the socket file itself, so connecting at the new path still reaches
            // this listener. It works only within one file system.
            fs::rename(bound, path);
            fs::remove(folder);
            m_sockets.push_back(fd);
            break;
        }
        }
    }
}

PlantedEntries::~PlantedEntries()
{
    for (const int fd : m_sockets)
        ::close(fd);
}

bool PlantedEntries::standAsPlanted() const
{
    return std::ranges::all_of(m_paths, [&](const fs::path& path) {
        std::error_code error;
        // A missing path is reported as not_found and so fails the check. Following the link would
        // show the device behind it instead of the link.
        if (fs::symlink_status(path, error).type() != typeOf(m_kind))
            return false;
        if (m_kind == NoPlainFile::linkToZero)
            return fs::read_symlink(path, error) == "/dev/zero";
        if (m_kind == NoPlainFile::folder)
            return fs::is_empty(path, error);
        return true;
    });
}

} // namespace ostrel::testing
