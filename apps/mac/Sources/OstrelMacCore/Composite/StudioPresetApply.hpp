// The studio presets' part that drives a compositor: restoring the active preset when a studio
// window starts and applying one preset's switches. It lives with the compositor it drives, so
// the preset store below (StudioPresetEdit) stays free of live objects. Main thread; never throws.
#pragma once

#include "Studio/StudioPresetRecord.hpp"

#include <optional>

namespace ostrel {

class Compositor;
class FileManager;
struct LegacyPaths;

namespace StudioPresetEdit {

// The active preset applied to the compositor when a studio window starts; none (and nothing
// applied) when no preset in the list is the active one. Writes nothing.
std::optional<StudioPresetRecord> resume(const LegacyPaths& paths, Compositor& compositor,
    const FileManager& fileManager);

// Applies noise reduction, the camera switch and the layout; the rest of the look and the devices
// are the callers' to apply.
void apply(const StudioPresetRecord& preset, Compositor& compositor);

} // namespace StudioPresetEdit
} // namespace ostrel
