/*
 * Matches the picks of a session with the sources present now. available lists what the board
 * offers, studio names the sources the studio captures and their roles, and resolve compares the
 * picks with both lists to choose a feed for each. isoSources then turns the picks that can record
 * into tracks. Sources are matched by kind and device throughout, and the order of the picks is
 * kept up to the tracks.
 */
#include "Capture/ProjectSourcePlan.hpp"

#include "Capture/SourceBoard.hpp"
#include "Capture/SourcePinStore.hpp"
#include "Support/UUID.hpp"

#include <algorithm>

namespace ostrel {

std::string_view ProjectStudioRoles::rawValue(ProjectStudioRole role)
{
    switch (role) {
    case ProjectStudioRole::picture:
        return "picture";
    case ProjectStudioRole::camera:
        return "camera";
    case ProjectStudioRole::secondCamera:
        return "secondCamera";
    case ProjectStudioRole::microphone:
        return "microphone";
    }
    return "picture";
}

// Ids and labels are left out because they differ for one source: a stored pick has a UUID where
// the available one has an id such as display-7, and a label may have changed since.
static bool sameSource(const ProjectSourcePick& lhs, const ProjectSourcePick& rhs)
{
    return lhs.kind == rhs.kind && lhs.deviceID == rhs.deviceID;
}

std::vector<ResolvedSource> ProjectSourcePlan::resolve(const std::vector<ProjectSourcePick>& picks,
    const std::vector<ProjectStudioSource>& studio, const std::vector<ProjectSourcePick>& available)
{
    std::vector<ResolvedSource> resolved;
    for (const auto& pick : picks) {
        // Tested before the studio's sources, so a device the studio still names but that is no
        // longer listed becomes missing, not a studio feed.
        const bool connected = std::any_of(available.begin(), available.end(),
            [&](const ProjectSourcePick& item) { return sameSource(item, pick); });
        if (!connected) {
            resolved.push_back({pick, ResolvedSource::Feed::missing("Not connected")});
            continue;
        }
        // A screen or window skips the studio search even when it is the studio's picture, and so
        // ends as extra.
        if (!ProjectSourceKinds::isScreen(pick.kind)) {
            // The first match wins: a camera listed as both program and second camera resolves to
            // the role that comes first in the list.
            const auto carried = std::find_if(studio.begin(), studio.end(),
                [&](const ProjectStudioSource& source) { return sameSource(source.pick, pick); });
            if (carried != studio.end()) {
                resolved.push_back({pick, ResolvedSource::Feed::studio(carried->role)});
                continue;
            }
        }
        resolved.push_back({pick, ResolvedSource::Feed::extra()});
    }
    return resolved;
}

std::vector<IsoSource> ProjectSourcePlan::isoSources(const std::vector<ResolvedSource>& resolved)
{
    std::vector<IsoSource> sources;
    for (const auto& source : resolved)
        if (source.records())
            sources.push_back(source.pick.isoSource());
    return sources;
}

std::vector<ProjectSourcePick> ProjectSourcePlan::available(const SourceBoard& board)
{
    std::vector<ProjectSourcePick> picks;
    // The callbacks give the kind and id under which a display's pin is looked up.
    const auto displays = SourcePinStore::reorderPinnedFirst<ListedDisplay>(board.displays(), board.pins(),
        [](const ListedDisplay&) { return std::string("display"); }, [](const ListedDisplay& display) { return display.displayID; });
    for (const auto& display : displays) {
        const std::string id = std::to_string(display.displayID);
        picks.push_back({"display-" + id, ProjectSourceKind::display, id, board.displayLabel(display)});
    }
    for (const auto& window : board.windows()) {
        const std::string id = std::to_string(window.windowID);
        const auto alias = board.windowAliases().find(id);
        // An alias stored as empty text counts as none, and the window's own label is used.
        const bool named = alias != board.windowAliases().end() && !alias->second.empty();
        picks.push_back({"window-" + id, ProjectSourceKind::window, id, named ? alias->second : window.label()});
    }
    for (const auto& camera : board.cameras())
        picks.push_back({"camera-" + camera.uniqueID, ProjectSourceKind::camera, camera.uniqueID, camera.name});
    for (const auto& microphone : board.microphones())
        picks.push_back({"microphone-" + microphone.uniqueID, ProjectSourceKind::microphone, microphone.uniqueID, microphone.name});
    // Added whatever the board lists, so a system sound pick with the device system resolves as
    // connected against this list.
    picks.push_back({"system-audio", ProjectSourceKind::systemAudio, "system", "System audio"});
    return picks;
}

std::vector<ProjectStudioSource> ProjectSourcePlan::studio(const SourceBoard& board, std::uint32_t displayID)
{
    // Taken once, so all roles are matched against the same listing.
    const auto availableNow = available(board);
    std::vector<ProjectStudioSource> sources;
    const auto include = [&](ProjectSourceKind kind, const std::string& id, ProjectStudioRole role) {
        // Matters for the camera and microphone ids; the picture's id comes from a number and is
        // never empty, so a picture is always included.
        if (id.empty())
            return;
        const auto listed = std::find_if(availableNow.begin(), availableNow.end(),
            [&](const ProjectSourcePick& pick) { return pick.kind == kind && pick.deviceID == id; });
        if (listed != availableNow.end()) {
            sources.push_back({role, *listed});
            return;
        }
        // An unlisted source is still reported, so the caller sees the role as filled; resolve
        // marks a pick of that device as not connected if it is absent from the available list
        // too.
        sources.push_back({role, {makeUUID(), kind, id, std::string(ProjectSourceKinds::title(kind))}});
    };
    const auto& picture = board.picture();
    if (picture.kind == CaptureChoice::Picture::Kind::window)
        include(ProjectSourceKind::window, std::to_string(picture.id), ProjectStudioRole::picture);
    else
        include(ProjectSourceKind::display, std::to_string(displayID), ProjectStudioRole::picture);
    include(ProjectSourceKind::camera, board.programCameraID(), ProjectStudioRole::camera);
    if (const auto second = board.secondCameraIDForCapture())
        include(ProjectSourceKind::camera, *second, ProjectStudioRole::secondCamera);
    const auto microphone = board.microphoneIDForCapture();
    // The system's default stands in only when no id is returned; an id that is present but empty
    // adds no microphone.
    include(ProjectSourceKind::microphone, microphone ? *microphone : board.defaultMicrophoneID().value_or(""),
        ProjectStudioRole::microphone);
    return sources;
}

} // namespace ostrel
