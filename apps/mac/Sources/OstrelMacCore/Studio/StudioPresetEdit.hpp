// The studio presets, kept as rows of "presets" in the studio catalog (studio-catalog.json in the
// recording folder, which the library owns): the cleaning rules for device ids and display names
// that every store applies, and the operations that list, add, update, rename, delete and
// activate presets, store the smart display selection and per-preset display names. Restoring
// the active preset into a compositor and applying one is StudioPresetApply's.
//
// Every edit is one transaction under CatalogLock: read the whole catalog, change the preset keys,
// write the whole catalog back, and answer with the list as written. Argument checks come before
// the lock. A catalog that cannot be read is refused and never rewritten; after any failure the
// file is as it was. Edits throw StudioPresetError (one sentence), or the file-system error of a
// folder or write failure unchanged. load and devices never throw.
//
// Caller's thread (the main thread); an edit blocks while another thread or process holds
// `catalog.lock`, so a caller that holds LibraryLock must never call one.
#pragma once

#include "Studio/StudioLayout.hpp"
#include "Studio/StudioPresetRecord.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;

namespace StudioPresetEdit {

// The most presets the catalog holds.
inline constexpr std::size_t cap = 5;

// The id trimmed of white space and line breaks when that is non-empty, at most 256 Unicode
// scalars long and free of control characters (general category Cc); otherwise empty.
[[nodiscard]] std::string deviceID(std::string_view id);
// Each through deviceID(); empty results and repeats dropped, first appearance kept.
[[nodiscard]] std::vector<std::string> deviceIDs(const std::vector<std::string>& ids);
// Keys trimmed; line feeds, returns and tabs in names become spaces, then names are trimmed; an
// entry stays when its key and name are not empty and the name has at most 80 characters.
[[nodiscard]] std::map<std::string, std::string> sanitizedDisplayNames(const std::map<std::string, std::string>& names);
// "screen" with the camera off; "camera" for the full-camera layout; else "screen_and_camera".
[[nodiscard]] std::string scene(StudioLayout layout, bool cameraOn);

// The list in the catalog; a missing catalog gives no presets, an unreadable one no presets with
// the message "could not read the studio catalog". Takes no lock.
[[nodiscard]] StudioPresetList load(const LegacyPaths& paths, const FileManager& fileManager);

// Adds a preset from the current setup at the end of the list and makes it active. Refuses a bad
// name ("a preset needs a name", "a preset name is at most 40 letters") and a sixth preset ("Five
// presets is the limit.").
StudioPresetList add(const LegacyPaths& paths, std::string_view name, StudioLayout layout, bool cameraOn,
    const std::map<std::string, std::string>& displayNames, std::string_view cameraID,
    const std::vector<std::string>& microphoneIDs, const LookSetup& setup,
    const std::optional<std::vector<std::uint32_t>>& screens, FileManager& fileManager);

// Stores the layout and scene, and whichever of the rest is given, on the preset and makes it
// active; the name stays. "that preset is not in the list" when it is not there.
StudioPresetList update(const LegacyPaths& paths, std::string_view id, StudioLayout layout, bool cameraOn,
    const std::optional<std::map<std::string, std::string>>& displayNames, const std::optional<std::string>& cameraID,
    const std::optional<std::vector<std::string>>& microphoneIDs, const std::optional<LookSetup>& setup,
    const std::optional<std::vector<std::uint32_t>>& screens, FileManager& fileManager);

StudioPresetList rename(const LegacyPaths& paths, std::string_view id, std::string_view name, FileManager& fileManager);

// Removes every row with the id; the active preset becomes none when it was that one.
StudioPresetList remove(const LegacyPaths& paths, std::string_view id, FileManager& fileManager);

// Makes the preset active and copies its smart displays, when it has a list, into the catalog's
// selection.
StudioPresetList activate(const LegacyPaths& paths, std::string_view id, FileManager& fileManager);

// Stores the smart selection (without 0 and repeats) in the catalog settings and, when `look`
// names a preset in the list, on that preset. A missing catalog is created; "settings" that is
// not an object is refused with "could not read the studio catalog".
void saveSmartScreens(const std::vector<std::uint32_t>& screens, const LegacyPaths& paths, std::string_view look,
    FileManager& fileManager);

// Names a display on a preset; an empty name removes it. "Display id is missing." for a blank
// key, "Use 80 characters or fewer." for a longer name.
StudioPresetList setDisplayName(const LegacyPaths& paths, std::string_view id, std::string_view key,
    std::string_view name, FileManager& fileManager);

[[nodiscard]] PresetDeviceChoice devices(const StudioPresetRecord& preset);

} // namespace StudioPresetEdit
} // namespace ostrel
