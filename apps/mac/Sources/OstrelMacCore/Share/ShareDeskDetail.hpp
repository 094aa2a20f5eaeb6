// The steps every road to the share service shares: the desktop token of a request, the session
// for a share and the forgetting of an expired login.
#pragma once

#include "Share/ShareDeskSession.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;
class ShareTransport;
struct LegacyPaths;

namespace detail {

// The trimmed token, else the one saved for the base. Throws ShareError desktopTokenRequired.
[[nodiscard]] std::string shareDesktopToken(std::string_view base, std::string_view desktopToken,
    const LegacyPaths& paths, const FileManager& fileManager);

struct ShareSession {
    std::string token;
    bool reused = false; // taken from the saved session rather than exchanged in this call
};
// The saved session of the same sign-in (base after trimSlash, exact desktop token, non-empty
// token), else a fresh exchange that is stored. Throws the exchange's or the store's error.
[[nodiscard]] ShareSession sessionForShare(std::string_view base, std::string_view desktopToken,
    const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager);

// The saved session, read under ShareSessionLock.
[[nodiscard]] std::optional<ShareDesk::SavedSession> savedSession(const LegacyPaths& paths, const FileManager& fileManager);

// The service refused `rejectedToken`: when `seen` is still that session, removes the file (if it
// still holds the same sign-in) and posts "ostrel.account". Always throws ShareError loginExpired.
[[noreturn]] void forgetExpiredLogin(std::string_view rejectedToken, const std::optional<ShareDesk::SavedSession>& seen,
    const LegacyPaths& paths, FileManager& fileManager);

} // namespace detail
} // namespace ostrel
