/*
 * Brings the preview's compositor in line with the mirror flag stored for the display that the
 * capture choice resolves to. The two shorter overloads only gather the picture, the displays and
 * the main display's id; the last one does the work.
 */
#include "Capture/CameraMirrorDesk.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Platform/Displays/MainDisplay.hpp"
#include "Studio/CameraMirrorStore.hpp"
#include "Support/FileManager.hpp"

namespace ostrel {

void CameraMirrorDesk::apply(const SourceBoard& sources, DisplayPreview& preview, const std::filesystem::path& home,
    const MainDisplay& mainDisplay, const FileManager& fileManager)
{
    apply(sources.picture(), sources.displays(), preview, mainDisplay.id(), home, fileManager);
}

void CameraMirrorDesk::apply(const SourceBoard& sources, DisplayPreview& preview, const std::filesystem::path& home)
{
    apply(sources, preview, home, MainDisplay::standard(), FileManager::standard());
}

void CameraMirrorDesk::apply(const CaptureChoice::Picture& picture, const std::vector<ListedDisplay>& displays,
    DisplayPreview& preview, std::uint32_t mainID, const std::filesystem::path& home,
    const FileManager& fileManager)
{
    const bool mirrored = CameraMirrorStore::load(CameraMirrorStore::displayID(picture, displays, mainID), home,
        fileManager);
    Compositor& compositor = preview.compositor();
    // A flag that already matches leaves the studio revision alone, so repeated calls are cheap.
    // On a change the flag is set before the revision is raised, so that a reader of the new
    // revision finds the new flag.
    if (compositor.isCameraMirrored() == mirrored)
        return;
    compositor.setCameraMirrored(mirrored);
    preview.raiseStudioRevision();
}

} // namespace ostrel
