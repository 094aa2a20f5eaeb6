#include "Platform/Media/PartRoom.hpp"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ostrel {

namespace {

// Above twice the largest fragment: the start of the index written at the finish, and its entry
// for each fragment. Kept small, since the files written beside a take share what is left.
constexpr std::uint64_t finishSpare = 16 * 1024;
constexpr std::uint64_t indexPerFragment = 64;

bool isVolumeFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

} // namespace

std::unique_ptr<PartRoom> PartRoom::open(const std::filesystem::path& part)
{
    const int descriptor = ::open(part.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    return std::unique_ptr<PartRoom>(new PartRoom(descriptor));
}

PartRoom::PartRoom(int descriptor)
    : m_descriptor(descriptor)
{
}

PartRoom::~PartRoom()
{
    release();
    ::close(m_descriptor);
}

std::uint64_t PartRoom::leastRoom() const
{
    return 2 * m_largestStep + finishSpare + indexPerFragment * m_steps;
}

bool PartRoom::keepAhead()
{
    struct stat file {};
    // A file that cannot be measured is left to its writes to say what is wrong.
    if (::fstat(m_descriptor, &file) != 0)
        return true;
    const auto size = static_cast<std::uint64_t>(file.st_size);
    if (size > m_size) {
        m_largestStep = std::max(m_largestStep, size - m_size);
        ++m_steps;
    }
    m_size = size;
    const std::uint64_t least = leastRoom();
    if (m_heldEnd >= size + least)
        return true;
    if (m_allocates) {
        for (const std::uint64_t ahead : {2 * least, least}) {
            int status = 0;
            do {
                status = ::fallocate(m_descriptor, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(size), static_cast<off_t>(ahead));
            } while (status != 0 && errno == EINTR);
            if (status == 0) {
                m_heldEnd = size + ahead;
                return true;
            }
            if (!isVolumeFull(errno))
                break;
        }
        if (isVolumeFull(errno))
            return false;
        if (errno != EOPNOTSUPP && errno != ENOSYS)
            return true; // another failure (the volume went read-only) is the writes' to tell
        m_allocates = false;
    }
    struct statvfs volume {};
    if (::fstatvfs(m_descriptor, &volume) != 0)
        return true;
    return static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize >= least;
}

void PartRoom::release()
{
    if (m_heldEnd == 0)
        return;
    m_heldEnd = 0;
    struct stat file {};
    // Cutting a file to its own size frees the blocks allocated past its end.
    if (::fstat(m_descriptor, &file) == 0)
        (void)::ftruncate(m_descriptor, file.st_size);
}

} // namespace ostrel
