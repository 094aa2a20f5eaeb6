#include "Support/FileManager.hpp"

#include "Support/HeldFolder.hpp"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel {

static fs::filesystem_error posixError(const char* what, const fs::path& path, int error)
{
    return fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

FileManager::~FileManager() = default;

FileManager& FileManager::standard()
{
    static FileManager manager;
    return manager;
}

bool FileManager::exists(const fs::path& path) const
{
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

bool FileManager::isDirectory(const fs::path& path) const
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool FileManager::isRegularFile(const fs::path& path) const
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

static NotPlainFile notPlainFile(const fs::path& path)
{
    return NotPlainFile("not a plain file", path, std::make_error_code(std::errc::invalid_argument));
}

std::string FileManager::readFile(const fs::path& path, std::uintmax_t limit) const
{
    // A look first, so that a device is never opened at all.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw notPlainFile(path);
    // Without blocking, for a pipe put in place since the look; a socket cannot be opened at all.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENXIO)
            throw notPlainFile(path);
        throw posixError("cannot open", path, error);
    }
    const auto fail = [&](const char* what) {
        const int error = errno;
        ::close(fd);
        throw posixError(what, path, error);
    };
    if (::fstat(fd, &info) != 0)
        fail("cannot look at");
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw notPlainFile(path);
    }
    const std::uintmax_t most = limit == std::numeric_limits<std::uintmax_t>::max() ? limit : limit + 1;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(info.st_size), most)));
    char buffer[65536];
    while (bytes.size() < most) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof buffer, most - bytes.size()));
        const ssize_t count = ::read(fd, buffer, wanted);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            fail("cannot read");
        if (count == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return bytes;
}

void FileManager::writeFile(const fs::path& path, std::string_view bytes, std::optional<fs::perms> mode)
{
    const mode_t createMode = mode ? static_cast<mode_t>(*mode) : 0666;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
    if (fd < 0)
        throw posixError("cannot create", path, errno);
    auto fail = [&](const char* what) {
        const int error = errno;
        ::close(fd);
        throw posixError(what, path, error);
    };
    if (mode && ::fchmod(fd, static_cast<mode_t>(*mode)) != 0)
        fail("cannot set permissions");
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            fail("cannot write");
        written += static_cast<std::size_t>(count);
    }
    if (::fsync(fd) != 0)
        fail("cannot sync");
    if (::close(fd) != 0)
        throw posixError("cannot close", path, errno);
}

void FileManager::createDirectories(const fs::path& path)
{
    // The data folder that went away while the studio runs is not made again, nor anything in it.
    if (const std::optional<fs::path> lost = HeldFolder::lostAt(path))
        throw fs::filesystem_error(HeldFolder::lostSentence(*lost), path,
            std::make_error_code(std::errc::no_such_file_or_directory));
    // Most calls make one folder in a folder that is there: one mkdir, without the looks at the
    // path and its parents that create_directories() takes first. Anything else (the folder there
    // already, a parent missing, a failure) is left to it, with its errors.
    if (!path.empty() && ::mkdir(path.c_str(), 0777) == 0)
        return;
    fs::create_directories(path);
}

void FileManager::rename(const fs::path& from, const fs::path& to)
{
    fs::rename(from, to);
}

void FileManager::moveItem(const fs::path& from, const fs::path& to)
{
    // The rename itself refuses a taken place, so a move costs no look at `to` first. A failure
    // is then read as the look before the rename would have: a taken place first.
    std::error_code error;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    const int refused = errno;
    if (exists(to))
        throw posixError("cannot move", to, EEXIST);
    if (refused == EINVAL || refused == ENOSYS)
        fs::rename(from, to, error); // a file system without the no-replace rename
    else
        error = std::error_code(refused, std::generic_category());
    if (!error)
        return;
    if (error != std::errc::cross_device_link)
        throw fs::filesystem_error("cannot move", from, to, error);
    copyItem(from, to);
    fs::remove_all(from);
}

void FileManager::copyItem(const fs::path& from, const fs::path& to)
{
    if (exists(to))
        throw posixError("cannot copy", to, EEXIST);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

void FileManager::removeItem(const fs::path& path)
{
    fs::remove_all(path);
}

void FileManager::setPermissions(const fs::path& path, fs::perms mode)
{
    fs::permissions(path, mode, fs::perm_options::replace);
}

std::optional<fs::perms> FileManager::permissions(const fs::path& path) const
{
    std::error_code error;
    const auto status = fs::status(path, error);
    if (error)
        return std::nullopt;
    return status.permissions();
}

std::vector<fs::path> FileManager::contentsOfDirectory(const fs::path& path) const
{
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(path))
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<FileManager::FolderEntry> FileManager::entriesOfDirectory(const fs::path& path) const
{
    std::vector<FolderEntry> entries;
    for (const auto& entry : fs::directory_iterator(path)) {
        std::error_code error;
        const bool isDirectory = entry.is_directory(error);
        entries.push_back({entry.path(), isDirectory, entry.is_symlink(error)});
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& lhs, const FolderEntry& rhs) { return lhs.path < rhs.path; });
    return entries;
}

static fs::file_type typeOfMode(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return fs::file_type::regular;
    case S_IFDIR:
        return fs::file_type::directory;
    case S_IFLNK:
        return fs::file_type::symlink;
    case S_IFIFO:
        return fs::file_type::fifo;
    case S_IFSOCK:
        return fs::file_type::socket;
    case S_IFCHR:
        return fs::file_type::character;
    case S_IFBLK:
        return fs::file_type::block;
    default:
        return fs::file_type::unknown;
    }
}

// The entry's own type from the listing; a file system that leaves it out is asked once per entry.
static fs::file_type typeOfEntry(int folder, unsigned char type, const char* name)
{
    if (type != DT_UNKNOWN)
        return typeOfMode(DTTOIF(type));
    struct stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return fs::file_type::unknown;
    return typeOfMode(status.st_mode);
}

std::vector<FileManager::Name> FileManager::namesInDirectory(const fs::path& path) const
{
    // The entries are read straight into a buffer on the stack: a pass over a large library lists
    // thousands of small folders, and a directory stream costs a status call and a buffer on the
    // heap for each.
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        throw posixError("cannot list", path, errno);
    std::vector<Name> names;
    alignas(struct dirent64) char buffer[16384];
    int error = 0;
    for (;;) {
        const ssize_t count = ::getdents64(folder, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            error = errno;
            break;
        }
        if (count == 0)
            break;
        for (ssize_t offset = 0; offset < count;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            names.push_back({std::string(name), typeOfEntry(folder, entry->d_type, entry->d_name)});
        }
    }
    ::close(folder);
    if (error != 0)
        throw posixError("cannot list", path, error);
    std::sort(names.begin(), names.end(), [](const Name& lhs, const Name& rhs) { return lhs.name < rhs.name; });
    return names;
}

fs::file_type FileManager::entryType(const fs::path& path) const
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0)
        return typeOfMode(status.st_mode);
    return errno == ENOENT || errno == ENOTDIR ? fs::file_type::not_found : fs::file_type::none;
}

std::optional<fs::file_time_type> FileManager::modificationTime(const fs::path& path) const
{
    std::error_code error;
    const auto time = fs::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return time;
}

void FileManager::setModificationTime(const fs::path& path, fs::file_time_type time)
{
    fs::last_write_time(path, time);
}

std::optional<std::uintmax_t> FileManager::fileSize(const fs::path& path) const
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    return size;
}

} // namespace ostrel
