// The project session's part of the recording flow: the sources a session start records, read from
// the window's source board and the stored source list, and the per-source tracks a saved session
// leaves in the catalog.
#include "Controllers/CaptureController.hpp"

#include "Capture/CaptureDesk.hpp"
#include "Capture/ProjectSourceList.hpp"
#include "Capture/ProjectSourcePlan.hpp"
#include "Capture/SourceBoard.hpp"
#include "Controllers/RecoveryController.hpp"
#include "Controllers/WindowRegistry.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryView.hpp"
#include "Library/StudioTracks.hpp"
#include "Studio/CameraMirrorStore.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Takes/IsoPlan.hpp"

#include <exception>

namespace ostrel {

std::vector<ResolvedSource> CaptureController::projectResolvedSources(const SourceBoard& sources)
{
    const std::uint32_t displayID
        = CameraMirrorStore::displayID(sources.picture(), sources.displays(), m_studio.windows.mainDisplay());
    const std::vector<ProjectStudioSource> studio = ProjectSourcePlan::studio(sources, displayID);
    ProjectSourceList list = ProjectSourceList::load(SourceBoard::defaultHome(), FileManager::standard());
    if (!list.seeded) {
        list.seed(studio);
        if (auto failure = list.save(SourceBoard::defaultHome(), FileManager::standard()))
            noteCapture(std::move(*failure));
    }
    return ProjectSourcePlan::resolve(list.picks, studio, ProjectSourcePlan::available(sources));
}

void CaptureController::attachRecordingTracks(const std::string& path)
{
    FileManager& files = FileManager::standard();
    const std::filesystem::path movie(path);
    try {
        (void)LibraryDesk::attachRecordingTracks(LegacyPaths {SourceBoard::defaultHome()}, path,
            IsoPlan::readSession(movie.parent_path(), files), CaptureDesk::projectID(movie, files), files);
        m_studio.reloadCatalog();
    } catch (const std::exception& error) {
        m_studio.recovery.setMessage(StoredFile::failure(error));
    }
}

} // namespace ostrel
