/*
 * Maps a stored preset onto compositor calls: resume() looks up the active preset and passes it to
 * apply(), which translates its scene and layout names.
 */
#include "Composite/StudioPresetApply.hpp"

#include "Composite/Compositor.hpp"
#include "Studio/StudioLayout.hpp"
#include "Studio/StudioPresetEdit.hpp"

#include <algorithm>

namespace ostrel {

std::optional<StudioPresetRecord> StudioPresetEdit::resume(const LegacyPaths& paths, Compositor& compositor,
    const FileManager& fileManager)
{
    const StudioPresetList list = load(paths, fileManager);
    const auto active = std::find_if(list.presets.begin(), list.presets.end(),
        [&](const StudioPresetRecord& preset) { return preset.id == list.activeID; });
    // An active id that matches no preset leaves the compositor untouched.
    if (active == list.presets.end())
        return std::nullopt;
    apply(*active, compositor);
    return *active;
}

void StudioPresetEdit::apply(const StudioPresetRecord& preset, Compositor& compositor)
{
    compositor.setMicNoiseReduction(preset.setup.micNoiseReduction.value_or(false));
    // This scene fixes the layout itself, so preset.layout is ignored.
    if (preset.scene == "camera") {
        compositor.setCameraEnabled(true);
        compositor.setLayout(StudioLayout::fullCamera);
        return;
    }
    // An unknown layout name keeps the current layout, and an unknown scene below keeps the
    // current camera switch.
    if (const auto layout = StudioLayout::fromCatalogName(preset.layout))
        compositor.setLayout(*layout);
    if (preset.scene == "screen")
        compositor.setCameraEnabled(false);
    else if (preset.scene == "screen_and_camera" || preset.scene == "both")
        compositor.setCameraEnabled(true);
}

} // namespace ostrel
