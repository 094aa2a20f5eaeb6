/*
 * Gathers the paths of entries of kind "edit" from the crash journal first and then from the
 * catalog's recovery rows, and closes those whose movie is a regular file with no ".part" beside
 * it. Each entry is closed by its own LibraryDesk::finishRecovery call, so one that throws does
 * not hold up the rest.
 */
#include "Library/ReviewSettle.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/CrashRecovery.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Support/FileManager.hpp"

#include <algorithm>
#include <exception>
#include <filesystem>

namespace ostrel {

namespace {

bool isWholeTake(const std::string& path, const FileManager& fileManager)
{
    return !path.empty() && fileManager.isRegularFile(path) && !fileManager.exists(path + ".part");
}

} // namespace

std::vector<std::string> ReviewSettle::settle(const LegacyPaths& paths, FileManager& fileManager)
{
    std::vector<std::string> reviewed;
    const std::filesystem::path root = LibraryDesk::catalogURL(paths, fileManager).parent_path();
    for (const CrashRecovery::Item& item : CrashRecovery::read(root, fileManager))
        if (item.kind == "edit")
            reviewed.push_back(item.path);
    try {
        for (const LibraryRecovery& offer : LibraryDesk::load(paths, fileManager, LibraryScope::offers).recovery)
            if (offer.kind == "edit")
                reviewed.push_back(offer.path);
    } catch (const std::exception&) {
        // A catalog that cannot be read offers nothing to settle; the journal's items still are.
    }
    std::vector<std::string> settled;
    for (const std::string& path : reviewed) {
        // A path can stand in both the journal and the catalog, so one already settled is skipped.
        // One whose closing threw is not in the list, so its second mention is tried again.
        if (std::find(settled.begin(), settled.end(), path) != settled.end() || !isWholeTake(path, fileManager))
            continue;
        try {
            (void)LibraryDesk::finishRecovery(paths, path, fileManager);
            settled.push_back(path);
        } catch (const std::exception&) {
            // Left open, it is offered as before.
        }
    }
    return settled;
}

} // namespace ostrel
