// Studio presets from the menu and the looks page, on the focused window: what a preset stores is
// gathered from that window's compositor and source board, and a loaded preset is applied back to
// it. Every operation does nothing at all without a focused window.
#include "Controllers/StudioMenu.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Home/LegacyPaths.hpp"
#include "Composite/StudioPresetApply.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Support/FileManager.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/Text.hpp"

#include <QPointer>

#include <exception>
#include <optional>

namespace ostrel {

namespace {

// The result points into the list passed in, so it is valid only while that list lives unchanged.
// It is null when no record has the id.
const StudioPresetRecord* findPreset(const StudioPresetList& list, const std::string& id)
{
    for (const StudioPresetRecord& record : list.presets) {
        if (record.id == id)
            return &record;
    }
    return nullptr;
}

} // namespace

// Stores the focused window's present state as a new preset. Whether the store succeeds or throws,
// the outcome goes into m_presetMessage and both presetsChanged and bump still run, so the message
// gets shown.
void StudioMenu::addPreset()
{
    const auto studio = current();
    if (!studio)
        return;
    const Compositor& compositor = studio->preview->compositor();
    SourceBoard& sources = *studio->sources;
    // Numbered by count: with two presets held, the new one is "Preset 3".
    const std::string name = "Preset " + std::to_string(m_presets.size() + 1);
    try {
        const StudioPresetList list = StudioPresetEdit::add(LegacyPaths {home()}, name, compositor.layout(),
            compositor.isCameraEnabled(), sources.customNames(), sources.cameraIDForNewPreset(),
            sources.microphoneIDsForNewPreset(), lookSetupInUse(*studio->preview, sources), sources.smartScreens(),
            FileManager::standard());
        // The new record is found through activeID, which relies on add making the preset it
        // stored the active one.
        if (const StudioPresetRecord* added = findPreset(list, list.activeID))
            sources.showPreset(*added);
        // Reached only if add did not throw, so a failed save leaves the remembered list as it
        // was.
        remember(list);
        setText(m_presetMessage, "Saved " + name);
        studio->preview->noteStudioChanged();
    } catch (const std::exception& error) {
        setText(m_presetMessage, error.what());
    }
    sources.presetsChanged();
    bump();
}

// Works in two stages with separate error handling: first the preset is made active in the store,
// then it is applied to the window. The look itself follows later through applyPresetLookLater.
void StudioMenu::loadPreset(const std::string& id)
{
    const auto studio = current();
    if (!studio)
        return;
    Compositor& compositor = studio->preview->compositor();
    SourceBoard& sources = *studio->sources;
    // Loading would change layout and devices under a running recording, so it is refused with a
    // message before anything is stored.
    if (isBusy(compositor)) {
        setText(m_presetMessage, "Stop the recording before loading a preset.");
        bump();
        return;
    }
    const std::filesystem::path home = StudioMenu::home();
    // Stays empty if activation throws, which skips the whole second stage and leaves the window
    // as it was.
    std::optional<StudioPresetList> list;
    try {
        list = StudioPresetEdit::activate(LegacyPaths {home}, id, FileManager::standard());
    } catch (const std::exception& error) {
        setText(m_presetMessage, error.what());
    }
    if (list) {
        // The catalog holds the preset as active from here on: the menu and the window show that
        // whatever applying it to the window does, and a failure below is reported, not hidden.
        remember(*list);
        const StudioPresetRecord* record = findPreset(*list, id);
        if (record)
            sources.showPreset(*record);
        try {
            if (record) {
                StudioPresetEdit::apply(*record, compositor);
                sources.reloadSmartScreens(home);
                // Read after apply, so this is the preset's layout and not the one shown before;
                // the device steps below depend on it.
                const std::string layout(compositor.layout().catalogName());
                sources.usePresetDevices(*record, layout, home);
                sources.releaseSecondCameraMatchingProgram(layout, home);
                // Comes after the preset's devices are chosen and a clashing second camera is
                // released, so that what starts is the final selection.
                startDevices(*studio);
            }
            // Clears an older message, but a throw from the steps below still puts its own text
            // here.
            setText(m_presetMessage, "");
            noteBubbleContext(home, /*replacingSize=*/true);
            if (record)
                applyPresetLookLater(*studio, *record);
            studio->preview->noteStudioChanged();
        } catch (const std::exception& error) {
            setText(m_presetMessage, error.what());
        }
    }
    sources.presetsChanged();
    bump();
}

// Packs the rest of the look into a callback that may run much later. It copies the id and setup,
// because the record lives in the caller's list, and holds the preview and board weakly so that
// waiting does not keep a closed window's objects alive.
void StudioMenu::applyPresetLookLater(const WindowStudio& studio, const StudioPresetRecord& record)
{
    const std::optional<std::string> window = m_focus.focused;
    const std::weak_ptr<DisplayPreview> preview = studio.preview;
    const std::weak_ptr<SourceBoard> sources = studio.sources;
    QPointer<StudioMenu> self(this);
    // The look waits for the smart layout to settle on its display; a preset loaded meanwhile, a
    // change of focus or a recording or stream that began keeps it off.
    auto apply = [self, window, preview, sources, id = record.id, setup = record.setup] {
        const auto shown = preview.lock();
        const auto board = sources.lock();
        // Loading preset B while A's look still waits changes the board's active id, so A's
        // callback stops here and B's look is not overwritten.
        if (!self || !shown || !board || board->activePresetID() != id || self->m_focus.focused != window)
            return;
        const auto studio = self->current();
        // applyLookSetup works on the focused window and applyLookCapture on the captured one;
        // this check makes sure both are the same.
        if (!studio || studio->preview != shown || self->isBusy(shown->compositor()))
            return;
        self->applyLookSetup(setup);
        self->applyLookCapture(setup, *shown, *board);
    };
    // If a follower is set it receives the callback and decides when to run it; otherwise the main
    // executor runs it after the current work.
    if (m_smartFollower)
        m_smartFollower(studio.preview, studio.sources, std::move(apply));
    else
        m_services.main.post(std::move(apply));
}

// Overwrites the active preset with the window's present state. Unlike addPreset, it takes the
// names and device ids the board keeps for an update, not those meant for a new preset.
void StudioMenu::updatePreset()
{
    const auto studio = current();
    if (!studio)
        return;
    const Compositor& compositor = studio->preview->compositor();
    SourceBoard& sources = *studio->sources;
    const LegacyPaths paths {home()};
    const std::string id = sources.activePresetID();
    // Checked against the stored list and not against m_presets, so an empty id or a preset that
    // is gone from the store ends in a message instead of an update.
    if (!findPreset(StudioPresetEdit::load(paths, FileManager::standard()), id)) {
        setText(m_presetMessage, "Choose a preset to update.");
        bump();
        return;
    }
    try {
        const StudioPresetList list = StudioPresetEdit::update(paths, id, compositor.layout(),
            compositor.isCameraEnabled(), sources.namesKeptOnUpdate(), sources.persistedCameraID(),
            sources.persistedMicrophoneIDs(), lookSetupInUse(*studio->preview, sources), sources.smartScreens(),
            FileManager::standard());
        const StudioPresetRecord* record = findPreset(list, id);
        if (record)
            sources.showPreset(*record);
        remember(list);
        setText(m_presetMessage, "Updated " + (record ? record->name : std::string("preset")));
        studio->preview->noteStudioChanged();
    } catch (const std::exception& error) {
        setText(m_presetMessage, error.what());
    }
    sources.presetsChanged();
    bump();
}

// Removes the preset the focused window has active; with none active it leaves without a message.
void StudioMenu::deletePreset()
{
    const auto studio = current();
    if (!studio)
        return;
    SourceBoard& sources = *studio->sources;
    const std::string id = sources.activePresetID();
    if (id.empty())
        return;
    // Looked up before the removal, since m_presets may no longer list the preset once remember
    // has run. "preset" stands in when the id is not found.
    std::string name = "preset";
    for (const AppMenuPreset& preset : m_presets) {
        if (preset.id == id) {
            name = preset.name;
            break;
        }
    }
    try {
        const StudioPresetList list = StudioPresetEdit::remove(LegacyPaths {home()}, id, FileManager::standard());
        if (sources.activePresetID() == id)
            sources.clearPreset();
        remember(list);
        setText(m_presetMessage, "Deleted " + name);
    } catch (const std::exception& error) {
        setText(m_presetMessage, error.what());
    }
    sources.presetsChanged();
    bump();
}

// Takes the id from the caller, so it can rename a preset that is not the active one. It still
// requires a focused window.
void StudioMenu::renamePreset(const std::string& name, const std::string& id)
{
    if (!current())
        return;
    // An id of blanks alone trims to nothing and is ignored without a message.
    const std::string key = trimmed(id);
    if (key.empty())
        return;
    try {
        // If rename throws, remember is not reached and the old list stays; the error text becomes
        // the message.
        remember(StudioPresetEdit::rename(LegacyPaths {home()}, key, name, FileManager::standard()));
        setText(m_presetMessage, "Renamed " + trimmed(name));
    } catch (const std::exception& error) {
        setText(m_presetMessage, error.what());
    }
    if (const auto studio = current())
        studio->sources->presetsChanged();
    bump();
}

} // namespace ostrel
