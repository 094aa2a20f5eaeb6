// The stateless logic of the update check: it asks the feeds of a channel one after the other,
// takes the first that answers with a readable document, compares its version with the installed
// one and returns a report. A check never fails; it reports "unavailable" instead. The desk also
// keeps the last report and the shown preferences in the data folder, and words every line the
// update window and the settings page show for a check and an install.
//
// check() blocks its thread while it fetches and must run off the main thread; the text
// operations are pure and safe from any thread.
#pragma once

#include "Update/UpdateReport.hpp"

#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
class UpdateTransport;
struct LegacyPaths;

// What the feed reader takes out of one feed document.
struct ParsedFeed {
    std::string version;
    std::string notes;
    std::string artifactURL;
    std::string signature;
    std::string sha256;

    bool operator==(const ParsedFeed&) const = default;
};

namespace UpdateDesk {

using Clock = std::function<std::uint64_t()>;

// Reads one feed document. `platform` names the entry under "platforms" that is read (this
// build's UpdateChannel::platformKey()). A version is trimmed, then loses its leading lower-case
// "v"s; a digest is trimmed and lower-cased; any key that is missing or of another JSON type reads
// as empty. Throws UpdateError "update feed was not json: <text>" (the whole text) when the text is
// not a JSON object, and "update feed has no version" when no version is left.
[[nodiscard]] ParsedFeed readFeed(std::string_view text, std::string_view platform);

// Asks `feeds` in order through `transport`; the first feed fetched and read wins and later
// addresses are not asked. Without one, the report is "unavailable" with the last failure's
// message, led by its address where the message does not name it ("<address>: update feed was not
// reachable" for an empty message; "No update feed is set in this build." for an empty list), and
// the first address as its feedURL. Never throws.
[[nodiscard]] UpdateReport check(const std::string& installed, const std::vector<std::string>& feeds,
    std::string_view platform, UpdateTransport& transport, const Clock& now);
// The same over the build's feeds of the channel and its platform key.
[[nodiscard]] UpdateReport check(const std::string& installed, bool cutover, UpdateTransport& transport,
    const Clock& now);

// Orders two versions by their runs of ASCII digits, each a number (a run that does not fit in 64
// bits is dropped); missing places count as 0, so 1.0 equals 1 and 0.2.32-beta.1 is above 0.2.32.
[[nodiscard]] std::strong_ordering compare(std::string_view a, std::string_view b);

// The current time in milliseconds since 1970, rounded; 0 when the clock gives nothing usable.
[[nodiscard]] std::uint64_t unixMillis();

// update-check.json (cutover on) or update-check-mac.json, in the data folder.
[[nodiscard]] std::filesystem::path checkFile(const LegacyPaths& paths, bool cutover);
// update-prefs.json (cutover on) or update-prefs-mac.json, in the data folder.
[[nodiscard]] std::filesystem::path prefsFile(const LegacyPaths& paths, bool cutover);

// Writes the saved check result, creating the data folder; any failure leaves the old file and
// is not reported.
void remember(const UpdateReport& report, const LegacyPaths& paths, bool cutover, FileManager& fileManager);
// The reading half of remember(): none for no file, a file that is not a JSON object, or one
// without a non-empty "status"; a checkedAt that is not a non-negative integer reads as 0.
[[nodiscard]] std::optional<UpdateReport> loadSaved(const LegacyPaths& paths, bool cutover,
    const FileManager& fileManager);

// Never fails: each key missing or of another JSON type takes its default.
[[nodiscard]] UpdatePrefs loadPrefs(const LegacyPaths& paths, bool cutover, const FileManager& fileManager);
// Throws the file system's error when the folder or the file cannot be written.
void savePrefs(const UpdatePrefs& prefs, const LegacyPaths& paths, bool cutover, FileManager& fileManager);

// The one-line state of the last check; "checking" as the phase reads "Checking…" over any report.
// The installed version shown is the report's, or `installed` when the report's is empty. An
// unavailable report without a feed address says that no update feed is set.
[[nodiscard]] std::string statusLine(const std::optional<UpdateReport>& report, std::string_view installed,
    std::string_view phase);
// The one-line progress of an install phase; empty for the idle phase and any unknown word.
[[nodiscard]] std::string installLine(std::string_view phase, std::uint64_t received,
    std::optional<std::uint64_t> total, std::string_view error);
// Names the channel in force with its bundle identifier and first feed address, or says that no
// feed is set.
[[nodiscard]] std::string channelLine(bool cutover);
[[nodiscard]] std::string channelLine(bool cutover, const std::vector<std::string>& publicFeeds,
    const std::vector<std::string>& nativeFeeds);
// "Check automatically is on. Download automatically is off. Install on quit is off."
[[nodiscard]] std::string prefsLine(const UpdatePrefs& prefs);

inline constexpr std::string_view checkHelp
    = "Check for updates compares this install with the native feed. Install update downloads the signed "
      "archive, checks the signature and the hash, replaces the app in Applications, and relaunches.";
inline constexpr std::string_view installHelp
    = "Install update downloads the signed archive, checks the signature and the hash, replaces the app in "
      "Applications, and relaunches.";
inline constexpr std::string_view busyHelp = "Check for updates is already running.";

} // namespace UpdateDesk
} // namespace ostrel
