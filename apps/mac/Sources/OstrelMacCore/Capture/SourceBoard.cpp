/*
 * Keeps the studio's lists of screens, windows, cameras and microphones together with the
 * presenter's choices among them. refresh() fills the lists from the shareable content and the
 * capture devices, and reads names, pins and smart screens from files under the home folder; the
 * static helpers turn system data into plain list entries without touching the board. Labels,
 * order and capture ids are worked out from those members when asked. Edits of names, pins, casts
 * and bubble settings go to their store first and reach the members only when the store reports no
 * error, while a device choice is kept even if saving it fails.
 */
#include "Capture/SourceBoard.hpp"

#include "Capture/DeviceChoiceStore.hpp"
#include "Capture/DisplayAllowList.hpp"
#include "Capture/DisplayKey.hpp"
#include "Capture/SourceOrder.hpp"
#include "Capture/SourcePinStore.hpp"
#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Home/StudioPresetError.hpp"
#include "Library/LibraryDesk.hpp"
#include "OstrelCameraKit/CameraDefinition.hpp"
#include "Studio/LiveBubbleStore.hpp"
#include "Studio/NameBook.hpp"
#include "Studio/SmartFollow.hpp"
#include "Studio/SmartScreens.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Support/FileManager.hpp"
#include "Support/ListedFiles.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include <pwd.h>
#include <unistd.h>

namespace ostrel {

namespace {

// A set but empty HOME counts as unset, so the password entry is asked next and "/" is the last
// resort. The returned path copies the text, so getpwuid's static buffer is not held on to.
std::filesystem::path userHome()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

// Nearest integer, halves away from zero; none when not finite or beyond the integer range.
std::optional<std::int64_t> rounded(double value)
{
    // The largest 64-bit integer is about 9.22e18, so this bound keeps the cast below in range;
    // converting a larger double would be undefined. 2.5 gives 3 and -2.5 gives -3.
    if (!std::isfinite(value) || std::fabs(value) > 9.0e18)
        return std::nullopt;
    return static_cast<std::int64_t>(std::round(value));
}

std::filesystem::path dataFolder(const std::filesystem::path& home)
{
    return LegacyPaths {home}.dotOstrel();
}

// The sentence a failed catalog edit shows: the preset error's own, else the error's description.
std::string failureText(const std::exception& error)
{
    if (dynamic_cast<const StudioPresetError*>(&error))
        return error.what();
    return StoredFile::failure(error);
}

} // namespace

// Only the addresses are kept, so the content, the devices and the file manager must outlive the
// board.
SourceBoard::SourceBoard(ShareableContent& content, CaptureDevices& devices, FileManager& fileManager)
    : m_content(&content), m_devices(&devices), m_fileManager(&fileManager)
{
}

std::filesystem::path SourceBoard::defaultHome()
{
    // Only OSTREL_HOME is handed on, and only when it is set: an unset variable leaves the map
    // empty, while one set to nothing arrives as an empty string, so homeFolder() can tell the two
    // apart.
    std::map<std::string, std::string> environment;
    if (const char* value = std::getenv("OSTREL_HOME"))
        environment.emplace("OSTREL_HOME", value);
    return LegacyPaths::homeFolder(environment, userHome());
}

// A display is left out whole when one of its four frame values cannot be rounded, since a partly
// known frame could not be placed. Negative sizes become 0. The order is still the system's;
// refresh() sorts the result from left to right.
std::vector<ListedDisplay> SourceBoard::screens(ShareableContent& content)
{
    std::vector<ListedDisplay> displays;
    for (const ShareableScreen& screen : content.screens()) {
        const auto x = rounded(screen.frame.x);
        const auto y = rounded(screen.frame.y);
        const auto width = rounded(screen.frame.width);
        const auto height = rounded(screen.frame.height);
        if (!x || !y || !width || !height)
            continue;
        displays.push_back({screen.displayID, *x, *y, std::max<std::int64_t>(*width, 0),
            std::max<std::int64_t>(*height, 0), screen.name, DisplayKey::stable(screen.displayID, screen.stableKey)});
    }
    return displays;
}

// Entries without an id are dropped, and of several with the same id the first one stays. A name
// that is blank after trimming is listed as "Device".
std::vector<ListedDevice> SourceBoard::devices(CaptureDevices& devices, CaptureMedia media)
{
    std::vector<ListedDevice> listed;
    std::set<std::string> seen;
    for (const CaptureDevice& device : devices.devices(media)) {
        if (device.uniqueID.empty() || seen.count(device.uniqueID) != 0)
            continue;
        if (CameraDefinition::isDeviceID(device.uniqueID))
            continue; // the studio's own output is never one of its inputs
        seen.insert(device.uniqueID);
        const std::string name = trimmed(device.localizedName);
        listed.push_back({device.uniqueID, name.empty() ? "Device" : name});
    }
    return SourceOrder::devicesByName(std::move(listed));
}

std::vector<ListedWindow> SourceBoard::windows(const ShareableSnapshot& content)
{
    std::vector<ListedWindow> listed;
    for (const ShareableWindow& window : content.windows) {
        const std::string appName = window.owningApplication ? window.owningApplication->applicationName : "";
        const std::string title = window.title.value_or("");
        const auto width = rounded(window.frame.width);
        const auto height = rounded(window.frame.height);
        const auto x = rounded(window.frame.x);
        const auto y = rounded(window.frame.y);
        if (!width || !height || !x || !y)
            continue;
        // The utility check needs the rounded size, so the test for missing frame values has to
        // stay above it: reading an empty optional is undefined.
        if (SourceOrder::isUtilityWindow(appName, title, *width, *height))
            continue;
        // Only a window with neither a title nor an app name is dropped here. One without an
        // owner, whose app name is empty, passes as long as it has a title.
        if (isBlank(title) && isBlank(appName))
            continue;
        listed.push_back({window.windowID, title, appName, *width, *height, *x, *y});
    }
    return SourceOrder::windowsByLabel(std::move(listed));
}

// The set merges several processes of one name into a single entry. This process is skipped by its
// id, not its name, so another process that shares the name still gets in.
std::vector<std::string> SourceBoard::appNames(const ShareableSnapshot& content, std::int32_t selfProcessID)
{
    std::set<std::string> names;
    for (const ShareableApplication& application : content.applications) {
        if (application.processID == selfProcessID)
            continue;
        std::string name = trimmed(application.applicationName);
        // There is no window to judge here, so the utility check gets an empty title and a fixed
        // size; the name is the only thing that differs from one call to the next.
        if (!name.empty() && !SourceOrder::isUtilityWindow(name, "", 1000, 1000))
            names.insert(std::move(name));
    }
    return SourceOrder::namesAlphabetically({names.begin(), names.end()});
}

// Nothing is filtered here, in contrast to appNames(): this process and apps without a name are in
// the list too.
std::vector<RunningApp> SourceBoard::runningApps(const ShareableSnapshot& content)
{
    std::vector<RunningApp> apps;
    for (const ShareableApplication& application : content.applications)
        apps.push_back({application.processID, application.applicationName});
    return apps;
}

std::vector<HideCandidate> SourceBoard::hideCandidates(const ShareableSnapshot& content)
{
    std::vector<HideCandidate> candidates;
    for (const ShareableApplication& application : content.applications)
        candidates.push_back({application.processID, application.applicationName, application.bundleID});
    return candidates;
}

// Gives one entry for each window of the snapshot, including those windows() leaves out as utility
// or nameless. A process id of -1 with empty names marks a window that has no owning application.
std::vector<HideWindow> SourceBoard::hideWindows(const ShareableSnapshot& content)
{
    std::vector<HideWindow> windows;
    for (const ShareableWindow& window : content.windows) {
        HideWindow hide {window.windowID, -1, "", "", window.title.value_or("")};
        if (window.owningApplication) {
            hide.processID = window.owningApplication->processID;
            hide.appName = window.owningApplication->applicationName;
            hide.bundleID = window.owningApplication->bundleID;
        }
        windows.push_back(std::move(hide));
    }
    return windows;
}

// Names, pins, displays and devices are read before the permission check, so they are current even
// when windows cannot be listed. The pins must be loaded before forgetClosedWindows(), which walks
// m_pins.
void SourceBoard::refresh(const std::filesystem::path& home)
{
    reloadSmartScreens(home);
    assign(m_displayAliases, NameBook::names(dataFolder(home) / HomeFiles::displayNames, *m_fileManager));
    assign(m_windowAliases, NameBook::names(dataFolder(home) / HomeFiles::windowNames, *m_fileManager));
    assign(m_pins, SourcePinStore::load(home, *m_fileManager));
    assign(m_displays, SourceOrder::displaysLeftToRight(screens(*m_content)));
    assign(m_cameras, devices(*m_devices, CaptureMedia::video));
    assign(m_microphones, devices(*m_devices, CaptureMedia::audio));
    // Without the permission the window and app lists are emptied rather than left stale. The
    // return also keeps forgetClosedWindows() from running: with no windows known, every saved
    // window name and pin would look like a closed window's and be erased.
    if (!m_content->canListWindows()) {
        assign(m_windows, {});
        assign(m_apps, {});
        assign(m_runningApps, {});
        assign(m_screenStatus, std::string("Screen Recording is off for OstrelMac. The preview stays empty until macOS "
                                           "allows this app."));
        return;
    }
    try {
        // One snapshot serves the windows, the app names and the running apps, so the three lists
        // describe the same moment.
        const ShareableSnapshot content = m_content->snapshot();
        assign(m_windows, windows(content));
        assign(m_apps, appNames(content, m_content->selfProcessID()));
        assign(m_runningApps, runningApps(content));
        assign(m_screenStatus, std::string());
        // A window counts as existing when it is in either list of the snapshot. Passing only the
        // listed windows would drop the names and pins of those that exist but are not listed. An
        // id found in both does no harm, as the receiver puts them in a set.
        std::vector<std::uint32_t> existing = content.existingWindowIDs;
        for (const ShareableWindow& window : content.windows)
            existing.push_back(window.windowID);
        forgetClosedWindows(existing, home);
    } catch (const std::exception& error) {
        // Reached by a throw from anywhere in the block, so the lists may already hold new
        // entries; clearing all three keeps them in line with the status text.
        assign(m_windows, {});
        assign(m_apps, {});
        assign(m_runningApps, {});
        assign(m_screenStatus, "Windows are unavailable. " + std::string(error.what()));
    }
}

// Erases stored names and pins whose window id is not in `existing`. The change is made on disk,
// so the caller must pass the full set of ids: a window missing from it loses its name and pin for
// good.
void SourceBoard::forgetClosedWindows(const std::vector<std::uint32_t>& existing, const std::filesystem::path& home)
{
    const std::set<std::uint32_t> alive(existing.begin(), existing.end());
    // Stale means the whole text is a 32-bit number that is not alive. With only 7 alive, "42" is
    // stale; "42x" stops before the end, "4294967296" is out of range and an empty text has no
    // digits, so those three are left alone.
    const auto isStale = [&](const std::string& decimal) {
        std::uint32_t id = 0;
        const char* end = decimal.data() + decimal.size();
        const auto parsed = std::from_chars(decimal.data(), end, id);
        return parsed.ec == std::errc() && parsed.ptr == end && alive.count(id) == 0;
    };
    const std::filesystem::path namesFile = dataFolder(home) / HomeFiles::windowNames;
    bool renamed = false;
    for (const auto& [key, name] : NameBook::names(namesFile, *m_fileManager)) {
        // The key is trimmed only for the number test and saved as it was read, so that it still
        // matches its entry in the file. save() returns a message on failure, so the flag is set
        // only by an edit that went through.
        if (isStale(trimmed(key)) && !NameBook::save(key, "", namesFile, *m_fileManager))
            renamed = true;
    }
    if (renamed)
        assign(m_windowAliases, NameBook::names(namesFile, *m_fileManager));
    bool unpinned = false;
    for (const std::string& pin : m_pins) {
        // Searching backwards from position 0 is a test for the prefix alone. "window:" has 7
        // characters, so "window:42" leaves "42".
        if (pin.rfind("window:", 0) != 0 || !isStale(pin.substr(7)))
            continue;
        // stoul cannot throw here, nor the cast lose digits: isStale() has just parsed the same
        // text as a full 32-bit number.
        const auto result = SourcePinStore::set(false, "window", static_cast<std::uint32_t>(std::stoul(pin.substr(7))),
            home, *m_fileManager);
        unpinned = unpinned || std::holds_alternative<bool>(result);
    }
    // The pins are reloaded only after the loop, because the loop walks m_pins and replacing it
    // midway would invalidate the iteration.
    if (unpinned)
        assign(m_pins, SourcePinStore::load(home, *m_fileManager));
}

// The window's own preset's list first: two windows on two presets each keep their own; else the
// catalog's selection, which stays empty when the catalog cannot be read. Nothing is written.
static std::vector<std::uint32_t> readSmartScreens(const LegacyPaths& paths, const std::filesystem::path& file,
    const std::string& presetID, const FileManager& fileManager)
{
    if (!presetID.empty()) {
        const StudioPresetList list = StudioPresetEdit::load(paths, fileManager);
        const auto active = std::find_if(list.presets.begin(), list.presets.end(),
            [&presetID](const StudioPresetRecord& preset) { return preset.id == presetID; });
        // A preset that has a list of its own wins even when that list is empty. A preset without
        // one, or an id no longer among the presets, falls through to the catalog's selection.
        if (active != list.presets.end() && active->smartScreens)
            return *active->smartScreens;
    }
    const auto read = LibraryDesk::readSharedCatalog(file, fileManager);
    if (read.document)
        return DisplayAllowList::ids(*read.document).value_or(std::vector<std::uint32_t> {});
    // A catalog the library refuses may still name its displays.
    if (read.kind == CatalogRead::Kind::damaged)
        return DisplayAllowList::ids(StoredFile::text(file, fileManager, StoredFile::largestLibraryFile)).value_or(std::vector<std::uint32_t> {});
    return {};
}

void SourceBoard::reloadSmartScreens(const std::filesystem::path& home)
{
    const LegacyPaths paths {home};
    const std::filesystem::path file = paths.catalogFile(paths.settingsText(*m_fileManager));
    // A stamp tells a changed catalog only for the disk itself, and once its times have settled.
    std::optional<FileStamp> stamp;
    // The stamp is taken before the catalog is read. If the file changes in between, the newer ids
    // are stored under the older stamp, and the next call sees a different stamp and reads again;
    // the other way round, old ids could pass for current ones.
    if (ListedFiles::readsTheDisk(*m_fileManager))
        stamp = FileStamp::of(file);
    // The preset's id is part of the match because switching presets can change the answer while
    // the catalog file stays the same.
    if (stamp && m_catalogScreens && m_catalogScreens->file == file && m_catalogScreens->stamp == *stamp
        && m_catalogScreens->preset == m_activePresetID) {
        assign(m_smartScreens, m_catalogScreens->ids);
        return;
    }
    std::vector<std::uint32_t> ids = readSmartScreens(paths, file, m_activePresetID, *m_fileManager);
    // A stamp that has not settled could stay the same over another write, so nothing is
    // remembered then, and dropping the earlier entry makes the next call read the catalog again.
    if (stamp && stamp->isSettled())
        m_catalogScreens = CatalogScreens {file, *stamp, m_activePresetID, ids};
    else
        m_catalogScreens.reset();
    assign(m_smartScreens, std::move(ids));
}

CaptureChoice SourceBoard::choice() const
{
    return {m_picture, m_hiddenAppNames, m_systemAudio, m_hidesSelf, m_hidesPrivateWindows};
}

std::vector<ListedDisplay> SourceBoard::orderedDisplays() const
{
    return SourcePinStore::ordered<ListedDisplay>(m_displays, m_pins, "display",
        [](const ListedDisplay& display) { return display.displayID; });
}

// The private and Finder switches and the search text are applied first, and the pins then order
// what is left. The alias function looks names up by the decimal window id and returns an empty
// text for a window that was never renamed.
std::vector<ListedWindow> SourceBoard::orderedWindows() const
{
    const auto alias = [this](const ListedWindow& window) {
        const auto found = m_windowAliases.find(std::to_string(window.windowID));
        return found == m_windowAliases.end() ? std::string() : found->second;
    };
    return SourcePinStore::ordered<ListedWindow>(
        SourceOrder::windows(m_windows, m_hidesPrivateWindows, m_hidesFinderWindows, m_windowQuery, alias), m_pins,
        "window", [](const ListedWindow& window) { return window.windowID; });
}

// A blank search gives no pick, as otherwise the first window of the whole list would be chosen
// without anyone having searched. With a search, the pick is the top row as orderedWindows() shows
// it, pins included.
std::optional<std::uint32_t> SourceBoard::windowPick() const
{
    if (isBlank(m_windowQuery))
        return std::nullopt;
    const std::vector<ListedWindow> ordered = orderedWindows();
    if (ordered.empty())
        return std::nullopt;
    return ordered.front().windowID;
}

// Works from the unfiltered m_windows, so windows hidden by a switch or by the search text still
// have their owner listed.
std::vector<WindowOwner> SourceBoard::windowOwners() const
{
    std::vector<WindowOwner> owners;
    for (const ListedWindow& window : m_windows)
        owners.push_back({window.windowID, window.appName});
    return owners;
}

// The active preset's name comes first, unless it is blank, then the name from the shared names
// file, then the system's name. Both lookups use the stable key, not the display id.
std::string SourceBoard::displayLabel(const ListedDisplay& display) const
{
    if (const auto preset = m_presetDisplayNames.find(display.stableKey);
        preset != m_presetDisplayNames.end() && !isBlank(preset->second))
        return trimmed(preset->second);
    const auto alias = m_displayAliases.find(display.stableKey);
    return SourceOrder::label(display.systemName,
        alias == m_displayAliases.end() ? std::nullopt : std::optional<std::string>(alias->second));
}

std::string SourceBoard::windowLabel(const ListedWindow& window) const
{
    if (const auto alias = m_windowAliases.find(std::to_string(window.windowID));
        alias != m_windowAliases.end() && !alias->second.empty())
        return alias->second;
    return window.label();
}

std::string SourceBoard::screenTitle(std::uint32_t mainID) const
{
    return SourceOrder::screenTitle(m_picture, m_displays, mainID,
        [this](const ListedDisplay& display) { return displayLabel(display); });
}

// A choice whose id is empty after cleaning is treated like no choice and falls back to the
// system's default camera. The result is empty when there is no default either.
std::string SourceBoard::programCameraID() const
{
    if (m_camera.isChosen()) {
        std::string cleaned = StudioPresetEdit::deviceID(m_camera.id);
        if (!cleaned.empty())
            return cleaned;
    }
    return m_devices->defaultDeviceID(CaptureMedia::video).value_or("");
}

// Unlike programCameraID(), this neither cleans the id nor falls back to the default: none means
// that the presenter has not chosen a camera.
std::optional<std::string> SourceBoard::cameraIDForCapture() const
{
    if (!m_camera.isChosen())
        return std::nullopt;
    return m_camera.id;
}

std::optional<std::string> SourceBoard::microphoneIDForCapture() const
{
    if (!m_microphone.isChosen())
        return std::nullopt;
    return m_microphone.id;
}

std::optional<std::string> SourceBoard::defaultMicrophoneID() const
{
    return m_devices->defaultDeviceID(CaptureMedia::audio);
}

// The second camera is withheld when it equals the program camera, even if that one is only the
// system default. With nothing chosen, a default of "B" and a second camera "B", the result is
// none. The stored choice is not changed.
std::optional<std::string> SourceBoard::secondCameraIDForCapture() const
{
    std::string cleaned = StudioPresetEdit::deviceID(m_secondCameraID);
    if (cleaned.empty() || cleaned == programCameraID())
        return std::nullopt;
    return cleaned;
}

// An empty remembered camera or microphone leaves the current choice alone, while the second
// camera is always taken over, since empty is its normal value for "none".
void SourceBoard::restoreDeviceChoice(const std::filesystem::path& home)
{
    const RememberedDevices remembered = DeviceChoiceStore::load(home, *m_fileManager);
    if (!remembered.cameraID.empty())
        assign(m_camera, DeviceChoice::chosen(remembered.cameraID));
    if (!remembered.microphoneID.empty())
        assign(m_microphone, DeviceChoice::chosen(remembered.microphoneID));
    assign(m_secondCameraID, remembered.secondCameraID);
    assign(m_cameraCasts, DeviceChoiceStore::loadCasts(home, *m_fileManager));
}

void SourceBoard::persistDeviceChoice(const std::filesystem::path& home)
{
    // A failed save is not shown: the board keeps the new choice for this session.
    [[maybe_unused]] const auto message =
        DeviceChoiceStore::save(m_camera, m_microphone, m_secondCameraID, home, *m_fileManager);
}

std::string SourceBoard::persistedCameraID() const
{
    return m_camera.isChosen() ? m_camera.id : std::string();
}

std::vector<std::string> SourceBoard::persistedMicrophoneIDs() const
{
    if (!m_microphone.isChosen())
        return {};
    return {m_microphone.id};
}

// Of `casts`, only the seat of `layout` is written, so a change to another layout in it would be
// lost. After a successful save the casts are read back, and m_cameraCasts then holds what the
// store has. On failure it stays as it was and the message says why.
bool SourceBoard::saveCast(const CameraCast::Cast& casts, std::string_view layout, const std::filesystem::path& home)
{
    if (const auto message = DeviceChoiceStore::saveCast(layout, CameraCast::seat(layout, casts), home, *m_fileManager)) {
        assign(m_cameraCastMessage, *message);
        return false;
    }
    assign(m_cameraCastMessage, std::string());
    assign(m_cameraCasts, DeviceChoiceStore::loadCasts(home, *m_fileManager));
    return true;
}

// Callers run this only when the second camera's id really changes, so the revision does not move
// when the same camera is picked again.
void SourceBoard::bumpSecondCameraRevision()
{
    ++m_secondCameraRevision;
    ++m_changes;
}

// An empty id clears the second camera. The steps go from refusable to final: the program camera
// is turned down first, then the cast is saved, and a failed save returns before the second camera
// has changed.
void SourceBoard::chooseSecondCamera(std::string_view id, std::string_view layout, const std::filesystem::path& home)
{
    const std::string cleaned = StudioPresetEdit::deviceID(id);
    if (!cleaned.empty() && cleaned == programCameraID()) {
        assign(m_secondCameraMessage, std::string("That camera is already the program camera."));
        return;
    }
    if (const auto casts = CameraCast::setSecond(cleaned, layout, m_cameraCasts); casts && *casts != m_cameraCasts) {
        if (!saveCast(*casts, layout, home))
            return;
    }
    assign(m_secondCameraMessage, std::string());
    // The comparison must come before the assignment below, which would make both ids equal and
    // hide the change.
    if (m_secondCameraID != cleaned)
        bumpSecondCameraRevision();
    assign(m_secondCameraID, cleaned);
    persistDeviceChoice(home);
}

// Clears the second camera once the program camera has become the same device, for example when
// the second is "B" and the program switches to "B". Returns true only if it was cleared; if the
// cast cannot be saved, the second camera stays and the result is false.
bool SourceBoard::releaseSecondCameraMatchingProgram(std::string_view layout, const std::filesystem::path& home)
{
    const std::string cleaned = StudioPresetEdit::deviceID(m_secondCameraID);
    if (cleaned.empty() || cleaned != programCameraID())
        return false;
    if (const auto casts = CameraCast::setSecond("", layout, m_cameraCasts); casts && *casts != m_cameraCasts) {
        if (!saveCast(*casts, layout, home))
            return false;
    }
    assign(m_secondCameraMessage, std::string());
    assign(m_secondCameraID, std::string());
    bumpSecondCameraRevision();
    persistDeviceChoice(home);
    return true;
}

CameraSeat SourceBoard::seat(std::string_view layout) const
{
    return CameraCast::seat(layout, m_cameraCasts);
}

void SourceBoard::toggleCastCamera(std::string_view id, std::string_view layout, const std::filesystem::path& home)
{
    const CameraCast::Cast casts = CameraCast::toggle(id, layout, m_cameraCasts);
    // A toggle that changes nothing is not written. The save must also come before applyCast(),
    // which reads the seat from the m_cameraCasts that saveCast() reloads.
    if (casts == m_cameraCasts || !saveCast(casts, layout, home))
        return;
    applyCast(layout, home);
}

// Makes the layout's saved seat the current program and second camera. A layout without members
// has no say: the present devices stay and the result is false.
bool SourceBoard::applyCast(std::string_view layout, const std::filesystem::path& home)
{
    const CameraSeat current = seat(layout);
    if (current.members.empty())
        return false;
    assign(m_camera, DeviceChoice::chosen(current.active));
    if (m_secondCameraID != current.second) {
        assign(m_secondCameraID, current.second);
        bumpSecondCameraRevision();
    }
    assign(m_secondCameraMessage, std::string());
    persistDeviceChoice(home);
    return true;
}

// Returns none on success and otherwise the text to show. When saving fails, that text is the one
// saveCast() has just put into m_cameraCastMessage.
std::optional<std::string> SourceBoard::useCastCamera(std::string_view id, std::string_view layout,
    const std::filesystem::path& home)
{
    const auto [casts, switched] = CameraCast::activate(id, layout, m_cameraCasts);
    if (!switched) {
        assign(m_cameraCastMessage, std::string("Pick that camera for this layout first."));
        return m_cameraCastMessage;
    }
    if (!saveCast(casts, layout, home))
        return m_cameraCastMessage;
    applyCast(layout, home);
    return std::nullopt;
}

// Brings the layout's cast in line with a program camera chosen elsewhere. A failed save shows
// only in m_cameraCastMessage, as the caller gets no result.
void SourceBoard::alignCast(std::string_view withProgram, std::string_view layout, const std::filesystem::path& home)
{
    const auto casts = CameraCast::adoptProgram(withProgram, layout, m_cameraCasts);
    if (casts && *casts != m_cameraCasts)
        saveCast(*casts, layout, home);
}

std::string SourceBoard::cameraIDForNewPreset() const
{
    return idForNewPreset(m_camera, m_devices->defaultDeviceID(CaptureMedia::video).value_or(""));
}

// The default is used only when nothing is chosen; a chosen id is passed on as it stands, without
// the cleaning programCameraID() does.
std::string SourceBoard::idForNewPreset(const DeviceChoice& choice, std::string_view defaultID)
{
    return choice.isChosen() ? choice.id : std::string(defaultID);
}

std::vector<std::string> SourceBoard::microphoneIDsForNewPreset() const
{
    return microphoneIDsForNewPreset(m_microphone, m_devices->defaultDeviceID(CaptureMedia::audio).value_or(""));
}

// Gives one id at most. A blank id gives an empty list rather than a list holding an empty id.
std::vector<std::string> SourceBoard::microphoneIDsForNewPreset(const DeviceChoice& choice, std::string_view defaultID)
{
    std::string id = trimmed(idForNewPreset(choice, defaultID));
    if (id.empty())
        return {};
    return {std::move(id)};
}

// A device the preset does not name keeps its current choice. Both choices are set before the
// single save, and the cast is aligned only for a camera, since a microphone has no seat in a
// layout.
void SourceBoard::usePresetDevices(const StudioPresetRecord& preset, std::string_view layout,
    const std::filesystem::path& home)
{
    const PresetDeviceChoice choice = StudioPresetEdit::devices(preset);
    if (choice.cameraID)
        assign(m_camera, DeviceChoice::chosen(*choice.cameraID));
    if (choice.microphoneID)
        assign(m_microphone, DeviceChoice::chosen(*choice.microphoneID));
    if (choice.cameraID || choice.microphoneID)
        persistDeviceChoice(home);
    if (choice.cameraID)
        alignCast(*choice.cameraID, layout, home);
}

void SourceBoard::renameWindow(const ListedWindow& window, std::string_view name, const std::filesystem::path& home)
{
    // Names are stored under the window's id, so windows without one would all share the key "0".
    if (window.windowID == 0) {
        assign(m_renameMessage, std::string("Window id is missing."));
        return;
    }
    const std::filesystem::path file = dataFolder(home) / HomeFiles::windowNames;
    if (const auto message = NameBook::save(std::to_string(window.windowID), name, file, *m_fileManager)) {
        assign(m_renameMessage, *message);
        return;
    }
    assign(m_renameMessage, std::string());
    assign(m_windowAliases, NameBook::names(file, *m_fileManager));
}

// With a preset active, the name belongs to that preset alone and the shared names file is not
// touched; this matches the order in which displayLabel() looks names up.
void SourceBoard::renameDisplay(const ListedDisplay& display, std::string_view name, const std::filesystem::path& home)
{
    if (!m_activePresetID.empty()) {
        try {
            const StudioPresetList list =
                StudioPresetEdit::setDisplayName(LegacyPaths {home}, m_activePresetID, display.stableKey, name, *m_fileManager);
            const auto active = std::find_if(list.presets.begin(), list.presets.end(),
                [this](const StudioPresetRecord& preset) { return preset.id == m_activePresetID; });
            // If the returned list no longer has the active preset, the names on the board stay as
            // they are.
            if (active != list.presets.end())
                assign(m_presetDisplayNames, active->displayNames);
            assign(m_renameMessage, std::string());
        } catch (const std::exception& error) {
            assign(m_renameMessage, failureText(error));
        }
        // Leaves after a failure too, so a name the preset could not take does not end up in the
        // shared file.
        return;
    }
    const std::filesystem::path file = dataFolder(home) / HomeFiles::displayNames;
    if (const auto message = NameBook::save(display.stableKey, name, file, *m_fileManager)) {
        assign(m_renameMessage, *message);
        return;
    }
    assign(m_renameMessage, std::string());
    assign(m_displayAliases, NameBook::names(file, *m_fileManager));
}

// Holds only the displays whose label differs from the system's name. A blank system name is
// compared as "Display".
std::map<std::string, std::string> SourceBoard::customNames() const
{
    std::map<std::string, std::string> names;
    for (const ListedDisplay& display : m_displays) {
        std::string system = trimmed(display.systemName);
        if (system.empty())
            system = "Display";
        std::string label = displayLabel(display);
        if (label != system)
            names[display.stableKey] = std::move(label);
    }
    return names;
}

std::map<std::string, std::string> SourceBoard::namesKeptOnUpdate() const
{
    std::vector<std::string> visible;
    for (const ListedDisplay& display : m_displays)
        visible.push_back(display.stableKey);
    return namesKeptOnUpdate(m_presetDisplayNames, visible, customNames());
}

// Displays that are not visible keep their stored name, while visible ones take the current name
// or lose the stored one. With stored A "Left" and B "Wall" and only A visible, a current A "Desk"
// gives A "Desk" and B "Wall"; no current name for A leaves just B "Wall".
std::map<std::string, std::string> SourceBoard::namesKeptOnUpdate(const std::map<std::string, std::string>& stored,
    const std::vector<std::string>& visible, const std::map<std::string, std::string>& current)
{
    const std::set<std::string> shown(visible.begin(), visible.end());
    std::map<std::string, std::string> kept;
    for (const auto& [key, name] : stored) {
        if (shown.count(key) == 0)
            kept[key] = name;
    }
    for (const auto& [key, name] : current) {
        if (shown.count(key) != 0 && !isBlank(name))
            kept[key] = trimmed(name);
    }
    return kept;
}

bool SourceBoard::isPinned(std::string_view kind, std::uint32_t id) const
{
    return SourcePinStore::isPinned(m_pins, kind, id);
}

// On an error the pins stay as they were; after a successful change they are read back from the
// store, so the board shows the order that was saved.
void SourceBoard::togglePin(std::string_view kind, std::uint32_t id, const std::filesystem::path& home)
{
    const auto result = SourcePinStore::set(!isPinned(kind, id), kind, id, home, *m_fileManager);
    if (const auto* error = std::get_if<SourcePinError>(&result)) {
        assign(m_pinMessage, std::string(error->what()));
        return;
    }
    assign(m_pins, SourcePinStore::load(home, *m_fileManager));
    assign(m_pinMessage, std::string());
}

// A toggle that yields no list to save is refused with a message. The write comes before the
// member changes, so a throw leaves the old selection on the board, and m_activePresetID tells the
// store whose list is meant.
void SourceBoard::setSmartScreen(std::uint32_t id, bool on, const std::vector<std::uint32_t>& attached,
    const std::filesystem::path& home)
{
    const SmartScreenChoice choice = SmartScreens::toggle(id, on, m_smartScreens, attached);
    const auto* saved = std::get_if<SmartScreenChoice::Saved>(&choice.value);
    if (!saved) {
        assign(m_smartScreenMessage, std::string("Smart needs at least one screen."));
        return;
    }
    try {
        StudioPresetEdit::saveSmartScreens(SmartFollow::eligible(saved->ids), LegacyPaths {home}, m_activePresetID,
            *m_fileManager);
    } catch (const std::exception& error) {
        assign(m_smartScreenMessage, failureText(error));
        return;
    }
    assign(m_smartScreens, saved->ids);
    assign(m_smartScreenMessage, std::string());
}

// The id and the names must change together: displayLabel() uses the names, and renameDisplay()
// writes under the id. The smart screens are not read here; the next reloadSmartScreens() notices
// the new id.
void SourceBoard::showPreset(const StudioPresetRecord& preset)
{
    assign(m_activePresetID, preset.id);
    assign(m_presetDisplayNames, preset.displayNames);
}

void SourceBoard::clearPreset()
{
    assign(m_activePresetID, std::string());
    assign(m_presetDisplayNames, {});
}

void SourceBoard::presetsChanged()
{
    ++m_presetRevision;
    ++m_changes;
}

void SourceBoard::noteLiveBubble(std::string message)
{
    assign(m_liveBubbleMessage, std::move(message));
}

// Refused during a recording, before anything is written. Otherwise the setting is saved first, so
// a failed save leaves the shown state as it was.
void SourceBoard::setLiveBubble(bool shown, bool recording, const std::filesystem::path& home)
{
    if (recording) {
        assign(m_liveBubbleMessage, std::string("Stop the recording before changing the live bubble."));
        return;
    }
    if (auto message = LiveBubbleStore::save(shown, home, *m_fileManager)) {
        assign(m_liveBubbleMessage, std::move(*message));
        return;
    }
    assign(m_liveBubble, shown);
    assign(m_liveBubbleMessage, std::string());
}

void SourceBoard::setHideBubbleWhileRecording(bool hide, const std::filesystem::path& home)
{
    if (auto message = LiveBubbleStore::saveHideWhileRecording(hide, home, *m_fileManager)) {
        assign(m_liveBubbleMessage, std::move(*message));
        return;
    }
    assign(m_hideBubbleWhileRecording, hide);
    assign(m_liveBubbleMessage, std::string());
}

// Sets both values on the board without writing them to the store or clearing a message.
void SourceBoard::setLiveBubbleState(bool shown, bool hideWhileRecording)
{
    assign(m_liveBubble, shown);
    assign(m_hideBubbleWhileRecording, hideWhileRecording);
}

} // namespace ostrel
