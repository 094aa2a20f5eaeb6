// Studio presets from the menu and the looks page, on the focused window: what a preset stores is
// gathered from that window's compositor and source board, and a loaded preset is applied back to
// it. Every operation does nothing at all without a focused window.
#include "Controllers/PresetController.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Home/LegacyPaths.hpp"
#include "Composite/StudioPresetApply.hpp"
#include "Controllers/BubbleController.hpp"
#include "Controllers/LookController.hpp"
#include "Controllers/WindowRegistry.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Support/FileManager.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"

#include <QPointer>

#include <exception>
#include <optional>
#include <utility>

namespace ostrel {

namespace {

// Each operation asks for the home anew instead of keeping it, so presets are read and written
// under the same folder the source board falls back to.
std::filesystem::path dataHome()
{
    return SourceBoard::defaultHome();
}

// The pointer points into `list`, so it holds only while that list lives unchanged. Null means no
// record has the id; with duplicates the first one wins.
const StudioPresetRecord* findPreset(const StudioPresetList& list, const std::string& id)
{
    for (const StudioPresetRecord& record : list.presets) {
        if (record.id == id)
            return &record;
    }
    return nullptr;
}

} // namespace

PresetController::PresetController(Studio studio, QObject* parent)
    : StudioConcern(parent)
    , m_studio(std::move(studio))
{
}

// The counterpart of setPresetMessage, which lowers the flag: text and flag are set together here,
// so a success sentence is not taken for a refusal.
void PresetController::noteDone(std::string message)
{
    m_presetMessageDone = true;
    setText(m_presetMessage, std::move(message));
}

// Replaces the whole menu list with the ids and names of `list`, in catalog order. The operations
// call it only with a list the store handed back, so a refused one leaves the menu as it was.
void PresetController::remember(const StudioPresetList& list)
{
    std::vector<AppMenuPreset> presets;
    presets.reserve(list.presets.size());
    for (const StudioPresetRecord& record : list.presets)
        presets.push_back({record.id, record.name});
    assign(m_presets, std::move(presets));
}

// Needs no focused window, as it reads only the catalog.
void PresetController::reload()
{
    remember(StudioPresetEdit::load(LegacyPaths {dataHome()}, FileManager::standard()));
}

void PresetController::addPreset()
{
    const auto studio = m_studio.windows.current();
    if (!studio)
        return;
    const Compositor& compositor = studio->preview->compositor();
    SourceBoard& sources = *studio->sources;
    // The number comes from the remembered list's length: with three presets the new one is
    // "Preset 4".
    const std::string name = "Preset " + std::to_string(m_presets.size() + 1);
    try {
        const StudioPresetList list = StudioPresetEdit::add(LegacyPaths {dataHome()}, name, compositor.layout(),
            compositor.isCameraEnabled(), sources.customNames(), sources.cameraIDForNewPreset(),
            sources.microphoneIDsForNewPreset(), m_studio.looks.lookSetupInUse(*studio->preview, sources), sources.smartScreens(),
            FileManager::standard());
        // The store returns the whole list, not the new record, so the record is found through the
        // list's active id.
        if (const StudioPresetRecord* added = findPreset(list, list.activeID))
            sources.showPreset(*added);
        remember(list);
        noteDone("Saved " + name);
        studio->preview->noteStudioChanged();
    } catch (const std::exception& error) {
        setPresetMessage(StoredFile::failure(error));
    }
    // Reached after a failure too, so the board and the counter move along with the error message.
    sources.presetsChanged();
    bump();
}

void PresetController::loadPreset(const std::string& id)
{
    const auto studio = m_studio.windows.current();
    if (!studio)
        return;
    Compositor& compositor = studio->preview->compositor();
    SourceBoard& sources = *studio->sources;
    // Refused before the catalog is touched, so the preset marked active there does not change
    // during a recording.
    if (isBusy(compositor)) {
        setPresetMessage("Stop the recording before loading a preset.");
        bump();
        return;
    }
    const std::filesystem::path home = dataHome();
    // Declared outside the try to keep two failures apart: if activating throws, it stays empty
    // and nothing is applied; if applying throws later, the catalog has already switched.
    std::optional<StudioPresetList> list;
    try {
        list = StudioPresetEdit::activate(LegacyPaths {home}, id, FileManager::standard());
    } catch (const std::exception& error) {
        setPresetMessage(StoredFile::failure(error));
    }
    if (list) {
        // The catalog holds the preset as active from here on: the menu and the window show that
        // whatever applying it to the window does, and a failure below is reported, not hidden.
        remember(*list);
        // Points into `list`, which outlives its use here. Null when the returned list lacks the
        // id: the device and look steps are then skipped.
        const StudioPresetRecord* record = findPreset(*list, id);
        if (record)
            sources.showPreset(*record);
        try {
            if (record) {
                // Must come before the layout name is read below: the devices are picked for the
                // preset's layout, not for the one the window had until now.
                StudioPresetEdit::apply(*record, compositor);
                sources.reloadSmartScreens(home);
                const std::string layout(compositor.layout().catalogName());
                sources.usePresetDevices(*record, layout, home);
                sources.releaseSecondCameraMatchingProgram(layout, home);
                // Devices start last, once the preset's choice is made and the second camera has
                // been dealt with.
                studio->startDevices();
            }
            // A successful load leaves no sentence, only an empty message.
            setPresetMessage("");
            m_studio.bubble.noteBubbleContext(home, /*replacingSize=*/true);
            if (record)
                applyPresetLookLater(*studio, *record);
            studio->preview->noteStudioChanged();
        } catch (const std::exception& error) {
            setPresetMessage(StoredFile::failure(error));
        }
    }
    sources.presetsChanged();
    bump();
}

// The id and setup are copied into the callback because `record` belongs to loadPreset's local
// list, which may be gone when it runs. The weak pointers keep a waiting look from holding a
// closed window's preview and board alive.
void PresetController::applyPresetLookLater(const WindowStudio& studio, const StudioPresetRecord& record)
{
    const std::optional<std::string> window = m_studio.windows.focused();
    const std::weak_ptr<DisplayPreview> preview = studio.preview;
    const std::weak_ptr<SourceBoard> sources = studio.sources;
    QPointer<PresetController> self(this);
    // The look waits for the smart layout to settle on its display; a preset loaded meanwhile, a
    // change of focus or a recording or stream that began keeps it off.
    auto apply = [self, window, preview, sources, id = record.id, setup = record.setup] {
        const auto shown = preview.lock();
        const auto board = sources.lock();
        // With A loaded and then B before A's look ran, the board's active id is B, so A's
        // callback stops here and only B's look is applied.
        if (!self || !shown || !board || board->activePresetID() != id || self->m_studio.windows.focused() != window)
            return;
        const auto studio = self->m_studio.windows.current();
        // applyLookSetup is given no window, so the focused window must still have the very
        // preview the preset was loaded into.
        if (!studio || studio->preview != shown || isBusy(shown->compositor()))
            return;
        self->m_studio.looks.applyLookSetup(setup);
        self->m_studio.looks.applyLookCapture(setup, *shown, *board);
    };
    if (m_smartFollower)
        m_smartFollower(studio.preview, studio.sources, std::move(apply));
    else
        m_studio.main.post(std::move(apply));
}

void PresetController::updatePreset()
{
    const auto studio = m_studio.windows.current();
    if (!studio)
        return;
    const Compositor& compositor = studio->preview->compositor();
    SourceBoard& sources = *studio->sources;
    const LegacyPaths paths {dataHome()};
    const std::string id = sources.activePresetID();
    // Checks the catalog as stored now, not the remembered menu list. The loaded list is a
    // temporary, so the result is only tested for null and not kept.
    if (!findPreset(StudioPresetEdit::load(paths, FileManager::standard()), id)) {
        setPresetMessage("Choose a preset to update.");
        bump();
        return;
    }
    try {
        // Names, camera and microphones come from other getters than in addPreset; the two sets
        // are not interchangeable.
        const StudioPresetList list = StudioPresetEdit::update(paths, id, compositor.layout(),
            compositor.isCameraEnabled(), sources.namesKeptOnUpdate(), sources.persistedCameraID(),
            sources.persistedMicrophoneIDs(), m_studio.looks.lookSetupInUse(*studio->preview, sources), sources.smartScreens(),
            FileManager::standard());
        const StudioPresetRecord* record = findPreset(list, id);
        if (record)
            sources.showPreset(*record);
        remember(list);
        noteDone("Updated " + (record ? record->name : std::string("preset")));
        studio->preview->noteStudioChanged();
    } catch (const std::exception& error) {
        setPresetMessage(StoredFile::failure(error));
    }
    sources.presetsChanged();
    bump();
}

void PresetController::deletePreset()
{
    const auto studio = m_studio.windows.current();
    if (!studio)
        return;
    SourceBoard& sources = *studio->sources;
    const std::string id = sources.activePresetID();
    if (id.empty())
        return;
    // Looked up before the removal, as the list remembered afterwards no longer has the name.
    std::string name = "preset";
    for (const AppMenuPreset& preset : m_presets) {
        if (preset.id == id) {
            name = preset.name;
            break;
        }
    }
    try {
        const StudioPresetList list = StudioPresetEdit::remove(LegacyPaths {dataHome()}, id, FileManager::standard());
        // Cleared only once the store has removed the preset: if that throws, the window keeps
        // showing it.
        if (sources.activePresetID() == id)
            sources.clearPreset();
        remember(list);
        noteDone("Deleted " + name);
    } catch (const std::exception& error) {
        setPresetMessage(StoredFile::failure(error));
    }
    sources.presetsChanged();
    bump();
}

void PresetController::renamePreset(const std::string& name, const std::string& id)
{
    if (!m_studio.windows.current())
        return;
    const std::string key = trimmed(id);
    if (key.empty())
        return;
    try {
        // The store gets the name as typed; only the note trims it, so " Talk " reads "Renamed
        // Talk".
        remember(StudioPresetEdit::rename(LegacyPaths {dataHome()}, key, name, FileManager::standard()));
        noteDone("Renamed " + trimmed(name));
    } catch (const std::exception& error) {
        setPresetMessage(StoredFile::failure(error));
    }
    if (const auto studio = m_studio.windows.current())
        studio->sources->presetsChanged();
    bump();
}

} // namespace ostrel
