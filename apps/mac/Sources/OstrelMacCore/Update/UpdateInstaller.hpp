// Puts an update that a check found in place of the installed app. The installed app is a folder
// `Ostrel.app` the user owns (bin/OstrelMac, bin/OstrelCamera, bin/zephyl-parakeet, share/ and
// app.json); the install works beside it, in an owner-only work folder of the same parent, so that
// every move is one rename(2) and nothing is ever copied.
//
// In order: the destination is checked (before any download), leftovers of an earlier install are
// removed, the archive is streamed into the work folder, its signature and then its SHA-256 digest
// are verified, its headers are checked, it is unpacked and checked again, app.json and the three
// programs are validated, the new bin/OstrelMac must answer --version with the feed's version, and
// only then are the two apps swapped (RENAME_EXCHANGE where the file system has it) under the swap
// gate. The previous app stays while the swap runs, returns when it fails and is removed after it
// succeeded; the running studio goes on from its removed files. The work folder is always removed.
//
// Throws UpdateError with the sentences of the steps (listed at each), the signature's and the
// download's, and the file system's errors as they are. Blocks its thread: never the main thread.
#pragma once

#include "Update/CurlUpdateDownload.hpp"
#include "Update/UpdateTrust.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;
class UpdateSwapGate;
struct UpdateReport;

// Two folders of one file system trading places in one step, so neither path is ever empty.
// Throws std::filesystem::filesystem_error; EINVAL, ENOSYS or EOPNOTSUPP mean the file system has
// no such step, and nothing changed.
using UpdateExchange = std::function<void(const std::filesystem::path& a, const std::filesystem::path& b)>;

struct UpdateInstallPlan {
    std::filesystem::path destination; // the installed Ostrel.app
    std::string publicKey;             // the updater's key, handed to the signature check
    UpdateTrust trust;
    std::uint64_t archiveLimit = 0;    // bytes of the downloaded archive
    std::uint64_t unpackedLimit = 0;   // bytes of its unpacked files
    std::chrono::milliseconds versionWait {10'000}; // for the new program's --version
    UpdateExchange exchange;           // none: renameat2 with RENAME_EXCHANGE
};

namespace UpdateInstaller {

using Phase = std::function<void(std::string_view phase)>;

// The installed app this process runs from: the Ostrel.app folder holding /proc/self/exe, found
// once on first use. None when the program does not run from one (a build tree).
[[nodiscard]] const std::optional<std::filesystem::path>& applicationURL();
// The same rule for any program path: <app>/bin/<program> gives <app> when <app> is named
// Ostrel.app.
[[nodiscard]] std::optional<std::filesystem::path> applicationFor(const std::filesystem::path& executable);

// "The app in Applications could not be replaced." unless the destination is named Ostrel.app
// and its folder is one this user may write.
void checkDestination(const std::filesystem::path& destination);

// The whole install of the report's archive. `received` is told of every downloaded chunk;
// `phase` hears "verifying-signature", "verifying-hash" and "installing", each just before that
// step. Returning normally means the new app is in place.
void install(const UpdateReport& report, const UpdateInstallPlan& plan, FileManager& fileManager,
    UpdateSwapGate& gate, const CurlUpdateDownload::Progress& received, const Phase& phase);

// The archive's digest against the feed's: "The update feed has no hash." unless the expected text,
// trimmed and lower-cased, is 64 hexadecimal digits; "The update hash does not match." when they
// differ.
void checkHash(std::string_view archiveSHA256, std::string_view expected);

// app.json must be a JSON object whose "version" is exactly the feed's ("The archive version does
// not match the feed.") and whose "identifier" is exactly "com.ostrel.desktop" ("The archive is not
// the Ostrel bundle."); bin/OstrelMac, bin/OstrelCamera and bin/zephyl-parakeet must be executable
// files ("The archive is not the Ostrel app.", also for an unreadable app.json).
void validate(const std::filesystem::path& app, std::string_view version, const FileManager& fileManager);

// The unpacked program must start here and print "OstrelMac <version>" for --version within
// `wait`: "The archive is not the Ostrel app." when it cannot start, fails or says nothing in
// time, "The archive version does not match the feed." when it names another version.
void assertStarts(const std::filesystem::path& app, std::string_view version, std::chrono::milliseconds wait);

// renameat2(2) with RENAME_EXCHANGE.
void exchangeFolders(const std::filesystem::path& a, const std::filesystem::path& b);

// Moves `app` (in a work folder of the destination's parent) in place of `destination`: staged
// beside it, then exchanged with it, or, where the file system cannot exchange, the installed app
// moved aside, the staged one moved in and the installed one moved back when that fails. Throws
// "The app in Applications could not be replaced." when the swap cannot start (the gate is closed)
// or one of its moves fails; the installed app is then whole where it was.
void replace(const std::filesystem::path& app, const std::filesystem::path& destination, FileManager& fileManager,
    UpdateSwapGate& gate, const UpdateExchange& exchange = exchangeFolders);

// Removes what an install that ended without its cleanup left in `parent`: work folders and
// staging copies, and previous copies while an app stands at the destination. Failures are
// ignored.
void removeLeftovers(const std::filesystem::path& destination, FileManager& fileManager);

} // namespace UpdateInstaller
} // namespace ostrel
