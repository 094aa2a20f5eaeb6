// The application-wide studio controller that every main window, page and the menu bar share: the
// router of the studio's concerns. It keeps the registry of open main windows with the capture
// objects each one owns, the focus among them and the page each shows, and the studio state no
// single window owns: the one capture phase with its status lines, the camera bubble's look and
// place, the studio presets and the live program take. The output with its codec, the
// crash-recovery offers, the prompter and the virtual camera are controllers of their own, each with
// its own `changed`, that this one owns and routes to; their changes are passed on as its own, so
// the menu bar and the pages that take the whole studio redraw with them. Every menu item, in-app
// shortcut and hot key ends in perform(); the change counter `tick` rises after almost every
// command so that views redraw even when only objects outside the controller (a compositor, a
// preview, a source board) changed. Views read it and redraw on `changed`, which is raised only by
// real changes: a text field assigned the text it holds stays quiet.
//
// Main thread only. No failure leaves an operation: refusals are silent or become the status
// lines, store failures become the message field of the command's area. Work that waits (the
// count-down, a project start, the stop of a recording, a preset's device switch) runs as timers,
// background work or callbacks that come back to the main thread and drop out when the controller
// is gone or a generation has moved on. Every store call uses the data home of SourceBoard::defaultHome() and
// the standard file manager. The operations are split over StudioMenu*.cpp by area.
#pragma once

#include "App/AppMenu.hpp"
#include "App/FocusedWindows.hpp"
#include "App/RecordingStartFiles.hpp"
#include "App/ShellModel.hpp"
#include "App/StudioChrome.hpp"
#include "App/WindowPages.hpp"
#include "Capture/CaptureDesk.hpp"
#include "Composite/CameraBackground.hpp"
#include "Composite/IsoSink.hpp"
#include "Controllers/FieldChange.hpp"
#include "Controllers/OutputController.hpp"
#include "Controllers/PrompterController.hpp"
#include "Controllers/RecoveryController.hpp"
#include "Controllers/VirtualCameraController.hpp"
#include "Studio/RecordCodec.hpp"
#include "Live/GoLiveStatus.hpp"
#include "Studio/BubbleLayouts.hpp"
#include "Studio/BubbleScreen.hpp"
#include "Studio/BubbleShapeLook.hpp"
#include "Studio/CaptureChoice.hpp"
#include "Studio/CutoutQuality.hpp"
#include "Studio/FramePicture.hpp"
#include "Studio/LookSetup.hpp"
#include "Studio/OutputPick.hpp"
#include "Studio/RecordCodec.hpp"
#include "Studio/RecordPace.hpp"
#include "Studio/StudioFoldDesk.hpp"
#include "Studio/StudioPresetRecord.hpp"
#include "Takes/BubbleShape.hpp"
#include "Takes/CapturePhase.hpp"

#include <QObject>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class BackgroundTasks;
class CameraMicFeed;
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
struct ResolvedSource;
class SecondCameraFeed;
class SourceBoard;
class UserDefaults;
class VirtualCameraOutput;
class VirtualCameraSettings;

class StudioMenu final : public QObject {
    Q_OBJECT
public:
    // What one open main window owns; the window keeps the objects, the record refers to them.
    struct WindowStudio {
        std::shared_ptr<DisplayPreview> preview;
        std::shared_ptr<SourceBoard> sources;
        std::shared_ptr<CameraMicFeed> devices;
        std::shared_ptr<SecondCameraFeed> secondCamera;
    };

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
    [[nodiscard]] std::int64_t tick() const { return m_tick; }
    [[nodiscard]] const CapturePhase& capture() const { return m_capture; }
    [[nodiscard]] const WindowPages& pages() const { return m_pages; }
    [[nodiscard]] const FocusedWindows& focusedWindows() const { return m_focus; }
    [[nodiscard]] const std::string& recordNote() const { return m_recordNote; }
    [[nodiscard]] const std::string& captureNote() const { return m_captureNote; }
    [[nodiscard]] bool quickCountdown() const { return m_quickCountdown; }
    void setQuickCountdown(bool on);
    [[nodiscard]] StudioFoldDesk& folds() { return m_folds; }

    [[nodiscard]] BubbleLayouts::Point bubblePoint() const { return m_bubblePoint; }
    [[nodiscard]] double bubbleSize() const { return m_bubbleSize; }
    [[nodiscard]] BubbleShape bubbleShape() const { return m_bubbleShape; }
    [[nodiscard]] bool bubbleBorder() const { return m_bubbleBorder; }
    [[nodiscard]] const std::string& outlineColor() const { return m_outlineColor; }
    [[nodiscard]] double outlineWidth() const { return m_outlineWidth; }
    [[nodiscard]] const CameraBackground& background() const { return m_background; }
    [[nodiscard]] bool micNoiseReduction() const { return m_micNoiseReduction; }
    [[nodiscard]] CutoutQuality cutoutQuality() const { return m_cutoutQuality; }
    [[nodiscard]] const BubbleShapeLook::Paint& bubbleLook() const { return m_bubbleLook; }
    [[nodiscard]] bool rememberBubbleLayouts() const { return m_rememberBubbleLayouts; }
    [[nodiscard]] const std::string& bubbleMessage() const { return m_bubbleMessage; }
    // The import failure when there is one, else the focused compositor's background problem.
    [[nodiscard]] std::string backgroundProblem() const;

    [[nodiscard]] const std::optional<std::filesystem::path>& liveProgramURL() const { return m_liveProgramURL; }
    [[nodiscard]] const std::optional<std::string>& liveProgramWindow() const { return m_liveProgramWindow; }
    [[nodiscard]] const std::string& presetMessage() const { return m_presetMessage; }
    void setPresetMessage(std::string message) { setText(m_presetMessage, std::move(message)); }
    [[nodiscard]] const std::string& cameraMessage() const { return m_cameraMessage; }

    [[nodiscard]] const std::vector<AppMenuPreset>& presets() const { return m_presets; }
    [[nodiscard]] const ShortcutBindings& bindings() const { return m_bindings; }
    [[nodiscard]] const std::map<std::string, std::vector<std::uint32_t>>& bubbleCaptures() const { return m_bubbleCaptures; }

    // --- Window registry (the shell window calls these). ---
    // A main window appeared with its capture objects; replaces an earlier record of the window.
    void attach(const std::string& id, const WindowStudio& studio);
    // The window became the key window; one that has not attached yet becomes the pending focus.
    void focus(const std::string& id);
    // The window disappeared: settles what it owned, forgets its record, page and focus.
    void detach(const std::string& id);
    [[nodiscard]] bool isFocused(const std::string& id) const;
    // Settles the count-down, the held capture and the virtual camera of a closing window; a second
    // call for the same window finds nothing left. The recording itself is stopped by the window.
    void noteOwnerClosed(const std::string& id);

    // The focused window's record; none when no window is focused or it is not registered.
    [[nodiscard]] std::optional<WindowStudio> current() const;
    [[nodiscard]] std::optional<WindowStudio> window(const std::string& id) const;
    // The section of the focused window's page; the studio page when no window is focused.
    [[nodiscard]] ShellSection focusedSection() const;
    // The record page the window's record row opens: the page last remembered (record-mode.txt).
    [[nodiscard]] ShellSection recordPage() const;
    // What a window's navigation rail shows: its page, the capture phase and whether the
    // compositor of `preview` records or publishes right now.
    [[nodiscard]] NavRailReading railReading(const std::string& window, const DisplayPreview& preview) const;

    // --- Pages and commands. ---
    // Runs one command id of the menus, shortcuts and hot keys; unknown ids do nothing at all.
    void perform(const std::string& id, LiveProgram::ExplicitStop liveStop);
    // Switches a window to a page unless the capture forbids leaving its page (both status lines
    // then say why and the page stays); a record page is remembered in record-mode.txt (a failure
    // to save is ignored); the editor ends a review.
    void open(ShellSection section, const std::string& window);
    // Shows a page in a window; leaving a review for the quick page ends the review first.
    // Ignored for a window that is not attached, but `tick` still rises.
    void show(ShellSection section, const std::string& window, bool reviewing);
    // A page of the focused window by its menu name; "review" opens the newest take for review.
    void openScreen(const std::string& name);
    // The quick page's record button; the menu's, hot key's and studio page's record command.
    void pressQuick();
    void toggleRecord();
    // Leaves a finished review for the quick page.
    void finishReview();
    void toggleCamera();
    void stopShortcut();
    void toggleLive(LiveProgram::ExplicitStop stop);
    // What the menu bar and the shortcut matcher need to know.
    [[nodiscard]] AppMenuState snapshot() const;
    // The captured display's title, or the captured window's label ("Window" when it is gone).
    [[nodiscard]] std::string screenLabel(const SourceBoard& sources) const;
    // The focused window's camera status; "Off" when it is empty or no window is focused.
    [[nodiscard]] std::string cameraLabel() const;

    // --- The recording flow. ---
    // Carries out one answer of the capture rules; `openReview` says whether a saved quick take
    // opens in review.
    void apply(const CaptureOrder& order, bool openReview);
    // Stores the phase; a phase that drops the review of a take first closes that take's
    // crash-recovery entry in the catalog.
    void setCapture(CapturePhase phase);

    // --- The catalog. ---
    // Reloads the preset list, the recovery offers and the shortcut bindings, and syncs the hot keys.
    void reloadCatalog();
    // The system-wide hot keys the bindings are synced into; none when the controller has none.
    [[nodiscard]] const GlobalShortcuts* hotKeys() const { return m_services.hotKeys; }

    // --- Presets. ---
    void addPreset();
    void loadPreset(const std::string& id);
    void updatePreset();
    void deletePreset();
    void renamePreset(const std::string& name, const std::string& id);

    // --- The concerns the studio routes to. ---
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

    // --- The camera bubble's look. ---
    void setBubbleShape(BubbleShape shape, const std::filesystem::path& home);
    void setBubbleSize(double size, const std::filesystem::path& home);
    void setShapeField(BubbleShapeLook::Field field, double value, const std::filesystem::path& home);
    void setBubbleBorder(bool on, const std::filesystem::path& home);
    void setOutlineColor(const std::string& text, const std::filesystem::path& home);
    void setOutlineWidth(double width, const std::filesystem::path& home);
    void setBackground(const CameraBackground& background, const std::filesystem::path& home);
    void resetBubbleCorner(const std::filesystem::path& home);

    // --- The camera bubble's place. ---
    // True when the focused compositor draws a camera bubble that can be moved.
    [[nodiscard]] bool placesBubble() const;
    void moveBubble(BubbleLayouts::Point point, DisplayPreview& preview, std::uint32_t displayID,
        const std::filesystem::path& home);
    void nudgeBubble(double dx, double dy, const std::filesystem::path& home);
    void swapBubbleCorner(const std::filesystem::path& home);
    void setRememberBubbleLayouts(bool on, const std::filesystem::path& home);
    void noteBubbleContext(const std::filesystem::path& home, bool replacingSize);
    void setLayout(const std::string& name, const std::filesystem::path& home);
    void adoptFollowedDisplay(DisplayPreview& preview, const SourceBoard& sources,
        const std::optional<CaptureChoice::Picture>& leavingPicture, const std::filesystem::path& home);
    void noteBubbleCapture(const std::vector<std::uint32_t>& ids, const std::string& owner);
    // The listed display with that id as the bubble stores measure it; none for id 0, an unlisted
    // display or one without width.
    [[nodiscard]] std::optional<BubbleScreen> bubbleScreen(std::uint32_t id, const SourceBoard& sources) const;
    // The display whose per-display bubble settings the focused window uses; 1 without one.
    [[nodiscard]] std::uint32_t studioDisplayID() const;
    // The system's main display.
    [[nodiscard]] std::uint32_t mainDisplay() const;

    // --- Looks and framing. ---
    void applyLookSetup(const LookSetup& setup);
    // The capture part of a look on one window: noise reduction, then (unless it records or is
    // live) system sound, cursor and, when the sound changed, the stream.
    void applyLookCapture(const LookSetup& setup, DisplayPreview& preview, SourceBoard& sources);
    void setMicNoiseReduction(bool on, Compositor& compositor);
    void toggleCameraMirror(const std::filesystem::path& home);
    void setFrameFit(FrameFit fit);
    void setFillCrop(FillCrop crop);
    void setFillAspect(FillAspect aspect);
    void applyRememberedFrame(DisplayPreview* preview);
    [[nodiscard]] LookSetup lookSetupInUse(const DisplayPreview& preview, const SourceBoard& sources) const;

    // A settings pane stored something the controller's views show (a shortcut, the folder).
    void noteSettingsChanged() { bump(); }

    // --- The live program take and the stop of a window's live output. ---
    using StopDone = std::function<void(const std::optional<std::filesystem::path>& saved)>;
    [[nodiscard]] bool savesLiveProgram(const std::string& window) const;
    // A window's live output started or stopped outside a command (seen by its go-live page):
    // `tick` rises so the menu bar and other windows redraw.
    void noteLiveChanged() { bump(); }
    // Starts recording the program of a window that goes live; the take's movie, or none when it
    // did not start (another take, a recording or a count-down under way).
    std::optional<std::filesystem::path> openLiveProgram(const std::shared_ptr<DisplayPreview>& preview,
        const std::string& window);
    // Ends the take; `done` gets the saved movie when it was accepted. `discardEmpty` removes the
    // file of a take that did not save.
    void closeLiveProgram(const std::shared_ptr<DisplayPreview>& preview, const std::string& window,
        bool discardEmpty, StopDone done);
    // Ends going live on the window and settles its take; for a closing window or a quit it also
    // ends whatever the window records. `done` runs on the main thread once all of it has finished.
    void stopLive(const std::shared_ptr<DisplayPreview>& preview, const std::string& window,
        LiveProgram::ExplicitStop stop, StopDone done);
    // Settles the take of a window whose recording was stopped because it closed or the
    // application quits.
    void noteLiveProgramClosed(const std::string& window, const Compositor& compositor);

    // Follows the smart layout to the display under the pointer on one window, then runs `done`
    // on the main thread. The shell's follow loop and a preset's look task use it.
    using SmartFollower = std::function<void(const std::shared_ptr<DisplayPreview>&,
        const std::shared_ptr<SourceBoard>&, std::function<void()> done)>;
    void setSmartFollower(SmartFollower follower) { m_smartFollower = std::move(follower); }

signals:
    // Any field a view reads changed (the counter, the phase, the pages or a text).
    void changed();

private:
    void bump();
    void notify() { emit changed(); }
    template<typename T>
    void assign(T& field, T value)
    {
        if (changeField(field, std::move(value)))
            emit changed();
    }
    void setText(std::string& field, std::string text) { assign(field, std::move(text)); }
    // A concern's `changed` is the studio's, and its commands raise the counter.
    void route(StudioConcern& concern)
    {
        connect(&concern, &StudioConcern::changed, this, &StudioMenu::notify);
        connect(&concern, &StudioConcern::commandRan, this, [this] { ++m_tick; });
    }
    void noteChange(DisplayPreview& preview);
    [[nodiscard]] static std::filesystem::path home();
    // The recording folder that settings.json names, else the data folder.
    [[nodiscard]] static std::filesystem::path recordingFolder();
    [[nodiscard]] bool isBusy(const Compositor& compositor) const;
    void remember(const StudioPresetList& list);
    // The recording flow's recovery notes, kept by the recovery controller.
    void noteRecovery(const std::string& kind, const std::string& path) { m_recovery.note(kind, path); }
    void finishRecovery(const std::string& path) { m_recovery.finish(path); }
    // The window that owns `preview`, or none.
    [[nodiscard]] std::optional<std::string> windowOf(const DisplayPreview& preview) const;

    // Publishing into the focused compositor; nothing without one or while it is busy.
    void publishBubbleShape();
    void publishBubbleSize();
    void publishBubbleBorder();
    void publishShapeLook(bool cutoutFields);
    void storeOutline(const std::filesystem::path& home);
    void changeFrame(const std::function<FramePicture(FramePicture)>& change);
    [[nodiscard]] static double fractionFromPoints(double points, const BubbleScreen& screen);
    // Puts a bubble `points` wide on `screen` into the window's compositor, takes its fraction when
    // the window is still the focused one, and remembers both for the shape and the display.
    void placeBubblePoints(const WindowStudio& studio, double points, const BubbleScreen& screen,
        const std::filesystem::path& home);
    [[nodiscard]] static double sizePoints(double fraction, const BubbleScreen& screen);
    // Opens the board's camera, microphone and then (unless its choice changed meanwhile) its
    // second camera in the window's feeds.
    void startDevices(const WindowStudio& studio);
    // Applies a loaded preset's look once the smart layout has followed the pointer.
    void applyPresetLookLater(const WindowStudio& studio, const StudioPresetRecord& record);

    // The recording flow's steps (StudioMenuCapture.cpp).
    void beginCount(CaptureKind kind);
    void beginStart(CaptureKind kind);
    void countStep(CaptureKind kind, int remaining, std::uint64_t generation);
    void start(CaptureKind kind, const std::string& window, std::uint64_t generation,
        const std::optional<std::filesystem::path>& openTake);
    // The start goes on with the take's place, made off the main thread.
    void placed(const RecordingStartFiles::Request& request, const std::string& window, std::uint64_t generation,
        const RecordingStartFiles::Place& place);
    // After the claim: the start's layout migration and the followers of its moves, off the main
    // thread; the upload notification when the queue's paths changed.
    void settleAfter(const RecordingStartFiles::Request& request, const std::filesystem::path& movie);
    void dropStart(CaptureKind kind, const std::string& window, std::uint64_t generation,
        const std::optional<std::string>& note);
    void stop(CaptureKind kind, bool openReview);
    // Stops the recording of `movie` as soon as its writer fails (a full disk), checking every
    // quarter of a second while it records.
    void watchWrites(CaptureKind kind, const std::filesystem::path& movie);
    void stopClicks();
    // The project steps of a start, once the preview feeds have let go of their devices.
    void startProject(const std::string& window, std::uint64_t generation, const std::filesystem::path& movie);
    // Claims the window's recorder for the movie (and the per-source files) and adopts it.
    void claim(CaptureKind kind, const std::string& window, std::uint64_t generation,
        const std::filesystem::path& movie, const IsoSinkFactory& iso);
    // The window's project sources resolved for a session start; a failure to save the list seeded
    // on first use goes to captureNote, and the seeded list is used all the same.
    [[nodiscard]] std::vector<ResolvedSource> projectResolvedSources(const SourceBoard& sources);
    // Records the per-source tracks of a saved project session in the catalog.
    void attachRecordingTracks(const std::string& path);
    void afterStop(DisplayPreview& preview, const std::optional<std::filesystem::path>& movie, CaptureKind kind,
        bool openReview, const std::optional<std::string>& focused, const std::optional<std::string>& holder);
    [[nodiscard]] std::optional<std::filesystem::path> settleLiveProgram(DisplayPreview& preview,
        const std::filesystem::path& opened, const std::optional<std::filesystem::path>& saved, bool discardEmpty);
    void stopRecordingOf(const std::shared_ptr<DisplayPreview>& preview, const std::string& window, StopDone done);

    Services m_services;
    SmartFollower m_smartFollower;

    std::int64_t m_tick = 0;
    StudioFoldDesk m_folds;
    std::string m_recordNote = "Not recording.";
    CapturePhase m_capture = CapturePhases::Idle {};
    std::string m_captureNote;
    bool m_quickCountdown = true;

    BubbleLayouts::Point m_bubblePoint = BubbleLayouts::corner;
    double m_bubbleSize = 0.22;
    BubbleShape m_bubbleShape = BubbleShape::widescreen;
    bool m_bubbleBorder = false;
    std::string m_outlineColor = "#FFFFFF";
    double m_outlineWidth = 0;
    CameraBackground m_background;
    std::string m_backgroundImportProblem;
    bool m_micNoiseReduction = false;
    CutoutQuality m_cutoutQuality = CutoutQuality::accurate;
    BubbleShapeLook::Paint m_bubbleLook;
    bool m_rememberBubbleLayouts = false;
    std::string m_bubbleMessage;
    std::optional<BubbleLayouts::Context> m_bubbleHold;
    const Compositor* m_lookCompositor = nullptr;

    std::unique_ptr<ClickPoller> m_clicks;
    std::optional<std::filesystem::path> m_liveProgramURL;
    std::optional<std::string> m_liveProgramWindow;
    std::string m_presetMessage;
    std::string m_cameraMessage;

    OutputController m_output;
    PrompterController m_prompter;
    RecoveryController m_recovery;
    VirtualCameraController m_virtualCamera;
    std::map<std::string, std::vector<std::uint32_t>> m_bubbleCaptures;

    std::map<std::string, WindowStudio> m_windows;
    FocusedWindows m_focus;
    WindowPages m_pages;
    std::vector<AppMenuPreset> m_presets;
    ShortcutBindings m_bindings;

    // The running count-down (0: none); cancelling it makes its pending step drop out.
    std::uint64_t m_countTask = 0;
    std::uint64_t m_lastCountTask = 0;
    std::uint64_t m_countGeneration = 0;
    std::optional<std::string> m_countWindow;
    struct CaptureHold {
        std::string window;
        std::shared_ptr<DisplayPreview> preview;
    };
    std::optional<CaptureHold> m_captureHold;
};

} // namespace ostrel
