// What the studio reads of the catalog as a whole: its reload brings back the preset list, the
// crash-recovery offers, the shortcut bindings and the current project's prompter script, and
// syncs the bindings into the system-wide hot keys. StudioMenu owns it and reloads it when a window takes the focus; the settings panes that
// store a shortcut or the recording folder reload it, and the pages that show the record key read
// its bindings.
//
// Main thread only. A catalog that cannot be reconciled still shows what it holds.
#pragma once

#include "App/MenuKeys.hpp"
#include "Controllers/StudioConcern.hpp"

#include <functional>
#include <string>

namespace ostrel {

class GlobalShortcuts;
class PresetController;
class PrompterController;
class RecoveryController;
struct LibraryView;

class CatalogController final : public StudioConcern {
    Q_OBJECT
public:
    // What it reaches of the studio.
    struct Studio {
        PresetController& presets;
        RecoveryController& recovery;
        // The system-wide hot keys the bindings are synced into; none syncs nothing.
        GlobalShortcuts* hotKeys = nullptr;
        // Runs the command of a pressed hot key.
        std::function<void(const std::string& command)> perform;
        // Told the current project's stored prompter script; none tells nobody.
        PrompterController* prompter = nullptr;
    };

    explicit CatalogController(Studio studio, QObject* parent = nullptr);

    // The catalog's shortcut list: binding id to accelerator text.
    [[nodiscard]] const ShortcutBindings& bindings() const { return m_bindings; }
    // The system-wide hot keys the bindings are synced into; none when the studio has none.
    [[nodiscard]] const GlobalShortcuts* hotKeys() const { return m_studio.hotKeys; }

    // Reloads the preset list, the recovery offers, the shortcut bindings and the prompter script,
    // and syncs the hot keys.
    void reloadCatalog();
    // Shows the offers, the bindings and the prompter script of a view a catalog edit answered,
    // and syncs the hot keys, without reading the catalog again.
    void showCatalog(const LibraryView& view);

private:
    Studio m_studio;
    ShortcutBindings m_bindings;
};

} // namespace ostrel
