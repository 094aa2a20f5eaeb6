/*
 * Turns the sources of a recording session into track values and keeps them as "tracks" in the
 * composite take's catalog row. The desk operation runs the rule inside one edit(); the rule drops
 * sources whose files are not on disk, finds the project's cameras, has recorded() build the list
 * and write() check and store it. read() goes the other way and is lenient where write() is
 * strict: it skips or defaults what it cannot use. A row that has "tracks" is not written again.
 */
#include "Library/StudioTracks.hpp"

#include "Home/LibraryError.hpp"
#include "Library/LibraryFolders.hpp"
#include "Library/LibraryRowsDetail.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

namespace ostrel {

const std::vector<std::string>& StudioTracks::kinds()
{
    static const std::vector<std::string> list = {"webcam", "continuity", "capture", "ndi", "rtsp"};
    return list;
}

// Returns the first free id and marks it as used: "mic" asked for three times gives "mic", "mic-2"
// and "mic-3", and a blank wish starts from "track". A numbered id that is already taken is passed
// over as well.
static std::string claim(std::string_view wanted, std::set<std::string>& used)
{
    std::string base = trimmed(wanted);
    if (base.empty())
        base = "track";
    std::string id = base;
    for (std::uint64_t number = 2; used.contains(id); ++number)
        id = base + "-" + std::to_string(number);
    used.insert(id);
    return id;
}

// Maps a source's kind to the role a track is stored with. A kind without a role makes recorded()
// leave the source out, so it never reaches the role check in write().
static std::optional<std::string> roleOf(const std::string& kind)
{
    if (kind == "display")
        return "screen";
    if (kind == "camera")
        return "camera";
    if (kind == "microphone" || kind == "audio")
        return "mic";
    return std::nullopt;
}

std::vector<StudioTrack> StudioTracks::recorded(std::string_view compositePath, std::uint64_t startedUnixMS,
    const std::vector<IsoTrack>& sources, const std::vector<StudioCamera>& cameras)
{
    std::set<std::string> used;
    std::vector<StudioTrack> tracks;
    for (const auto& source : sources) {
        const auto role = roleOf(source.kind);
        // Tested before claim() runs, so a source that is left out uses up no id.
        if (isBlank(source.path) || !role)
            continue;
        const std::string cameraID = *role == "camera" ? matchedCameraID(source.sourceID, cameras) : std::string();
        tracks.push_back({claim(source.sourceID, used), *role, source.path, cameraID, startedUnixMS, 0});
    }
    // Claimed last, so a source that is itself called "studio" keeps that id and the composite
    // becomes "studio-2".
    if (!isBlank(compositePath))
        tracks.push_back({claim("studio", used), "composite", std::string(compositePath), "", startedUnixMS, 0});
    return tracks;
}

void StudioTracks::write(const std::vector<StudioTrack>& tracks, nlohmann::json& row)
{
    static const std::set<std::string> roles = {"camera", "screen", "mic", "composite"};
    std::set<std::string> seen;
    // A list from recorded() passes all of these checks, as its ids are claimed, its paths are not
    // blank and its roles come from a fixed set; they matter for lists built elsewhere.
    for (const auto& track : tracks) {
        if (track.id.empty())
            throw LibraryError("a track needs an id");
        if (!seen.insert(track.id).second)
            throw LibraryError("a track id is used twice");
        if (isBlank(track.path))
            throw LibraryError("a track needs a file");
        if (!roles.contains(track.role))
            throw LibraryError("unknown track");
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& track : tracks)
        list.push_back({{"id", track.id}, {"role", track.role}, {"path", track.path}, {"camera_id", track.cameraID},
            {"started_unix_ms", track.startedUnixMS}, {"sync_offset_ms", track.syncOffsetMS}});
    row["tracks"] = std::move(list);
}

static std::string storedText(const nlohmann::json& row, const char* key)
{
    const auto* value = member(row, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::vector<StudioTrack> StudioTracks::read(const nlohmann::json& row)
{
    std::vector<StudioTrack> tracks;
    for (const auto& element : rows(member(row, "tracks"))) {
        // The two numbers are not given here, so they stay 0 unless the type checks below accept
        // the stored values.
        StudioTrack track {storedText(element, "id"), storedText(element, "role"), storedText(element, "path"),
            storedText(element, "camera_id")};
        if (isBlank(track.path))
            continue;
        // A negative number is not unsigned in nlohmann's terms, so it leaves the start at 0 and
        // does not wrap to a huge time.
        if (const auto* started = member(element, "started_unix_ms"); started && started->is_number_unsigned())
            track.startedUnixMS = started->get<std::uint64_t>();
        // is_number_integer() is also true for unsigned values, so it alone would let
        // 9223372036854775808 through to a conversion that cannot hold it. Negative offsets are
        // stored as signed and need no upper bound.
        if (const auto* offset = member(element, "sync_offset_ms"); offset && offset->is_number_integer()) {
            constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            // A whole number beyond the signed range is no offset.
            if (!offset->is_number_unsigned() || offset->get<std::uint64_t>() <= largest)
                track.syncOffsetMS = offset->get<std::int64_t>();
        }
        tracks.push_back(std::move(track));
    }
    return tracks;
}

// Accepts null, so the result of member() can be passed straight in. The elements are copies;
// changing them does not change the catalog.
std::vector<nlohmann::json> StudioTracks::rows(const nlohmann::json* value)
{
    std::vector<nlohmann::json> objects;
    if (value && value->is_array())
        for (const auto& element : *value)
            if (element.is_object())
                objects.push_back(element);
    return objects;
}

std::optional<std::string> StudioTracks::text(const nlohmann::json* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    std::string result = trimmed(value->get_ref<const std::string&>());
    if (result.empty())
        return std::nullopt;
    return result;
}

std::optional<StudioCamera> StudioTracks::camera(const nlohmann::json& row)
{
    const auto id = text(member(row, "id"));
    const auto role = text(member(row, "role"));
    const auto kind = text(member(row, "kind"));
    // Name and device may be missing and then read as empty; id, role and kind may not, because a
    // camera is matched and classed by them.
    if (!id || !role || !kind || (*role != "primary" && *role != "additional"))
        return std::nullopt;
    if (std::find(kinds().begin(), kinds().end(), *kind) == kinds().end())
        return std::nullopt;
    return StudioCamera{*id, *role, *kind, text(member(row, "name")).value_or(""), text(member(row, "device_id")).value_or("")};
}

std::string StudioTracks::matchedCameraID(std::string_view sourceID, const std::vector<StudioCamera>& cameras)
{
    // With source "camera-abc", a row with device "abc" and id "front" gives "front", and without
    // a match the result is "abc". The full source is compared too, for rows whose own id begins
    // with "camera-". The first matching row wins.
    const std::string source = trimmed(sourceID);
    constexpr std::string_view prefix = "camera-";
    const std::string device = source.starts_with(prefix) ? source.substr(prefix.size()) : source;
    for (const auto& camera : cameras)
        if (camera.deviceID == device || camera.id == device || camera.id == source)
            return camera.id;
    return device;
}

void LibraryRules::attachRecordingTracks(nlohmann::json& catalog, std::string_view compositePath,
    std::uint64_t startedUnixMs, const std::vector<IsoTrack>& sources, const std::optional<std::string>& folderProjectID,
    const FileManager& fileManager)
{
    if (isBlank(compositePath))
        throw LibraryError("a recording needs a path");
    // The presence of the key decides, not its content, so even an empty list counts as attached
    // and a repeated call changes nothing.
    if (const auto* row = detail::takeRow(catalog, compositePath); row && row->contains("tracks"))
        return;
    std::vector<IsoTrack> present;
    for (const auto& source : sources)
        if (!isBlank(source.path) && fileManager.exists(trimmed(source.path)))
            present.push_back(source);
    // A composite that is not on disk becomes an empty path, which recorded() leaves out; the
    // source tracks can still be attached to the take.
    const std::filesystem::path compositeFile(compositePath);
    const std::string composite = fileManager.exists(compositeFile) ? std::string(compositePath) : std::string();

    std::string projectID;
    if (const auto* row = detail::takeRow(catalog, compositePath))
        projectID = text(*row, "project_id");
    if (projectID.empty())
        projectID = folderProjectID.value_or("");
    std::vector<StudioCamera> cameras;
    if (const auto* project = detail::projectRow(catalog, projectID))
        for (const auto& cameraRow : StudioTracks::rows(member(*project, "cameras")))
            if (auto found = StudioTracks::camera(cameraRow))
                cameras.push_back(std::move(*found));

    // Built before ensureTake(), so a session with no usable file does not add a take row.
    const auto tracks = StudioTracks::recorded(composite, startedUnixMs, present, cameras);
    if (tracks.empty())
        return;
    ensureTake(catalog, compositePath, "recording", startedUnixMs);
    // Looked up afresh because ensureTake() may have changed the catalog, and a pointer to a JSON
    // element need not survive that.
    const auto* found = detail::takeRow(catalog, compositePath);
    if (!found)
        throw LibraryError("that take is not in the library");
    if (found->contains("tracks"))
        return;
    // The tracks go into a copy, so if write() throws, the row in the catalog is still without
    // them.
    nlohmann::json row = *found;
    StudioTracks::write(tracks, row);
    replaceRow(catalog, row);
}

LibraryView LibraryDesk::attachRecordingTracks(const LegacyPaths& paths, std::string_view compositePath,
    const std::optional<IsoPlan::Session>& session, const std::optional<std::string>& folderProjectID,
    FileManager& fileManager)
{
    // Checked here as well as in the rule, because without a session the rule is never reached and
    // a blank path would go unnoticed.
    if (isBlank(compositePath))
        throw LibraryError("a recording needs a path");
    if (!session)
        return load(paths, fileManager);
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) {
        LibraryRules::attachRecordingTracks(catalog, compositePath, session->startedUnixMs, session->tracks,
            folderProjectID, fileManager);
    });
}

} // namespace ostrel
