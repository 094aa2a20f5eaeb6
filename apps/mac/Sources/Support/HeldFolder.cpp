/*
 * Keeps one folder for the whole process, with its path, device and inode, behind a mutex. hold()
 * sets it, and lost() and lostAt() take a copy and compare that with what stat finds at the path
 * now.
 */
#include "Support/HeldFolder.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

namespace ostrel {

namespace {

struct Held {
    std::filesystem::path folder;
    dev_t device = 0;
    ino_t inode = 0;
};

// Never destroyed: writers on other threads may still ask while the process exits.
std::mutex& heldMutex()
{
    static auto* shared = new std::mutex;
    return *shared;
}

std::optional<Held>& held()
{
    static auto* shared = new std::optional<Held>;
    return *shared;
}

// Hands out a copy, so the stat that follows runs without the lock and a slow disk does not hold
// up other threads.
std::optional<Held> current()
{
    const std::lock_guard lock(heldMutex());
    return held();
}

bool isSameFolder(const Held& folder)
{
    struct stat status {};
    return ::stat(folder.folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_dev == folder.device
        && status.st_ino == folder.inode;
}

} // namespace

void HeldFolder::hold(const std::filesystem::path& folder)
{
    std::optional<Held> taken;
    struct stat status {};
    // When this fails, `taken` stays empty and replaces the folder held before.
    if (::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::filesystem::path normal = folder.lexically_normal();
        // "/a/b/" ends in an empty name, which no path below it would match in lostAt(); it is
        // kept as "/a/b".
        if (!normal.has_filename())
            normal = normal.parent_path();
        taken = Held {std::move(normal), status.st_dev, status.st_ino};
    }
    const std::lock_guard lock(heldMutex());
    held() = std::move(taken);
}

std::optional<std::filesystem::path> HeldFolder::lost()
{
    const std::optional<Held> folder = current();
    if (!folder || isSameFolder(*folder))
        return std::nullopt;
    return folder->folder;
}

std::optional<std::filesystem::path> HeldFolder::lostAt(const std::filesystem::path& path)
{
    const std::optional<Held> folder = current();
    if (!folder)
        return std::nullopt;
    // Only the held folder and what lies in it, as text: a path elsewhere costs no look at the disk.
    const std::filesystem::path made = path.lexically_normal();
    // Compares whole names, so "/a/bc" is not inside "/a/b". The path is inside when the held
    // folder's names run out first.
    const auto inside = std::mismatch(folder->folder.begin(), folder->folder.end(), made.begin(), made.end()).first;
    if (inside != folder->folder.end() || isSameFolder(*folder))
        return std::nullopt;
    return folder->folder;
}

std::string HeldFolder::lostSentence(const std::filesystem::path& folder)
{
    return "The data folder " + folder.string() + " went away while Ostrel ran (it was moved or removed): nothing more"
        " is recorded or saved until it is back, or Ostrel starts again.";
}

} // namespace ostrel
