/*
 * Carries a frame fit between the store and a preview's compositor, under a key built from the
 * board's picture and displays. apply() reads and remember() writes under that key, so both must
 * build it alike or a saved fit would not be found again. The shorter overloads supply the
 * standard file manager.
 */
#include "Capture/FrameFitDesk.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Studio/FrameFitStore.hpp"
#include "Support/FileManager.hpp"

namespace ostrel {

bool FrameFitDesk::allowsChange(bool recording, bool publishing)
{
    return !recording && !publishing;
}

void FrameFitDesk::apply(const SourceBoard& sources, DisplayPreview& preview, const std::filesystem::path& home,
    const FileManager& fileManager)
{
    Compositor& compositor = preview.compositor();
    if (!allowsChange(compositor.isRecording(), compositor.isPublishing()))
        return;
    const std::string key = FrameFitStore::key(sources.picture(), sources.displays());
    const FramePicture picture = FrameFitStore::load(home, fileManager).picture(key);
    // The store is read on each permitted call, but an equal picture leaves the compositor and the
    // studio revision untouched.
    if (picture == compositor.framePicture())
        return;
    compositor.setFrame(picture);
    preview.raiseStudioRevision();
}

void FrameFitDesk::apply(const SourceBoard& sources, DisplayPreview& preview, const std::filesystem::path& home)
{
    apply(sources, preview, home, FileManager::standard());
}

// Saves what the compositor holds now, so the user's change must be set there first.
std::optional<std::string> FrameFitDesk::remember(const SourceBoard& sources, const DisplayPreview& preview,
    const std::filesystem::path& home, FileManager& fileManager)
{
    const std::string key = FrameFitStore::key(sources.picture(), sources.displays());
    return FrameFitStore::save(preview.compositor().framePicture(), key, home, fileManager);
}

std::optional<std::string> FrameFitDesk::remember(const SourceBoard& sources, const DisplayPreview& preview,
    const std::filesystem::path& home)
{
    return remember(sources, preview, home, FileManager::standard());
}

} // namespace ostrel
