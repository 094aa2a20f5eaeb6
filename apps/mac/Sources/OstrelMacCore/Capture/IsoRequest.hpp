// What a project recording asks of the compositor besides the session movie: the session folder,
// the sources to record apart (ProjectSourcePlan::isoSources of the resolved picks), the start of
// the session on the wall clock, the resolved picks from which the per-source capture opens the
// feeds the studio does not carry, and the privacy rules for screens captured apart.
#pragma once

#include "Takes/IsoSource.hpp"
#include "Capture/ProjectSourcePlan.hpp"
#include "Capture/ScreenPrivacy.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace ostrel {

struct IsoRequest {
    std::filesystem::path directory;
    std::vector<IsoSource> sources;
    std::uint64_t startedUnixMs = 0;
    std::optional<std::vector<ResolvedSource>> resolved;
    ScreenPrivacy privacy;
};

} // namespace ostrel
