// How the picks of a project session meet what is there now: every source that can be picked
// (available), the sources the studio captures itself (studio, with their roles), and each pick
// resolved as taken from a studio feed, needing a feed of its own, or missing. Screens and windows
// always need a feed of their own; the system sound is never carried by the studio.
//
// available() and studio() read the source board and run on the main thread; the others are pure.
#pragma once

#include "Takes/IsoSource.hpp"
#include "Capture/ProjectSourcePick.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class SourceBoard;

// The feed of the studio that carries a source.
enum class ProjectStudioRole { picture, camera, secondCamera, microphone };

namespace ProjectStudioRoles {
inline constexpr std::array<ProjectStudioRole, 4> allCases{ProjectStudioRole::picture, ProjectStudioRole::camera,
    ProjectStudioRole::secondCamera, ProjectStudioRole::microphone};
// "picture", "camera", "secondCamera", "microphone".
[[nodiscard]] std::string_view rawValue(ProjectStudioRole role);
} // namespace ProjectStudioRoles

struct ProjectStudioSource {
    ProjectStudioRole role = ProjectStudioRole::picture;
    ProjectSourcePick pick;
    bool operator==(const ProjectStudioSource&) const = default;
};

struct ResolvedSource {
    struct Feed {
        enum class Kind { studio, missing, extra };
        Kind kind = Kind::extra;
        ProjectStudioRole role = ProjectStudioRole::picture; // for studio
        std::string reason; // for missing

        [[nodiscard]] static Feed studio(ProjectStudioRole role) { return {Kind::studio, role, {}}; }
        [[nodiscard]] static Feed missing(std::string reason) { return {Kind::missing, ProjectStudioRole::picture, std::move(reason)}; }
        [[nodiscard]] static Feed extra() { return {}; }
        bool operator==(const Feed&) const = default;
    };

    ProjectSourcePick pick;
    Feed feed;

    [[nodiscard]] const std::string& id() const { return pick.id; }
    // Everything but a missing source records.
    [[nodiscard]] bool records() const { return feed.kind != Feed::Kind::missing; }
    bool operator==(const ResolvedSource&) const = default;
};

namespace ProjectSourcePlan {

// One per pick, in order: missing("Not connected") when nothing available has its kind and device;
// else a camera, microphone or system sound the studio carries is studio(role); else extra.
[[nodiscard]] std::vector<ResolvedSource> resolve(const std::vector<ProjectSourcePick>& picks,
    const std::vector<ProjectStudioSource>& studio, const std::vector<ProjectSourcePick>& available);

// The per-source tracks of the resolved sources that record.
[[nodiscard]] std::vector<IsoSource> isoSources(const std::vector<ResolvedSource>& resolved);

// Displays (pinned first), windows, cameras, microphones, then the system sound, each under a
// derived id ("display-7", "window-812", "camera-<id>", "microphone-<id>", "system-audio").
[[nodiscard]] std::vector<ProjectSourcePick> available(const SourceBoard& board);

// The picture (the chosen window, else `displayID`), the program camera, the second camera and the
// microphone (the chosen one, else the system's default), each as its available pick when there
// is one, else under a new UUID labelled with its kind's title. Empty ids add nothing.
[[nodiscard]] std::vector<ProjectStudioSource> studio(const SourceBoard& board, std::uint32_t displayID);

} // namespace ProjectSourcePlan
} // namespace ostrel
