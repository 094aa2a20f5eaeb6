/*
 * Keeps the picks of a project session valid and stores them. add, replace, seed and the decoding
 * of a stored file all pass through refusal, so a list from any of them obeys the same rules. Each
 * change also sets seeded, which stops a later seed from overwriting what the presenter did. save
 * reads the old file again before writing, to learn whether its bytes must be kept first.
 */
#include "Capture/ProjectSourceList.hpp"

#include "Capture/ProjectSourcePlan.hpp"
#include "Home/HomeFiles.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/DamagedCopy.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"
#include "Support/UUID.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace ostrel {

namespace fs = std::filesystem;

// Compares video against audio, not the kinds themselves: a display and a camera share one limit,
// as do a microphone and the system sound.
static bool sameClass(ProjectSourceKind lhs, ProjectSourceKind rhs)
{
    return ProjectSourceKinds::isVideo(lhs) == ProjectSourceKinds::isVideo(rhs);
}

std::optional<std::string> ProjectSourceList::refusal(ProjectSourceKind kind, std::string_view deviceID,
    const std::optional<std::string>& replacing) const
{
    if (isBlank(deviceID))
        return "Choose a source.";
    // The pick being replaced is left out of both tests, so in a full class of 6 only the 5 others
    // count, and a pick may be pointed at its own device again to renew its label.
    const auto counted = [&](const ProjectSourcePick& pick) { return !replacing || pick.id != *replacing; };
    for (const auto& pick : picks)
        if (counted(pick) && pick.kind == kind && pick.deviceID == deviceID)
            return "That source is already in the session.";
    const auto classmates = std::count_if(picks.begin(), picks.end(),
        [&](const ProjectSourcePick& pick) { return counted(pick) && sameClass(pick.kind, kind); });
    // The texts spell out the number, so they have to change together with limitPerClass.
    if (classmates >= limitPerClass)
        return ProjectSourceKinds::isVideo(kind) ? "Limit is 6 video sources" : "Limit is 6 audio sources";
    return std::nullopt;
}

std::optional<std::string> ProjectSourceList::add(ProjectSourceKind kind, std::string deviceID, std::string label)
{
    // The refusal is tested before deviceID is moved from, and it leaves seeded as it was.
    if (auto refused = refusal(kind, deviceID))
        return refused;
    picks.push_back({makeUUID(), kind, std::move(deviceID), std::move(label)});
    seeded = true;
    return std::nullopt;
}

std::optional<std::string> ProjectSourceList::replace(const std::string& id, std::string deviceID, std::string label)
{
    const auto pick = std::find_if(picks.begin(), picks.end(), [&](const ProjectSourcePick& item) { return item.id == id; });
    if (pick == picks.end())
        return "That source is no longer in the session.";
    if (auto refused = refusal(pick->kind, deviceID, id))
        return refused;
    // Only the device and the label change; the pick keeps its id, kind and place in the list.
    pick->deviceID = std::move(deviceID);
    pick->label = std::move(label);
    seeded = true;
    return std::nullopt;
}

void ProjectSourceList::remove(const std::string& id)
{
    std::erase_if(picks, [&](const ProjectSourcePick& pick) { return pick.id == id; });
    seeded = true;
}

void ProjectSourceList::seed(const std::vector<ProjectStudioSource>& studio)
{
    if (seeded)
        return;
    // Picks held by an unseeded list are dropped here, not merged with the studio's.
    picks.clear();
    // Each source is tested against those already taken, so a camera that fills two studio roles
    // is added once.
    for (const auto& source : studio)
        if (!refusal(source.pick.kind, source.pick.deviceID))
            picks.push_back({makeUUID(), source.pick.kind, source.pick.deviceID, source.pick.label});
    // Set even when no source was taken, so an empty result is final too.
    seeded = true;
}

fs::path ProjectSourceList::file(const fs::path& home)
{
    return home / HomeFiles::dataFolder / HomeFiles::projectSources;
}

fs::path ProjectSourceList::damagedCopy(const fs::path& home)
{
    return DamagedCopy::of(file(home));
}

// The list a decoded file holds, or none when a key is missing, a value has the wrong type or
// the list breaks a rule.
static std::optional<ProjectSourceList> decoded(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto* picks = member(value, "picks");
    const auto* seeded = member(value, "seeded");
    if (!picks || !picks->is_array() || !seeded || !seeded->is_boolean())
        return std::nullopt;
    ProjectSourceList list;
    // Ids have to be unique because replace acts on the first match while remove drops every
    // match.
    std::set<std::string> ids;
    for (const auto& entry : *picks) {
        const char* keys[] = {"id", "kind", "deviceID", "label"};
        for (const char* key : keys) {
            const auto* field = member(entry, key);
            if (!field || !field->is_string())
                return std::nullopt;
        }
        const auto kind = ProjectSourceKinds::parse(entry.at("kind").get<std::string>());
        if (!kind)
            return std::nullopt;
        ProjectSourcePick pick{entry.at("id").get<std::string>(), *kind, entry.at("deviceID").get<std::string>(),
            entry.at("label").get<std::string>()};
        if (pick.id.empty() || !ids.insert(pick.id).second)
            return std::nullopt;
        if (pick.kind == ProjectSourceKind::systemAudio && pick.deviceID != "system")
            return std::nullopt;
        // Testing against the list built so far makes a repeated source, a blank device or a
        // seventh of its class reject the whole file, not just that entry.
        if (list.refusal(pick.kind, pick.deviceID))
            return std::nullopt;
        list.picks.push_back(std::move(pick));
    }
    list.seeded = seeded->get<bool>();
    return list;
}

ProjectSourceList::Loaded ProjectSourceList::read(const fs::path& home, const FileManager& fileManager)
{
    const auto stored = JSONFile::load(file(home), fileManager);
    if (stored.isMissing())
        return {};
    // A file that was read but breaks a rule falls through to the damaged result, the same as one
    // that could not be read.
    if (stored.isValue())
        if (auto list = decoded(stored.value))
            return {std::move(*list), false};
    return {{}, true};
}

ProjectSourceList ProjectSourceList::load(const fs::path& home, const FileManager& fileManager)
{
    return read(home, fileManager).list;
}

std::optional<std::string> ProjectSourceList::save(const fs::path& home, FileManager& fileManager) const
{
    nlohmann::json entries = nlohmann::json::array();
    // Four pairs that each start with a string become a JSON object, so every pick is stored as an
    // object with these keys.
    for (const auto& pick : picks)
        entries.push_back({{"id", pick.id}, {"kind", std::string(ProjectSourceKinds::rawValue(pick.kind))},
            {"deviceID", pick.deviceID}, {"label", pick.label}});
    try {
        fileManager.createDirectories(file(home).parent_path());
        // The copy has to come before the write, which replaces the damaged bytes. An exception
        // while copying skips the write, so the old file stays in place.
        if (read(home, fileManager).damaged)
            DamagedCopy::keep(file(home), fileManager);
        AtomicFile::writeJSON(file(home), {{"picks", entries}, {"seeded", seeded}}, fileManager);
    } catch (const std::exception& error) {
        return StoredFile::failure(error);
    }
    return std::nullopt;
}

} // namespace ostrel
