// Where a prompter script belongs: the studio catalog file and the project inside it. The
// prompter window keeps the anchor it opened with, so a save lands in the catalog and project it
// came from even when the current project or the recording folder changed meanwhile.
#pragma once

#include <filesystem>
#include <string>

namespace ostrel {

struct PrompterAnchor {
    std::filesystem::path catalog; // studio-catalog.json
    std::string projectID;
    bool operator==(const PrompterAnchor&) const = default;
};

} // namespace ostrel
