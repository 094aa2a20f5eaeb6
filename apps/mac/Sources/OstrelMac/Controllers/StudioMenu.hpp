// The application-wide studio controller that every main window, page and the menu bar share: the
// router of the studio's concerns. The open windows with their focus and pages, the capture phase
// with the live program take, the camera bubble, the looks and framing, the presets, the output
// with its codec, the crash-recovery offers, the prompter and the virtual camera are controllers of
// their own, each with its own `changed`, that this one owns and routes to, as are the page switches
// and the catalog with its shortcut bindings; their changes are passed on as its own, so the menu
// bar and the shell redraw with them. It keeps only what joins them: the looks page's folds and
// the change counter. Every menu item, in-app shortcut and hot key ends in perform(); the change
// counter `tick` rises after almost every command so that views redraw even when only objects
// outside the controller (a compositor, a preview, a source board) changed. Views read it and
// redraw on `changed`, which is raised only by real changes: a text field assigned the text it
// holds stays quiet. A page takes the concerns it uses, not this router.
//
// Main thread only. No failure leaves an operation: refusals are silent or become the status
// lines, store failures become the message field of the command's area. Every store call uses the
// data home of SourceBoard::defaultHome() and the standard file manager.
#pragma once

#include "App/AppMenu.hpp"
#include "App/ShellModel.hpp"
#include "App/StudioChrome.hpp"
#include "Composite/IsoSink.hpp"
#include "Controllers/BubbleController.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/CatalogController.hpp"
#include "Controllers/FieldChange.hpp"
#include "Controllers/LookController.hpp"
#include "Controllers/OutputController.hpp"
#include "Controllers/PageOpener.hpp"
#include "Controllers/PresetController.hpp"
#include "Controllers/PrompterController.hpp"
#include "Controllers/RecoveryController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Controllers/VirtualCameraController.hpp"
#include "Controllers/WindowRegistry.hpp"
#include "Controllers/WindowStudio.hpp"
#include "Live/GoLiveStatus.hpp"
#include "Studio/StudioFoldDesk.hpp"

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class BackgroundTasks;
class ClickPoller;
class Clock;
class Compositor;
class DisplayPreview;
class GlobalShortcuts;
struct IsoRequest;
class MainDisplay;
class MainExecutor;
class MainTimer;
class NotificationCenter;
class SourceBoard;
class UserDefaults;
class VirtualCameraOutput;
class VirtualCameraSettings;

class StudioMenu final : public StudioChanges {
    Q_OBJECT
public:
    // What the controller reaches of the platform and the application.
    struct Services {
        MainExecutor& main;
        MainTimer& timer;
        BackgroundTasks& background;
        Clock& clock;
        UserDefaults& defaults;
        const MainDisplay& mainDisplay;
        std::shared_ptr<NotificationCenter> notifications;
        // Makes the click and key poller of an adopted recording; none records no clicks.
        std::function<std::unique_ptr<ClickPoller>(Compositor&)> makeClickPoller;
        // The system-wide hot keys the catalog's bindings are synced into; none syncs nothing.
        GlobalShortcuts* hotKeys = nullptr;
        // The application's virtual camera switch; none: no window ever delivers.
        VirtualCameraSettings* virtualCamera = nullptr;
        // The output each new delivery writes into; none: the camera service's sink stream.
        std::function<std::shared_ptr<VirtualCameraOutput>()> makeVirtualCameraOutput;
        // Makes the per-source capture of a project session over the application's devices; none:
        // a project session cannot start.
        std::function<IsoSinkFactory(IsoRequest)> makeIsoSink;
    };

    // The running application's services: the Qt main loop, detached background work, the
    // system clock and user defaults, the X server's main display; no poller, no hot keys.
    [[nodiscard]] static Services standardServices();

    explicit StudioMenu(QObject* parent = nullptr);
    StudioMenu(Services services, QObject* parent = nullptr);
    ~StudioMenu() override;

    // --- Observed state. ---
    // The looks page's open and closed folds.
    [[nodiscard]] StudioFoldDesk& folds() { return m_folds; }
    [[nodiscard]] const ShortcutBindings& bindings() const { return m_catalog.bindings(); }

    // --- Window registry (the shell window calls these). ---
    // A main window appeared with its capture objects; replaces an earlier record of the window.
    void attach(const std::string& id, const WindowStudio& studio);
    // The window became the key window; one that has not attached yet becomes the pending focus.
    void focus(const std::string& id);
    // The window disappeared: settles what it owned, forgets its record, page and focus.
    void detach(const std::string& id);
    // Settles the count-down, the held capture and the virtual camera of a closing window; a second
    // call for the same window finds nothing left. The recording itself is stopped by the window.
    void noteOwnerClosed(const std::string& id);

    // The record page the window's record row opens: the page last remembered (record-mode.txt).
    [[nodiscard]] ShellSection recordPage() const;
    // What a window's navigation rail shows: its page, the capture phase and whether the
    // compositor of `preview` records or publishes right now.
    [[nodiscard]] NavRailReading railReading(const std::string& window, const DisplayPreview& preview) const;

    // --- Pages and commands. ---
    // Runs one command id of the menus, shortcuts and hot keys; unknown ids do nothing at all.
    void perform(const std::string& id, LiveProgram::ExplicitStop liveStop);
    // The page switches: PageOpener::open and PageOpener::show.
    void open(ShellSection section, const std::string& window) { m_pages.open(section, window); }
    void show(ShellSection section, const std::string& window, bool reviewing)
    {
        m_pages.show(section, window, reviewing);
    }
    // A page of the focused window by its menu name; "review" opens the newest take for review once
    // the search for it, off the main thread, has come back.
    void openScreen(const std::string& name);
    // The focused window shows the display of that id (decimal), as a pick in its screen picker.
    void pickDisplay(std::string_view id);
    // The quick page's record button; the menu's, hot key's and studio page's record command.
    void pressQuick() { m_captures.pressQuick(); }
    void toggleRecord() { m_captures.toggleRecord(); }
    // Leaves a finished review for the quick page.
    void finishReview() { m_captures.finishReview(); }
    void toggleCamera();
    void stopShortcut();
    void toggleLive(LiveProgram::ExplicitStop stop);
    // What the menu bar and the shortcut matcher need to know.
    [[nodiscard]] AppMenuState snapshot() const;
    // The captured display's title, or the captured window's label ("Window" when it is gone).
    [[nodiscard]] std::string screenLabel(const SourceBoard& sources) const;
    // The focused window's camera status; "Off" when it is empty or no window is focused.
    [[nodiscard]] std::string cameraLabel() const;

    // --- The catalog. ---
    // Reloads the preset list, the recovery offers and the shortcut bindings, and syncs the hot keys.
    void reloadCatalog() { m_catalog.reloadCatalog(); }
    // The system-wide hot keys the bindings are synced into; none when the controller has none.
    [[nodiscard]] const GlobalShortcuts* hotKeys() const { return m_catalog.hotKeys(); }

    // --- The concerns the studio routes to. ---
    // The capture phase with its status lines, the road of a take and the live program take.
    [[nodiscard]] CaptureController& captures() { return m_captures; }
    [[nodiscard]] const CaptureController& captures() const { return m_captures; }
    // The open main windows, the focus among them and the page each shows.
    [[nodiscard]] WindowRegistry& windows() { return m_windows; }
    [[nodiscard]] const WindowRegistry& windows() const { return m_windows; }
    // The camera bubble's look and place, and the layout switch.
    [[nodiscard]] BubbleController& bubble() { return m_bubble; }
    [[nodiscard]] const BubbleController& bubble() const { return m_bubble; }
    // Whole saved looks, the framing, noise reduction and the camera mirror.
    [[nodiscard]] LookController& looks() { return m_looks; }
    [[nodiscard]] const LookController& looks() const { return m_looks; }
    // The studio presets.
    [[nodiscard]] PresetController& presets() { return m_presets; }
    [[nodiscard]] const PresetController& presets() const { return m_presets; }
    [[nodiscard]] PrompterController& prompter() { return m_prompter; }
    [[nodiscard]] const PrompterController& prompter() const { return m_prompter; }
    // The output size, record pace and codec of what the focused window writes.
    [[nodiscard]] OutputController& output() { return m_output; }
    [[nodiscard]] const OutputController& output() const { return m_output; }
    // The crash-recovery offers and the recovery notes of takes.
    [[nodiscard]] RecoveryController& recovery() { return m_recovery; }
    [[nodiscard]] const RecoveryController& recovery() const { return m_recovery; }
    // The virtual camera: the focused window delivers while the switch says frames are wanted.
    [[nodiscard]] VirtualCameraController& virtualCamera() { return m_virtualCamera; }
    [[nodiscard]] const VirtualCameraController& virtualCamera() const { return m_virtualCamera; }
    // The catalog's reload, its shortcut bindings and the hot keys they are synced into.
    [[nodiscard]] CatalogController& catalog() { return m_catalog; }
    [[nodiscard]] const CatalogController& catalog() const { return m_catalog; }
    // The page switches of the windows.
    [[nodiscard]] PageOpener& pages() { return m_pages; }

private:
    void notify() { emit changed(); }
    template<typename T>
    void assign(T& field, T value)
    {
        if (changeField(field, std::move(value)))
            emit changed();
    }
    // A concern's `changed` is the studio's, and its commands raise the counter.
    void route(StudioConcern& concern)
    {
        connect(&concern, &StudioConcern::changed, this, &StudioMenu::notify);
        connect(&concern, &StudioConcern::commandRan, this, [this] { countCommand(); });
    }
    void noteChange(DisplayPreview& preview);
    [[nodiscard]] static std::filesystem::path home();
    // Review of the newest take (none: there is none) in the window focused now.
    void openReview(const std::optional<std::filesystem::path>& newest);

    Services m_services;
    std::uint64_t m_reviewAsks = 0; // counts the Review commands; only the latest one's search is shown

    StudioFoldDesk m_folds;
    // Declared in the order they reach each other.
    WindowRegistry m_windows;
    BubbleController m_bubble;
    OutputController m_output;
    LookController m_looks;
    PresetController m_presets;
    PrompterController m_prompter;
    RecoveryController m_recovery;
    VirtualCameraController m_virtualCamera;
    CatalogController m_catalog;
    CaptureController m_captures;
    PageOpener m_pages;
};

} // namespace ostrel
