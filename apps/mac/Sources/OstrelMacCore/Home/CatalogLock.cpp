/*
 * Takes the folder's lock through the helper LibraryLock's file name belongs to, rethrowing its
 * LibraryError as the presets' own type.
 */
#include "Home/CatalogLock.hpp"

#include "Home/LibraryError.hpp"
#include "Home/LibraryLock.hpp"
#include "Home/StudioPresetError.hpp"
#include "Support/FileManager.hpp"

#include <unistd.h>

namespace ostrel {

CatalogLock::CatalogLock(const std::filesystem::path& directory, FileManager& fileManager)
{
    // Must come first, as the lock file lives inside this folder.
    fileManager.createDirectories(directory);
    try {
        m_fd = detail::lockFile(directory / LibraryLock::fileName);
    } catch (const LibraryError& error) {
        throw StudioPresetError(error.what());
    }
}

CatalogLock::~CatalogLock()
{
    // Closing the descriptor drops the flock.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace ostrel
