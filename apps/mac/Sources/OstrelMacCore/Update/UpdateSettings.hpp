// Everything the self-update of one running studio is set to, in one record: the build's channel
// (version, feeds, platform entry, key), the installed app it would replace, where the saved check
// and preferences live, where the relaunch script goes, whom the connections trust and how large
// an update may be. The studio takes standard(); tests pass loopback feeds, a test key and a test
// folder instead.
#pragma once

#include "Home/LegacyPaths.hpp"
#include "Update/UpdateTrust.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct UpdateSettings {
    std::string installedVersion;
    bool cutover = true;
    std::vector<std::string> feeds; // tried in order
    std::string platform;           // the feed's platform entry
    std::string publicKey;          // the updater's minisign key, plain or base64 text
    // The installed Ostrel.app an install replaces; none when the studio does not run from one.
    std::optional<std::filesystem::path> destination;
    LegacyPaths paths;                    // the data home of the saved check and the preferences
    std::filesystem::path runtimeFolder;  // the relaunch script's owner-only folder
    UpdateTrust trust;
    std::uint64_t archiveLimit = std::uint64_t(512) << 20;
    std::uint64_t unpackedLimit = std::uint64_t(2) << 30;

    // The build's channel, the app this process runs from, the default data home and
    // $XDG_RUNTIME_DIR/ostrel. Never throws.
    [[nodiscard]] static UpdateSettings standard();
};

} // namespace ostrel
