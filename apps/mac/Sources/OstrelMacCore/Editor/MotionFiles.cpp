/*
 * Locates a take's motion file, builds the spec an edit starts from, and re-projects the file
 * after its clicks change.
 */
#include "Editor/MotionFiles.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/FileManager.hpp"
#include "Support/EditorError.hpp"
#include "Takes/TakePaths.hpp"

namespace ostrel {

std::filesystem::path MotionFiles::sidecar(const std::filesystem::path& video)
{
    return TakePaths::sibling(video, HomeFiles::motion);
}

MotionSpec MotionFiles::startingSpec(const std::filesystem::path& video, const std::vector<ClickEvent>& events,
    const FileManager& fileManager)
{
    const auto own = sidecar(video);
    // The take's own spec comes back without being projected. A file that does not parse stops the
    // edit here, as falling through would start a new spec whose write replaces it.
    if (fileManager.isRegularFile(own)) {
        if (auto spec = MotionSpec::load(own, fileManager))
            return *spec;
        throw EditorError("the motion file beside this take could not be read");
    }
    MotionSpec spec;
    if (video.stem() != "bubble-mix") {
        if (auto shared = MotionSpec::load(video.parent_path() / "motion.json", fileManager))
            spec = std::move(*shared);
    }
    spec.project(events);
    return spec;
}

void MotionFiles::refreshSidecar(const std::filesystem::path& video, const std::vector<ClickEvent>& events,
    FileManager& fileManager)
{
    const auto file = sidecar(video);
    if (!fileManager.isRegularFile(file))
        return;
    // Unlike in startingSpec, an unreadable file is passed over in silence, so it does not fail
    // the caller.
    auto spec = MotionSpec::load(file, fileManager);
    if (!spec)
        return;
    spec->project(events);
    spec->write(file, fileManager);
}

} // namespace ostrel
