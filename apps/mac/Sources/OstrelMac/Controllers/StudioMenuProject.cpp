// The project session's part of the recording flow: the sources a session start records, read from
// the window's source board and the stored source list, and the per-source tracks a saved session
// leaves in the catalog.
#include "Controllers/StudioMenu.hpp"

#include "Capture/CaptureDesk.hpp"
#include "Capture/ProjectSourceList.hpp"
#include "Capture/ProjectSourcePlan.hpp"
#include "Capture/SourceBoard.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryView.hpp"
#include "Library/StudioTracks.hpp"
#include "Studio/CameraMirrorStore.hpp"
#include "Support/FileManager.hpp"
#include "Takes/IsoPlan.hpp"

#include <exception>

namespace ostrel {

std::vector<ResolvedSource> StudioMenu::projectResolvedSources(const SourceBoard& sources)
{
    const std::uint32_t displayID
        = CameraMirrorStore::displayID(sources.picture(), sources.displays(), m_windows.mainDisplay());
    const std::vector<ProjectStudioSource> studio = ProjectSourcePlan::studio(sources, displayID);
    ProjectSourceList list = ProjectSourceList::load(home(), FileManager::standard());
    if (!list.seeded) {
        list.seed(studio);
        if (auto failure = list.save(home(), FileManager::standard()))
            setText(m_captureNote, std::move(*failure));
    }
    return ProjectSourcePlan::resolve(list.picks, studio, ProjectSourcePlan::available(sources));
}

void StudioMenu::attachRecordingTracks(const std::string& path)
{
    FileManager& files = FileManager::standard();
    const std::filesystem::path movie(path);
    try {
        (void)LibraryDesk::attachRecordingTracks(LegacyPaths {home()}, path,
            IsoPlan::readSession(movie.parent_path(), files), CaptureDesk::projectID(movie, files), files);
        reloadCatalog();
    } catch (const std::exception& error) {
        m_recovery.setMessage(error.what());
    }
}

} // namespace ostrel
