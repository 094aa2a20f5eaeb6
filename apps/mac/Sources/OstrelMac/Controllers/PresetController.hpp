// Studio presets from the menu and the looks page, on the focused window: what a preset stores is
// gathered from that window's compositor and source board, and a loaded preset is applied back to
// it, its look once the smart layout has followed the pointer. It keeps the catalog's preset list
// for the menu and the note of the last operation. StudioMenu owns it and routes the menu's preset
// commands here.
//
// Main thread only. Every operation does nothing at all without a focused window; a store failure
// becomes `presetMessage`.
#pragma once

#include "App/AppMenu.hpp"
#include "Controllers/StudioConcern.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {

class DisplayPreview;
class BubbleController;
class LookController;
class MainExecutor;
class SourceBoard;
struct StudioPresetList;
struct StudioPresetRecord;
class WindowRegistry;
struct WindowStudio;

class PresetController final : public StudioConcern {
    Q_OBJECT
public:
    // What it reaches of the studio.
    struct Studio {
        MainExecutor& main;
        const WindowRegistry& windows;
        BubbleController& bubble;
        LookController& looks;
    };

    // Follows the smart layout to the display under the pointer on one window, then runs `done`
    // on the main thread. The shell's follow loop sets it; a loaded preset's look waits for it.
    using SmartFollower = std::function<void(const std::shared_ptr<DisplayPreview>&,
        const std::shared_ptr<SourceBoard>&, std::function<void()> done)>;

    explicit PresetController(Studio studio, QObject* parent = nullptr);

    [[nodiscard]] const std::vector<AppMenuPreset>& presets() const { return m_presets; }
    [[nodiscard]] const std::string& presetMessage() const { return m_presetMessage; }
    // Whether the message tells of an operation that was done ("Saved …"), not of one refused.
    [[nodiscard]] bool presetMessageIsDone() const { return m_presetMessageDone; }
    void setPresetMessage(std::string message)
    {
        m_presetMessageDone = false;
        setText(m_presetMessage, std::move(message));
    }
    void setSmartFollower(SmartFollower follower) { m_smartFollower = std::move(follower); }

    // Reads the catalog's preset list again.
    void reload();
    void addPreset();
    void loadPreset(const std::string& id);
    void updatePreset();
    void deletePreset();
    void renamePreset(const std::string& name, const std::string& id);

private:
    void remember(const StudioPresetList& list);
    // The message of an operation that was done.
    void noteDone(std::string message);
    // Applies a loaded preset's look once the smart layout has followed the pointer.
    void applyPresetLookLater(const WindowStudio& studio, const StudioPresetRecord& record);

    Studio m_studio;
    SmartFollower m_smartFollower;
    std::vector<AppMenuPreset> m_presets;
    std::string m_presetMessage;
    bool m_presetMessageDone = false;
};

} // namespace ostrel
