/*
 * Creates the data folder, then holds the flock that detail::lockFile() takes on a file in it
 * until the destructor closes the descriptor.
 */
#include "Home/SettingsLock.hpp"

#include "Home/LegacyPaths.hpp"
#include "Home/LibraryLock.hpp"

#include "Support/FileManager.hpp"

#include <unistd.h>

namespace ostrel {

SettingsLock::SettingsLock(const LegacyPaths& paths, FileManager& fileManager)
{
    fileManager.createDirectories(paths.dotOstrel());
    m_fd = detail::lockFile(paths.dotOstrel() / fileName);
}

SettingsLock::~SettingsLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace ostrel
