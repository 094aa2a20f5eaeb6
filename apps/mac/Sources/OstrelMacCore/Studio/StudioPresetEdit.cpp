/*
 * Cleans preset input and carries out the edits on the preset rows of the studio catalog. An edit
 * hands a rule to transaction, which locks, reads, applies the rule, writes the file and returns
 * the resulting list. Inside a rule the rows are copied out, changed and assigned back, and a
 * refusal is an exception, which leaves the transaction before the write. Loading goes round this
 * path and just reads.
 */
#include "Studio/StudioPresetEdit.hpp"

#include "Home/CatalogLock.hpp"
#include "Home/LegacyPaths.hpp"
#include "Home/StudioPresetError.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryRules.hpp"
#include "Studio/NameBook.hpp"
#include "Studio/SmartFollow.hpp"
#include "Studio/StudioPresetEditDetail.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <limits>
#include <set>

namespace ostrel {

namespace {

constexpr const char* notInList = "that preset is not in the list";
constexpr std::size_t longestDisplayName = 80;

// One locked read-modify-write of the catalog. A missing catalog starts as the library's default
// document (so the library later finds its own keys); a damaged one is refused before anything is
// written. The list comes from the document as written.
StudioPresetList transaction(const LegacyPaths& paths, FileManager& fileManager,
    const std::function<void(nlohmann::json& catalog)>& rule)
{
    const auto url = LibraryDesk::catalogURL(paths, fileManager);
    // Taken before the read and held until the function returns. With a lock around the write
    // alone, two editors could start from the same document and the later write would lose the
    // earlier change.
    const CatalogLock lock(url.parent_path(), fileManager);
    auto catalog = LibraryDesk::catalogToEdit(url, fileManager);
    if (!catalog)
        throw StudioPresetError(LibraryDesk::damagedCatalog);
    // A rule that throws skips the write below, so its half-made changes vanish with the in-memory
    // document.
    rule(*catalog);
    AtomicFile::writeJSON(url, *catalog, fileManager);
    return detail::list(*catalog);
}

std::uint64_t following(std::uint64_t number)
{
    // Stays at the largest value instead of wrapping round to 0.
    return number == std::numeric_limits<std::uint64_t>::max() ? number : number + 1;
}

bool holdsID(const nlohmann::json& rows, const std::string& id)
{
    return std::any_of(rows.begin(), rows.end(), [&](const nlohmann::json& row) { return detail::isRow(row, id); });
}

// The row with the id, which must be in the list.
std::size_t foundRow(std::string_view id, const nlohmann::json& rows)
{
    // Turns a missing id into an exception, so callers can index the rows with the result
    // directly.
    const auto position = detail::index(id, rows);
    if (!position)
        throw StudioPresetError(notInList);
    return *position;
}

} // namespace

std::string StudioPresetEdit::deviceID(std::string_view id)
{
    std::string cleaned = trimmed(id);
    if (cleaned.empty() || scalarCount(cleaned) > 256 || hasControlCharacter(cleaned))
        return {};
    return cleaned;
}

std::vector<std::string> StudioPresetEdit::deviceIDs(const std::vector<std::string>& ids)
{
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const std::string& id : ids) {
        std::string cleaned = deviceID(id);
        // The set keeps its own copy of the id, so moving the string into the list afterwards is
        // harmless. Comparing after cleaning makes " a" and "a" one device.
        if (!cleaned.empty() && seen.insert(cleaned).second)
            kept.push_back(std::move(cleaned));
    }
    return kept;
}

std::map<std::string, std::string> StudioPresetEdit::sanitizedDisplayNames(const std::map<std::string, std::string>& names)
{
    std::map<std::string, std::string> kept;
    for (const auto& [key, name] : names) {
        std::string trimmedKey = trimmed(key);
        std::string cleaned = NameBook::cleaned(name);
        // Two keys can become equal once trimmed, and then the later one in map order wins: {" a":
        // "One", "a": "Two"} gives {"a": "Two"}.
        if (!trimmedKey.empty() && !cleaned.empty() && graphemeCount(cleaned) <= longestDisplayName)
            kept[std::move(trimmedKey)] = std::move(cleaned);
    }
    return kept;
}

std::string StudioPresetEdit::scene(StudioLayout layout, bool cameraOn)
{
    // The camera switch is tested before the layout, so the full-camera layout with the camera off
    // still gives "screen".
    if (!cameraOn)
        return "screen";
    return layout == StudioLayout::fullCamera ? "camera" : "screen_and_camera";
}

StudioPresetList StudioPresetEdit::load(const LegacyPaths& paths, const FileManager& fileManager)
{
    const auto read = LibraryDesk::readSharedCatalog(LibraryDesk::catalogURL(paths, fileManager), fileManager);
    switch (read.kind) {
    case CatalogRead::Kind::missing:
        return {};
    case CatalogRead::Kind::damaged:
        return {{}, "", LibraryDesk::damagedCatalog};
    case CatalogRead::Kind::document:
        return detail::list(*read.document);
    }
    return {};
}

StudioPresetList StudioPresetEdit::add(const LegacyPaths& paths, std::string_view name, StudioLayout layout,
    bool cameraOn, const std::map<std::string, std::string>& displayNames, std::string_view cameraID,
    const std::vector<std::string>& microphoneIDs, const LookSetup& setup,
    const std::optional<std::vector<std::uint32_t>>& screens, FileManager& fileManager)
{
    const std::string checked = detail::presetName(name);
    return transaction(paths, fileManager, [&](nlohmann::json& catalog) {
        // A working copy: changes to the rows reach the catalog when they are assigned to
        // "presets" below.
        nlohmann::json rows = detail::presetRows(catalog);
        // The count is taken before the new row is added, so four rows admit a fifth and five
        // refuse a sixth. The test sits inside the transaction because another process may have
        // added a preset since the caller last read the list.
        if (rows.size() >= cap)
            throw StudioPresetError("Five presets is the limit.");
        // "seq" holds the last number given out, and removing a preset does not lower it, so a
        // removed preset's id does not come back: with "seq" at 4 the next id is preset-5 even if
        // preset-4 is gone. Without a usable "seq" the count starts at preset-1.
        std::uint64_t number = following(LibraryRules::uint(member(catalog, "seq")).value_or(0));
        // Skips numbers that existing rows already use, which can happen when "seq" lags behind
        // them. With "seq" at 2 and a row preset-3, the new id is preset-4 and 4 is stored as
        // "seq". The limit check keeps the increment from overflowing.
        while (holdsID(rows, "preset-" + std::to_string(number)) && number != std::numeric_limits<std::uint64_t>::max())
            ++number;
        const std::string id = "preset-" + std::to_string(number);
        nlohmann::json row = {{"id", id}, {"name", checked}, {"layout", std::string(layout.catalogName())},
            {"scene", scene(layout, cameraOn)}};
        detail::writeDevices(row, displayNames, std::string(cameraID), microphoneIDs);
        detail::writeScreensInUse(row, screens, catalog);
        detail::writeSetup(row, setup);
        rows.push_back(std::move(row));
        catalog["presets"] = std::move(rows);
        catalog["seq"] = number;
        catalog["active_preset"] = id;
    });
}

StudioPresetList StudioPresetEdit::update(const LegacyPaths& paths, std::string_view id, StudioLayout layout,
    bool cameraOn, const std::optional<std::map<std::string, std::string>>& displayNames,
    const std::optional<std::string>& cameraID, const std::optional<std::vector<std::string>>& microphoneIDs,
    const std::optional<LookSetup>& setup, const std::optional<std::vector<std::uint32_t>>& screens,
    FileManager& fileManager)
{
    return transaction(paths, fileManager, [&](nlohmann::json& catalog) {
        nlohmann::json rows = detail::presetRows(catalog);
        // This must be a reference: the writes below have to land in the row inside rows, and a
        // copy would lose them.
        nlohmann::json& row = rows[foundRow(id, rows)];
        row["layout"] = std::string(layout.catalogName());
        row["scene"] = scene(layout, cameraOn);
        detail::writeDevices(row, displayNames, cameraID, microphoneIDs);
        detail::writeScreensInUse(row, screens, catalog);
        // Without a setup the row keeps the look it already had.
        if (setup)
            detail::writeSetup(row, *setup);
        catalog["presets"] = std::move(rows);
        catalog["active_preset"] = std::string(id);
    });
}

StudioPresetList StudioPresetEdit::rename(const LegacyPaths& paths, std::string_view id, std::string_view name,
    FileManager& fileManager)
{
    const std::string checked = detail::presetName(name);
    return transaction(paths, fileManager, [&](nlohmann::json& catalog) {
        nlohmann::json rows = detail::presetRows(catalog);
        // Nothing but the name changes here; unlike an update, a rename leaves the active preset
        // alone.
        rows[foundRow(id, rows)]["name"] = checked;
        catalog["presets"] = std::move(rows);
    });
}

StudioPresetList StudioPresetEdit::remove(const LegacyPaths& paths, std::string_view id, FileManager& fileManager)
{
    return transaction(paths, fileManager, [&](nlohmann::json& catalog) {
        const nlohmann::json rows = detail::presetRows(catalog);
        nlohmann::json kept = nlohmann::json::array();
        for (const auto& row : rows) {
            if (!detail::isRow(row, id))
                kept.push_back(row);
        }
        // Equal sizes mean no row matched, and throwing here avoids rewriting the file for
        // nothing.
        if (kept.size() == rows.size())
            throw StudioPresetError(notInList);
        catalog["presets"] = std::move(kept);
        // Clearing the active id keeps the catalog from pointing at a row that no longer exists.
        // When another preset is active, it stays so.
        if (detail::presetString(member(catalog, "active_preset")) == id)
            catalog["active_preset"] = "";
    });
}

StudioPresetList StudioPresetEdit::activate(const LegacyPaths& paths, std::string_view id, FileManager& fileManager)
{
    return transaction(paths, fileManager, [&](nlohmann::json& catalog) {
        const nlohmann::json rows = detail::presetRows(catalog);
        // The lookup comes before the active id is set, so an unknown id is refused instead of
        // being stored as active.
        const nlohmann::json& row = rows[foundRow(id, rows)];
        catalog["active_preset"] = std::string(id);
        const auto* screens = member(row, "displays");
        // A preset without a display list still becomes active, because the id is already set; the
        // catalog's current selection then stays as it was.
        if (!screens || !screens->is_array())
            return;
        const auto* settings = member(catalog, "settings");
        // Indexing a string, number or array by key would throw, so the copy is skipped and the
        // activation is still written. Missing settings pass this test, and the assignment below
        // creates the object.
        if (settings && !settings->is_object())
            return;
        catalog["settings"]["displays"] = detail::screenList(detail::screenIDs(*screens));
    });
}

void StudioPresetEdit::saveSmartScreens(const std::vector<std::uint32_t>& screens, const LegacyPaths& paths,
    std::string_view look, FileManager& fileManager)
{
    // An empty list is stored as it is and not refused, since it stands for all attached displays.
    const nlohmann::json eligible = detail::screenList(SmartFollow::eligible(screens));
    (void)transaction(paths, fileManager, [&](nlohmann::json& catalog) {
        // Activation tolerates settings of the wrong type, but here the selection is the whole
        // purpose of the call, so it fails instead of silently dropping it.
        if (const auto* settings = member(catalog, "settings"); settings && !settings->is_object())
            throw StudioPresetError(LibraryDesk::damagedCatalog);
        catalog["settings"]["displays"] = eligible;
        if (look.empty())
            return;
        nlohmann::json rows = detail::presetRows(catalog);
        // Uses the lookup that does not throw: when the look is not in the list, the settings
        // written above are still saved.
        if (const auto position = detail::index(look, rows)) {
            rows[*position]["displays"] = eligible;
            catalog["presets"] = std::move(rows);
        }
    });
}

StudioPresetList StudioPresetEdit::setDisplayName(const LegacyPaths& paths, std::string_view id, std::string_view key,
    std::string_view name, FileManager& fileManager)
{
    const std::string trimmedKey = trimmed(key);
    if (trimmedKey.empty())
        throw StudioPresetError("Display id is missing.");
    const std::string cleaned = NameBook::cleaned(name);
    // The length is checked after cleaning and counted in graphemes, so 80 pass and 81 are
    // refused. An empty name passes too, as it is the request to remove the entry.
    if (graphemeCount(cleaned) > longestDisplayName)
        throw StudioPresetError("Use 80 characters or fewer.");
    return transaction(paths, fileManager, [&](nlohmann::json& catalog) {
        nlohmann::json rows = detail::presetRows(catalog);
        nlohmann::json& row = rows[foundRow(id, rows)];
        // Must be read before the erasures below, because the whole map is written back and not
        // just the changed entry.
        auto names = detail::displayNames(row);
        if (cleaned.empty())
            names.erase(trimmedKey);
        else
            names[trimmedKey] = cleaned;
        // The result goes under "displayNames" alone. Leaving "display_names" in the row would
        // keep a second map without this edit.
        row.erase("display_names");
        // Removing the last name removes the key as well, so no empty object is left in the row.
        if (names.empty())
            row.erase("displayNames");
        else
            row["displayNames"] = names;
        catalog["presets"] = std::move(rows);
    });
}

PresetDeviceChoice StudioPresetEdit::devices(const StudioPresetRecord& preset)
{
    PresetDeviceChoice choice;
    // An empty camera id or microphone list leaves that field at its default. Of several
    // microphones the first is taken, so {"a", "b"} chooses "a".
    if (!preset.cameraID.empty())
        choice.cameraID = preset.cameraID;
    if (!preset.microphoneIDs.empty())
        choice.microphoneID = preset.microphoneIDs.front();
    choice.displayNames = preset.displayNames;
    return choice;
}

} // namespace ostrel
