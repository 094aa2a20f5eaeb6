/*
 * Turns feed documents into a verdict on the installed version and keeps that verdict on disk.
 * check() asks the addresses in order, readFeed() reduces an answer to a ParsedFeed, and compare()
 * decides the status word that statusLine() later puts into a sentence. remember() and loadSaved()
 * are two halves of one file format, as are savePrefs() and loadPrefs(), so their JSON keys must
 * change together. The cutover flag picks both feeds and file names, so calls about one channel
 * need the same flag.
 */
#include "Update/UpdateDesk.hpp"

#include "Home/LegacyPaths.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"
#include "Update/UpdateChannel.hpp"
#include "Update/UpdateError.hpp"
#include "Update/UpdateTransport.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <limits>

namespace ostrel {

namespace {

constexpr std::string_view unreachable = "update feed was not reachable";
constexpr std::string_view noFeed = "No update feed is set in this build.";

std::string stringOf(const nlohmann::json* value)
{
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// Trims, then drops every leading lower-case "v" (an upper-case V stays).
std::string bareVersion(std::string_view text)
{
    std::string version = trimmed(text);
    std::size_t lead = 0;
    while (lead < version.size() && version[lead] == 'v')
        ++lead;
    // For text of nothing but "v"s, lead equals the size; substr() accepts that position and gives
    // an empty string, which readFeed() refuses.
    return version.substr(lead);
}

// A character that is not an ASCII digit only separates numbers: "v1.10.0-beta.2" gives 1, 10, 0,
// 2, and text without digits gives an empty list.
std::vector<std::uint64_t> versionNumbers(std::string_view text)
{
    const std::string version = bareVersion(text);
    std::vector<std::uint64_t> numbers;
    std::size_t index = 0;
    while (index < version.size()) {
        if (version[index] < '0' || version[index] > '9') {
            ++index;
            continue;
        }
        std::uint64_t value = 0;
        bool fits = true;
        // The run is read to its end even after it has overflowed; stopping early would let the
        // remaining digits count as a number of their own.
        for (; index < version.size() && version[index] >= '0' && version[index] <= '9'; ++index) {
            const auto digit = static_cast<std::uint64_t>(version[index] - '0');
            // Dividing keeps the test itself from overflowing. With a last digit of 5 the limit is
            // 1844674407370955161, so 18446744073709551615 fits; with a last digit of 6 it is one
            // lower, and that run is dropped.
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
                fits = false;
            else
                value = value * 10 + digit;
        }
        if (fits)
            numbers.push_back(value);
    }
    return numbers;
}

UpdateReport reportFrom(const ParsedFeed& feed, const std::string& installed, const std::string& address,
    std::uint64_t checkedAt)
{
    const auto order = UpdateDesk::compare(installed, feed.version);
    // The installed version stands on the left: 1.9.0 against a feed's 1.10.0 is less, since 9 <
    // 10 as numbers, and gives "available". statusLine() tests for these exact words, so a changed
    // spelling must change there too.
    const char* status = order < 0 ? "available" : order == 0 ? "up-to-date" : "newer";
    // The values are matched to the report's members by position, and neighbouring strings in the
    // wrong order would still compile.
    return {installed, feed.version, feed.notes, feed.artifactURL, address, status, "", checkedAt, feed.signature,
        feed.sha256};
}

} // namespace

ParsedFeed UpdateDesk::readFeed(std::string_view text, std::string_view platform)
{
    // With exceptions off, malformed text becomes a discarded value, which is not an object, so it
    // meets the same refusal as valid JSON of another kind.
    const auto document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object())
        throw UpdateError("update feed was not json: " + std::string(text));
    ParsedFeed feed;
    feed.version = bareVersion(stringOf(member(document, "version")));
    if (feed.version.empty())
        throw UpdateError("update feed has no version");
    feed.notes = stringOf(member(document, "notes"));
    const nlohmann::json* entry = member(document, "platforms");
    entry = entry ? member(*entry, platform) : nullptr;
    if (entry && entry->is_object()) {
        feed.artifactURL = stringOf(member(*entry, "url"));
        feed.signature = stringOf(member(*entry, "signature"));
        feed.sha256 = asciiLowercased(trimmed(stringOf(member(*entry, "sha256"))));
    }
    return feed;
}

UpdateReport UpdateDesk::check(const std::string& installed, const std::vector<std::string>& feeds,
    std::string_view platform, UpdateTransport& transport, const Clock& now)
{
    std::string lastFailure;
    for (const std::string& address : feeds) {
        // Fetching and reading share one try block, so an address that answers with an unreadable
        // document is passed over like one that does not answer.
        try {
            const ParsedFeed feed = readFeed(transport.fetch(address), platform);
            // The clock is read after the fetch, so checkedAt marks the end of the check.
            return reportFrom(feed, installed, address, now());
        } catch (const std::exception& error) {
            // Every failure names the address asked, and one without a cause says it was not reached.
            const std::string cause = *error.what() ? std::string(error.what()) : std::string(unreachable);
            lastFailure = cause.find(address) != std::string::npos ? cause : address + ": " + cause;
        }
    }
    UpdateReport report;
    report.installed = installed;
    report.status = "unavailable";
    report.error = feeds.empty() ? std::string(noFeed) : lastFailure;
    // The first address stands for the whole list, even when the error comes from a later one. An
    // empty address is how statusLine() recognises that no feed was set.
    report.feedURL = feeds.empty() ? std::string() : feeds.front();
    report.checkedAtUnixMs = now();
    return report;
}

UpdateReport UpdateDesk::check(const std::string& installed, bool cutover, UpdateTransport& transport, const Clock& now)
{
    return check(installed, UpdateChannel::feeds(cutover), UpdateChannel::platformKey(), transport, now);
}

std::strong_ordering UpdateDesk::compare(std::string_view a, std::string_view b)
{
    const auto left = versionNumbers(a);
    const auto right = versionNumbers(b);
    // Places past the end of the shorter list read as 0: 1.2 against 1.2.1 is equal twice, then 0
    // against 1 makes it less.
    for (std::size_t place = 0; place < std::max(left.size(), right.size()); ++place) {
        const std::uint64_t x = place < left.size() ? left[place] : 0;
        const std::uint64_t y = place < right.size() ? right[place] : 0;
        if (x != y)
            return x <=> y;
    }
    return std::strong_ordering::equal;
}

std::uint64_t UpdateDesk::unixMillis()
{
    const double seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const double millis = std::round(seconds * 1000.0);
    // Casting a double outside the target's range is undefined, so only finite values above 0 and
    // below 2^64, the bound written out here, reach the cast.
    if (!std::isfinite(millis) || millis <= 0 || millis >= 18446744073709551616.0)
        return 0;
    return static_cast<std::uint64_t>(millis);
}

std::filesystem::path UpdateDesk::checkFile(const LegacyPaths& paths, bool cutover)
{
    return paths.dotOstrel() / (cutover ? "update-check.json" : "update-check-mac.json");
}

std::filesystem::path UpdateDesk::prefsFile(const LegacyPaths& paths, bool cutover)
{
    return paths.dotOstrel() / (cutover ? "update-prefs.json" : "update-prefs-mac.json");
}

void UpdateDesk::remember(const UpdateReport& report, const LegacyPaths& paths, bool cutover, FileManager& fileManager)
{
    try {
        // Each inner pair starts with a string key, which makes the JSON library build an object;
        // one entry of another shape would turn the whole value into an array. Some keys differ
        // from their members in spelling, as "artifactUrl" does from artifactURL.
        const nlohmann::json object = {{"artifactUrl", report.artifactURL}, {"checkedAt", report.checkedAtUnixMs},
            {"error", report.error}, {"feedUrl", report.feedURL}, {"installed", report.installed},
            {"latest", report.latest}, {"notes", report.notes}, {"sha256", report.sha256},
            {"signature", report.signature}, {"status", report.status}};
        AtomicFile::writeJSON(checkFile(paths, cutover), object, fileManager);
    } catch (const std::exception&) {
        // The saved result is only a record of the last check; the old one stays.
    }
}

std::optional<UpdateReport> UpdateDesk::loadSaved(const LegacyPaths& paths, bool cutover, const FileManager& fileManager)
{
    const JSONFile file = JSONFile::loadObject(checkFile(paths, cutover), fileManager);
    if (!file.isValue())
        return std::nullopt;
    const nlohmann::json& object = file.value;
    UpdateReport report;
    report.status = stringOf(member(object, "status"));
    // check() sets a status on both of its paths, so an empty one means this is no saved check.
    // The other keys may be empty.
    if (report.status.empty())
        return std::nullopt;
    report.artifactURL = stringOf(member(object, "artifactUrl"));
    report.error = stringOf(member(object, "error"));
    report.feedURL = stringOf(member(object, "feedUrl"));
    report.installed = stringOf(member(object, "installed"));
    report.latest = stringOf(member(object, "latest"));
    report.notes = stringOf(member(object, "notes"));
    report.sha256 = stringOf(member(object, "sha256"));
    report.signature = stringOf(member(object, "signature"));
    const nlohmann::json* checkedAt = member(object, "checkedAt");
    // The JSON parser stores a non-negative integer as unsigned, so 1700000000000 is taken, while
    // -5 or 12.5 leaves the report's default in place.
    if (checkedAt && checkedAt->is_number_unsigned())
        report.checkedAtUnixMs = checkedAt->get<std::uint64_t>();
    return report;
}

UpdatePrefs UpdateDesk::loadPrefs(const LegacyPaths& paths, bool cutover, const FileManager& fileManager)
{
    UpdatePrefs prefs;
    const JSONFile file = JSONFile::loadObject(prefsFile(paths, cutover), fileManager);
    if (!file.isValue())
        return prefs;
    // The fallback passed in below is the value a fresh UpdatePrefs already holds, so the defaults
    // of the three switches live in the struct alone.
    const auto flag = [&file](std::string_view key, bool fallback) {
        const nlohmann::json* value = member(file.value, key);
        return value && value->is_boolean() ? value->get<bool>() : fallback;
    };
    prefs.autoCheck = flag("autoCheck", prefs.autoCheck);
    prefs.autoDownload = flag("autoDownload", prefs.autoDownload);
    prefs.autoInstall = flag("autoInstall", prefs.autoInstall);
    prefs.dismissedVersion = stringOf(member(file.value, "dismissedVersion"));
    return prefs;
}

void UpdateDesk::savePrefs(const UpdatePrefs& prefs, const LegacyPaths& paths, bool cutover, FileManager& fileManager)
{
    const nlohmann::json object = {{"autoCheck", prefs.autoCheck}, {"autoDownload", prefs.autoDownload},
        {"autoInstall", prefs.autoInstall}, {"dismissedVersion", prefs.dismissedVersion}};
    AtomicFile::writeJSON(prefsFile(paths, cutover), object, fileManager);
}

std::string UpdateDesk::statusLine(const std::optional<UpdateReport>& report, std::string_view installed,
    std::string_view phase)
{
    // Tested before the report, because an earlier report may still be there while a new check
    // runs.
    if (phase == "checking")
        return "Checking…";
    if (!report)
        return "Check for updates to compare this install with the latest release.";
    const std::string shown = report->installed.empty() ? std::string(installed) : report->installed;
    if (report->status == "up-to-date")
        return "You're up to date (v" + shown + ").";
    if (report->status == "newer")
        return "This build (v" + shown + ") is newer than the published release (v" + report->latest + ").";
    if (report->status == "available")
        return "Version " + report->latest + " is available.";
    // A check that had no address to ask reached nothing; it says why instead.
    if (report->status == "unavailable" && report->feedURL.empty())
        return std::string(noFeed);
    // Reached by an unavailable report that has an address, and by a status word not tested above,
    // such as one from a saved file.
    return "Update feed unreachable";
}

std::string UpdateDesk::installLine(std::string_view phase, std::uint64_t received, std::optional<std::uint64_t> total,
    std::string_view error)
{
    if (phase == "downloading") {
        if (!total || *total == 0)
            return "Downloading…";
        // The largest byte count that can be multiplied by 100 in 64 bits. Up to it the result is
        // exact and rounds down: 199 of 200 bytes give 19900 / 200 = 99. Larger counts go through
        // long double, and bytes past the total still show 100.
        constexpr std::uint64_t exactUpTo = std::numeric_limits<std::uint64_t>::max() / 100;
        const std::uint64_t percent = received >= *total ? 100
            : received <= exactUpTo                    ? received * 100 / *total
                                                       : static_cast<std::uint64_t>(static_cast<long double>(received) * 100 / *total);
        return "Downloading… " + std::to_string(percent) + "%";
    }
    if (phase == "verifying-signature")
        return "Verifying the signature…";
    if (phase == "verifying-hash")
        return "Verifying the hash…";
    if (phase == "installing")
        return "Installing…";
    if (phase == "relaunching")
        return "Relaunching…";
    if (phase == "failed")
        return error.empty() ? "The update could not be installed." : std::string(error);
    return {};
}

std::string UpdateDesk::channelLine(bool cutover)
{
    return channelLine(cutover, UpdateChannel::publicFeeds(), UpdateChannel::nativeFeeds());
}

std::string UpdateDesk::channelLine(bool cutover, const std::vector<std::string>& publicFeeds,
    const std::vector<std::string>& nativeFeeds)
{
    // A build without feeds says so rather than naming an empty address.
    const auto feed = [](const std::vector<std::string>& list) {
        return list.empty() ? std::string(noFeed) : "Feed " + list.front() + ".";
    };
    if (cutover)
        return "Cutover is on. Bundle " + UpdateChannel::bundleIdentifier(true) + ". " + feed(publicFeeds);
    std::string line = "Cutover is off. Bundle " + UpdateChannel::bundleIdentifier(false) + ". " + feed(nativeFeeds);
    // The remark needs a public address to name; front() on an empty list would be undefined.
    if (!publicFeeds.empty())
        line += " This check does not replace " + publicFeeds.front() + ".";
    return line;
}

std::string UpdateDesk::prefsLine(const UpdatePrefs& prefs)
{
    const auto word = [](bool on) { return on ? std::string("on") : std::string("off"); };
    return "Check automatically is " + word(prefs.autoCheck) + ". Download automatically is " + word(prefs.autoDownload)
        + ". Install on quit is " + word(prefs.autoInstall) + ".";
}

} // namespace ostrel
