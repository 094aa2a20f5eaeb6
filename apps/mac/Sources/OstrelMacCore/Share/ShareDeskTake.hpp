// One share of a take: from its movie to a share link, recorded as a row of the upload queue. A
// take that already has a link only mails the recipients still owed (or refreshes the link); any
// other take gets a queue row before it starts (a direct share, unless a queued row drives it),
// a session, its facts and poster frame, and the upload-and-share exchange; the outcome goes onto
// the row, and a row the share entered itself is cleaned up when it does not finish.
//
// Every operation blocks for its requests (call it from background work), and ends in a share link
// or a ShareError: baseRequired, desktopTokenRequired, emailRefused, alreadyUploading (the
// recipient joins the row in flight), "library is empty", "cancelled", loginExpired for a reused
// session the service no longer takes, an e-mail problem (with the link), or the service's and
// the file system's errors unchanged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;
class ShareTransport;
struct LegacyPaths;

namespace ShareDesk {

inline constexpr std::string_view alreadyUploading =
    "This take is already uploading. The link will be copied when it is ready.";
inline constexpr std::string_view libraryEmpty = "library is empty";
inline constexpr std::string_view shareUnfinished = "The share did not finish.";

struct ShareOptions {
    std::optional<std::string> title;
    std::optional<std::int64_t> durationSeconds;
    std::optional<std::string> jobID;     // the queue row that drives this share
    std::optional<std::string> thumbnail; // JPEG poster frame; made from the movie when none
    // Wakes the upload service when the queue has work for it; none: UploadService::shared().
    std::function<void(const LegacyPaths&)> resume;
};

[[nodiscard]] std::string shareFile(const std::filesystem::path& path, std::string_view base,
    std::string_view desktopToken, const std::optional<std::string>& email, const LegacyPaths& paths,
    ShareTransport& transport, FileManager& fileManager, const ShareOptions& options = {});

// Shares the newest take of the library (ShareDesk::newestTake).
[[nodiscard]] std::string shareLatest(const LegacyPaths& paths, std::string_view base, std::string_view desktopToken,
    const std::optional<std::string>& email, ShareTransport& transport, FileManager& fileManager,
    std::function<void(const LegacyPaths&)> resume = {});

// "Sign in before sharing." without a token, "Share the selected take" with a take, else
// "Record a take first.".
[[nodiscard]] std::string shareHelp(std::string_view token, bool hasTake);

} // namespace ShareDesk
} // namespace ostrel
