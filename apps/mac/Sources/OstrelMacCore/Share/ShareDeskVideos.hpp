// Operations on a video the share service already holds: share it to one more recipient, or
// withdraw its share. Both take their session as every share does (the saved session of the same
// sign-in, else a fresh exchange that is saved), and block for their requests: call them from
// background work.
#pragma once

#include "Share/ShareClient.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;
class ShareTransport;
struct LegacyPaths;

namespace ShareDesk {

inline constexpr std::string_view loginExpired = "The saved login expired. Sign in again before sharing.";

// The video's link, e-mailed to `email` when one is given. A 401 from the service (on a
// reused or a fresh session) forgets the saved login when it is still the one used, posts
// "ostrel.account" and throws ShareError loginExpired. Throws ShareError baseRequired,
// desktopTokenRequired, emailRefused, the client's texts, or the file system's error.
[[nodiscard]] ShareClient::Shared shareExisting(std::string_view videoId, std::string_view base,
    std::string_view desktopToken, const std::optional<std::string>& email, const LegacyPaths& paths,
    ShareTransport& transport, FileManager& fileManager);

// Withdraws the video's share. Throws as shareExisting, without the expired-login handling.
void revoke(std::string_view videoId, std::string_view base, std::string_view desktopToken, const LegacyPaths& paths,
    ShareTransport& transport, FileManager& fileManager);

} // namespace ShareDesk
} // namespace ostrel
