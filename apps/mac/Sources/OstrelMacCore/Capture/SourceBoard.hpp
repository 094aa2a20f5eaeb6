// The source board of a studio window: what can be shown and heard (displays, windows,
// applications, cameras, microphones), the presenter's choice with its privacy switches, custom
// names, pins and remembered devices, and the short texts the source controls show under
// themselves. Operations that persist something report in one message property: "" after a
// success, the store's sentence after a failure. Every store receives its home folder from the
// caller (defaultHome()).
//
// Change tracking: a property changes only when the assigned value differs; changeCount() rises
// once per real change, so a periodic refresh that finds nothing new redraws nothing.
//
// Main thread only; nothing throws. Platform access goes through ShareableContent and
// CaptureDevices, given at construction.
#pragma once

#include "Capture/HideOstrel.hpp"
#include "Capture/ListedDevice.hpp"
#include "Capture/ListedWindow.hpp"
#include "Capture/RunningApp.hpp"
#include "Platform/CaptureDevices/CaptureDevices.hpp"
#include "Platform/ShareableContent/ShareableContent.hpp"
#include "Studio/CameraCast.hpp"
#include "Studio/CaptureChoice.hpp"
#include "Studio/ListedDisplay.hpp"
#include "Studio/StudioPresetRecord.hpp"
#include "Support/FileStamp.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;

class SourceBoard {
public:
    // The board lists through the backends it is given (the X server's content and this machine's
    // devices in the application, fakes in tests); all three must outlive it.
    SourceBoard(ShareableContent& content, CaptureDevices& devices, FileManager& fileManager);

    // OSTREL_HOME when it is set and not empty (not trimmed), else the user's home folder ($HOME,
    // or the password database's entry when HOME is unset). Never fails.
    [[nodiscard]] static std::filesystem::path defaultHome();

    // Listing from the platform; the board stores their results in its lists.
    [[nodiscard]] static std::vector<ListedDisplay> screens(ShareableContent& content);
    // Without empty ids, repeats and the studio's own virtual camera; sorted by name.
    [[nodiscard]] static std::vector<ListedDevice> devices(CaptureDevices& devices, CaptureMedia media);
    // Without utility windows and windows with neither title nor application; sorted by label.
    [[nodiscard]] static std::vector<ListedWindow> windows(const ShareableSnapshot& content);
    // Trimmed, unique, sorted; neither this process nor utility applications.
    [[nodiscard]] static std::vector<std::string> appNames(const ShareableSnapshot& content, std::int32_t selfProcessID);
    // Every application, as reported.
    [[nodiscard]] static std::vector<RunningApp> runningApps(const ShareableSnapshot& content);
    // The snapshot as the keep-out plan weighs it (HideOstrel).
    [[nodiscard]] static std::vector<HideCandidate> hideCandidates(const ShareableSnapshot& content);
    [[nodiscard]] static std::vector<HideWindow> hideWindows(const ShareableSnapshot& content);

    // Reloads the smart screens, names, pins, displays, devices and windows. Names and pins of
    // windows that no longer exist are dropped from their files, because X reuses window ids.
    void refresh(const std::filesystem::path& home);
    void reloadSmartScreens(const std::filesystem::path& home);

    [[nodiscard]] CaptureChoice choice() const;
    [[nodiscard]] std::vector<ListedDisplay> orderedDisplays() const;
    [[nodiscard]] std::vector<ListedWindow> orderedWindows() const;
    [[nodiscard]] std::optional<std::uint32_t> windowPick() const;
    [[nodiscard]] std::vector<WindowOwner> windowOwners() const;
    [[nodiscard]] std::string displayLabel(const ListedDisplay& display) const;
    [[nodiscard]] std::string windowLabel(const ListedWindow& window) const;
    [[nodiscard]] std::string screenTitle(std::uint32_t mainID) const;

    // Devices for the feeds.
    [[nodiscard]] std::string programCameraID() const;
    [[nodiscard]] std::optional<std::string> cameraIDForCapture() const;
    [[nodiscard]] std::optional<std::string> microphoneIDForCapture() const;
    // The system's default microphone; none when there is none.
    [[nodiscard]] std::optional<std::string> defaultMicrophoneID() const;
    [[nodiscard]] std::optional<std::string> secondCameraIDForCapture() const;
    void restoreDeviceChoice(const std::filesystem::path& home);
    void persistDeviceChoice(const std::filesystem::path& home);
    [[nodiscard]] std::string persistedCameraID() const;
    [[nodiscard]] std::vector<std::string> persistedMicrophoneIDs() const;
    void chooseSecondCamera(std::string_view id, std::string_view layout, const std::filesystem::path& home);
    bool releaseSecondCameraMatchingProgram(std::string_view layout, const std::filesystem::path& home);
    [[nodiscard]] CameraSeat seat(std::string_view layout) const;
    void toggleCastCamera(std::string_view id, std::string_view layout, const std::filesystem::path& home);
    bool applyCast(std::string_view layout, const std::filesystem::path& home);
    std::optional<std::string> useCastCamera(std::string_view id, std::string_view layout, const std::filesystem::path& home);
    void alignCast(std::string_view withProgram, std::string_view layout, const std::filesystem::path& home);
    [[nodiscard]] std::string cameraIDForNewPreset() const;
    [[nodiscard]] static std::string idForNewPreset(const DeviceChoice& choice, std::string_view defaultID);
    [[nodiscard]] std::vector<std::string> microphoneIDsForNewPreset() const;
    [[nodiscard]] static std::vector<std::string> microphoneIDsForNewPreset(const DeviceChoice& choice, std::string_view defaultID);
    // Takes the camera and microphone the preset names (leaving the others), remembers them, and
    // makes the preset's camera the active member of the layout's cast.
    void usePresetDevices(const StudioPresetRecord& preset, std::string_view layout, const std::filesystem::path& home);

    // Names and pins.
    void renameWindow(const ListedWindow& window, std::string_view name, const std::filesystem::path& home);
    // With an active preset the name goes onto that preset in the studio catalog, and the names
    // file keeps its alias for when no preset is active; without one, into the names file.
    void renameDisplay(const ListedDisplay& display, std::string_view name, const std::filesystem::path& home);
    [[nodiscard]] std::map<std::string, std::string> customNames() const;
    [[nodiscard]] std::map<std::string, std::string> namesKeptOnUpdate() const;
    [[nodiscard]] static std::map<std::string, std::string> namesKeptOnUpdate(const std::map<std::string, std::string>& stored,
        const std::vector<std::string>& visible, const std::map<std::string, std::string>& current);
    [[nodiscard]] bool isPinned(std::string_view kind, std::uint32_t id) const;
    void togglePin(std::string_view kind, std::uint32_t id, const std::filesystem::path& home);

    // Includes or leaves out one display of the smart selection, stored in the studio catalog (and
    // on the active preset); the last attached display cannot be left out.
    void setSmartScreen(std::uint32_t id, bool on, const std::vector<std::uint32_t>& attached,
        const std::filesystem::path& home);

    // The active studio preset as the board shows it.
    void showPreset(const StudioPresetRecord& preset);
    void clearPreset();
    void presetsChanged();

    // The floating bubble's two settings; the bubble cannot be switched while recording.
    void noteLiveBubble(std::string message);
    void setLiveBubble(bool shown, bool recording, const std::filesystem::path& home);
    void setHideBubbleWhileRecording(bool hide, const std::filesystem::path& home);

    [[nodiscard]] std::uint64_t changeCount() const { return m_changes; }

    // Observable state, read by the pages.
    [[nodiscard]] const std::vector<ListedDisplay>& displays() const { return m_displays; }
    [[nodiscard]] const std::vector<ListedWindow>& windows() const { return m_windows; }
    [[nodiscard]] const std::vector<ListedDevice>& cameras() const { return m_cameras; }
    [[nodiscard]] const std::vector<ListedDevice>& microphones() const { return m_microphones; }
    [[nodiscard]] const std::vector<std::string>& apps() const { return m_apps; }
    [[nodiscard]] const std::vector<RunningApp>& runningApps() const { return m_runningApps; }
    [[nodiscard]] const std::string& screenStatus() const { return m_screenStatus; }
    [[nodiscard]] const std::string& renameMessage() const { return m_renameMessage; }
    [[nodiscard]] const CaptureChoice::Picture& picture() const { return m_picture; }
    [[nodiscard]] const DeviceChoice& camera() const { return m_camera; }
    [[nodiscard]] const DeviceChoice& microphone() const { return m_microphone; }
    [[nodiscard]] const std::string& secondCameraID() const { return m_secondCameraID; }
    [[nodiscard]] const std::string& secondCameraMessage() const { return m_secondCameraMessage; }
    [[nodiscard]] const CameraCast::Cast& cameraCasts() const { return m_cameraCasts; }
    [[nodiscard]] const std::string& cameraCastMessage() const { return m_cameraCastMessage; }
    [[nodiscard]] std::uint64_t secondCameraRevision() const { return m_secondCameraRevision; }
    [[nodiscard]] bool systemAudio() const { return m_systemAudio; }
    [[nodiscard]] bool hidesPrivateWindows() const { return m_hidesPrivateWindows; }
    [[nodiscard]] bool hidesFinderWindows() const { return m_hidesFinderWindows; }
    [[nodiscard]] bool hidesSelf() const { return m_hidesSelf; }
    [[nodiscard]] bool liveBubble() const { return m_liveBubble; }
    [[nodiscard]] bool hideBubbleWhileRecording() const { return m_hideBubbleWhileRecording; }
    [[nodiscard]] const std::string& liveBubbleMessage() const { return m_liveBubbleMessage; }
    [[nodiscard]] const std::vector<std::uint32_t>& smartScreens() const { return m_smartScreens; }
    [[nodiscard]] const std::string& smartScreenMessage() const { return m_smartScreenMessage; }
    [[nodiscard]] const std::string& windowQuery() const { return m_windowQuery; }
    [[nodiscard]] const std::string& windowFilterMessage() const { return m_windowFilterMessage; }
    [[nodiscard]] const std::vector<std::string>& hiddenAppNames() const { return m_hiddenAppNames; }
    [[nodiscard]] const std::map<std::string, std::string>& windowAliases() const { return m_windowAliases; }
    [[nodiscard]] const std::vector<std::string>& pins() const { return m_pins; }
    [[nodiscard]] const std::string& pinMessage() const { return m_pinMessage; }
    [[nodiscard]] const std::map<std::string, std::string>& presetDisplayNames() const { return m_presetDisplayNames; }
    [[nodiscard]] const std::string& activePresetID() const { return m_activePresetID; }
    [[nodiscard]] std::int64_t presetRevision() const { return m_presetRevision; }
    [[nodiscard]] bool wantsPresetRename() const { return m_wantsPresetRename; }

    // Set by the callers.
    void setDisplays(std::vector<ListedDisplay> displays) { assign(m_displays, std::move(displays)); }
    void setPicture(const CaptureChoice::Picture& picture) { assign(m_picture, picture); }
    void setCamera(DeviceChoice choice) { assign(m_camera, std::move(choice)); }
    void setMicrophone(DeviceChoice choice) { assign(m_microphone, std::move(choice)); }
    void setSystemAudio(bool on) { assign(m_systemAudio, on); }
    void setHidesPrivateWindows(bool on) { assign(m_hidesPrivateWindows, on); }
    void setHidesFinderWindows(bool on) { assign(m_hidesFinderWindows, on); }
    void setHidesSelf(bool on) { assign(m_hidesSelf, on); }
    void setLiveBubbleState(bool shown, bool hideWhileRecording);
    void setWindowQuery(std::string query) { assign(m_windowQuery, std::move(query)); }
    void setWindowFilterMessage(std::string message) { assign(m_windowFilterMessage, std::move(message)); }
    void setHiddenAppNames(std::vector<std::string> names) { assign(m_hiddenAppNames, std::move(names)); }
    void setWantsPresetRename(bool wants) { assign(m_wantsPresetRename, wants); }

private:
    template<typename T>
    void assign(T& field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        ++m_changes;
    }

    // Saves a changed cast; false (with the store's message shown) when it could not be saved.
    bool saveCast(const CameraCast::Cast& casts, std::string_view layout, const std::filesystem::path& home);
    void bumpSecondCameraRevision();
    void forgetClosedWindows(const std::vector<std::uint32_t>& existing, const std::filesystem::path& home);

    ShareableContent* m_content;
    CaptureDevices* m_devices;
    FileManager* m_fileManager;
    std::uint64_t m_changes = 0;

    std::vector<ListedDisplay> m_displays;
    std::vector<ListedWindow> m_windows;
    std::vector<ListedDevice> m_cameras;
    std::vector<ListedDevice> m_microphones;
    std::vector<std::string> m_apps;
    std::vector<RunningApp> m_runningApps;
    std::string m_screenStatus;
    std::string m_renameMessage;
    CaptureChoice::Picture m_picture = CaptureChoice::Picture::automatic();
    DeviceChoice m_camera;
    DeviceChoice m_microphone;
    std::string m_secondCameraID;
    std::string m_secondCameraMessage;
    CameraCast::Cast m_cameraCasts;
    std::string m_cameraCastMessage;
    std::uint64_t m_secondCameraRevision = 0;
    bool m_systemAudio = false;
    bool m_hidesPrivateWindows = true;
    bool m_hidesFinderWindows = false;
    bool m_hidesSelf = true;
    bool m_liveBubble = true;
    bool m_hideBubbleWhileRecording = true;
    std::string m_liveBubbleMessage;
    std::vector<std::uint32_t> m_smartScreens;
    // The smart screens as last read, with the file as it stood then and the preset they were read
    // for: the catalog holds every take, too large to read and parse at each sync of a library of
    // thousands.
    struct CatalogScreens {
        std::filesystem::path file;
        FileStamp stamp;
        std::string preset;
        std::vector<std::uint32_t> ids;
    };
    std::optional<CatalogScreens> m_catalogScreens;
    std::string m_smartScreenMessage;
    std::string m_windowQuery;
    std::string m_windowFilterMessage;
    std::vector<std::string> m_hiddenAppNames;
    std::map<std::string, std::string> m_displayAliases;
    std::map<std::string, std::string> m_windowAliases;
    std::vector<std::string> m_pins;
    std::string m_pinMessage;
    std::map<std::string, std::string> m_presetDisplayNames;
    std::string m_activePresetID;
    std::int64_t m_presetRevision = 0;
    bool m_wantsPresetRename = false;
};

} // namespace ostrel
