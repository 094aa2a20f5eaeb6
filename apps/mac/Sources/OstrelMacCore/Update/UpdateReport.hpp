// The result of one update check: what was compared, what the feed announced and when the check
// ended. A plain value, compared field by field; the update session publishes it and the saved
// check file holds the last one.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

struct UpdateReport {
    std::string installed;   // the installed version the check compared
    std::string latest;      // the feed's version as the feed reader returns it; empty without a feed
    std::string notes;
    std::string artifactURL; // address of the update archive
    std::string feedURL;     // the feed that was read; after a failed check, the channel's first address
    std::string status;      // "available", "up-to-date", "newer" or "unavailable"
    std::string error;       // empty, except with "unavailable": the last failure's message
    std::uint64_t checkedAtUnixMs = 0;
    std::string signature;   // the feed's minisign signature text for the archive
    std::string sha256;      // the feed's archive digest, lower-case hexadecimal

    bool operator==(const UpdateReport&) const = default;
};

// The shown update preferences; the check and the install never read them.
struct UpdatePrefs {
    bool autoCheck = true;
    bool autoDownload = false;
    bool autoInstall = false;
    std::string dismissedVersion;

    bool operator==(const UpdatePrefs&) const = default;
};

} // namespace ostrel
