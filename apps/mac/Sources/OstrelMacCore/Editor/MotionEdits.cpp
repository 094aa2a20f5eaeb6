/*
 * Changes the motion presets of a take's clicks and undoes such changes, with reads for display
 * beside them. Placing and removing run inside the take's gate: load the clicked document, build
 * the starting spec, edit it in memory, write it, and answer a MotionApply with the clicks and
 * specs before and after. Undo works from the earlier spec and the created flag of that answer,
 * under the same gate. The display reads treat a missing or unreadable file as no presets.
 */
#include "Editor/MotionEdits.hpp"

#include "Editor/ClickZoomWriteDetail.hpp"
#include "Editor/MotionFiles.hpp"
#include "Support/EditorError.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakeGates.hpp"

#include <algorithm>

namespace fs = std::filesystem;

namespace ostrel {

// A folder of that name does not count as a motion file, so undo will not remove one.
static bool hasMotionFile(const fs::path& video, const FileManager& fileManager)
{
    const auto file = MotionFiles::sidecar(video);
    return fileManager.exists(file) && !fileManager.isDirectory(file);
}

// Steps shared by placing and removing, under the gate: the take on disk and its recorded clicks.
static TimelineDocument clickedDocument(const fs::path& video, const FileManager& fileManager)
{
    if (!TakeEditor::isOnDisk(video, fileManager))
        throw EditorError(std::string(TakeEditor::notOnDisk));
    auto document = detail::recordedTimeline(video, fileManager);
    if (!document || document->events.empty())
        throw EditorError("this take has no recorded clicks");
    return std::move(*document);
}

MotionApply TakeEditor::applyMotion(const fs::path& video, const std::string& preset, const std::string& id, FileManager& fileManager)
{
    return TakeGates::shared().run(video, [&] {
        auto document = clickedDocument(video, fileManager);
        // Looked up before the write, because afterwards the file exists either way and
        // createdSidecar would be false.
        const bool present = hasMotionFile(video, fileManager);
        MotionApply result;
        result.previous = document.events;
        result.spec = MotionFiles::startingSpec(video, document.events, fileManager);
        // Set when the take had its own file; a spec begun from the shared file or from nothing
        // leaves it empty, so undo deletes rather than rewrites.
        if (present)
            result.earlier = result.spec;
        result.saved = document.events;
        result.spec.apply(result.saved, preset, id);
        document.events = result.saved;
        // The flag says whether the preset changed the clicks themselves; one that leaves them
        // equal to the previous list passes false.
        detail::writeClicksThenMotion(video, document, result.saved != result.previous, fileManager,
            [&] { result.spec.write(MotionFiles::sidecar(video), fileManager); });
        result.createdSidecar = !present;
        return result;
    });
}

MotionApply TakeEditor::removeMotion(const fs::path& video, const std::string& id, FileManager& fileManager)
{
    return TakeGates::shared().run(video, [&] {
        const auto document = clickedDocument(video, fileManager);
        const auto marker = trimmed(id);
        if (marker.empty())
            throw EditorError("name one marker");
        if (std::none_of(document.events.begin(), document.events.end(), [&](const auto& event) { return event.id == marker; }))
            throw EditorError("no marker " + marker);
        const bool present = hasMotionFile(video, fileManager);
        MotionApply result;
        result.previous = result.saved = document.events;
        result.spec = MotionFiles::startingSpec(video, document.events, fileManager);
        if (present)
            result.earlier = result.spec;
        // Click zooms stay because they belong to the click's own zoom in the timeline, which
        // removal does not write. A click with only a zoom therefore counts zero removed and is
        // refused before the file is touched.
        const auto removed = std::erase_if(result.spec.instances,
            [&](const auto& instance) { return instance.markerId == marker && instance.preset != "click-zoom"; });
        if (removed == 0)
            throw EditorError("that click has no motion preset");
        result.spec.project(document.events);
        result.spec.write(MotionFiles::sidecar(video), fileManager);
        result.createdSidecar = !present;
        return result;
    });
}

void TakeEditor::restoreMotion(const fs::path& video, const std::optional<MotionSpec>& earlier, bool createdSidecar,
    FileManager& fileManager)
{
    TakeGates::shared().run(video, [&] {
        if (!isOnDisk(video, fileManager))
            throw EditorError(std::string(notOnDisk));
        // A created file had no earlier content, so deleting it is the whole undo; a file already
        // gone is accepted.
        if (createdSidecar) {
            if (hasMotionFile(video, fileManager))
                fileManager.removeItem(MotionFiles::sidecar(video));
            return;
        }
        if (earlier)
            earlier->write(MotionFiles::sidecar(video), fileManager);
    });
}

static std::optional<MotionSpec> readableSpec(const fs::path& video, const FileManager& fileManager)
{
    if (!hasMotionFile(video, fileManager))
        return std::nullopt;
    return MotionSpec::load(MotionFiles::sidecar(video), fileManager);
}

std::string TakeEditor::motionSummary(const fs::path& video, const FileManager& fileManager)
{
    const auto spec = readableSpec(video, fileManager);
    return spec ? spec->line() : std::string();
}

std::vector<MotionInstance> TakeEditor::motionPicture(const fs::path& video, const FileManager& fileManager)
{
    const auto spec = readableSpec(video, fileManager);
    return spec ? spec->instances : std::vector<MotionInstance>{};
}

} // namespace ostrel
