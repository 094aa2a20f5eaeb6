// The one signed-in share session of a data home, kept in share-session.json in the data folder:
// the service's base address, the desktop token of the browser sign-in, the session token the
// service gave for it and, when known, the account label. The file holds the tokens in clear (its
// format is fixed), so it is written owner-only from its creation (0600, through AtomicFile) in an
// owner-only data folder (0700).
//
// Every read and write of the file happens under ShareSessionLock, one process-wide non-recursive
// mutex; only readSessionUnlocked expects its caller to hold it. The lock is never held during a
// request: an operation that asks the service reads under the lock, lets go, asks, then reads again
// and changes the file only when base, desktop token and token are still those it started from
// (compare-and-remove), so a sign-in that lands meanwhile is never undone. It is never held
// together with UploadFileLock.
//
// The cheap reads (signedBase, signedIn, accountKey, accountLabel) may run on the main thread; the
// operations that take a transport block for their requests and belong on background work.
#pragma once

#include "Share/ShareDeskInput.hpp"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;
class ShareTransport;
struct LegacyPaths;

class ShareSessionLock {
public:
    [[nodiscard]] static std::mutex& shared();
};

namespace ShareDesk {

struct SavedSession {
    std::string base;
    std::string desktopToken;
    std::string token;
    std::string account; // empty when the file has none
    bool operator==(const SavedSession&) const = default;
};

inline constexpr std::string_view loginRejected = "The server rejected that sign-in. Sign in again.";
inline constexpr std::string_view loginUnconfirmed = "Could not confirm the sign-in. Sign in again.";
inline constexpr std::string_view desktopTokenRequired = "a desktop token is required";
inline constexpr std::string_view signOutFailed = "Could not sign out.";

[[nodiscard]] std::filesystem::path sessionFile(const LegacyPaths& paths);

// The saved session, or none for a missing, unreadable or malformed file (one without string
// "base", "desktop_token" and "token"); such a file is left as it is. Never throws.
[[nodiscard]] std::optional<SavedSession> readSessionUnlocked(const LegacyPaths& paths, const FileManager& fileManager);

// Writes {"account" (only when not blank, trimmed), "base" (trailing slashes dropped),
// "desktop_token", "token"} compact with sorted keys and "\/" for every slash, replacing the file
// atomically, 0600 from creation, in a 0700 data folder. Throws the file system's error.
void storeSession(std::string_view base, std::string_view desktopToken, std::string_view token,
    std::string_view account, const LegacyPaths& paths, FileManager& fileManager);

// The saved desktop token when the saved base equals `base` after trimSlash on both (no other
// folding) and both tokens are non-empty.
[[nodiscard]] std::optional<std::string> cachedDesktopToken(std::string_view base, const LegacyPaths& paths,
    const FileManager& fileManager);
// The trimmed saved base when the token is non-empty and the base is not blank.
[[nodiscard]] std::optional<std::string> signedBase(const LegacyPaths& paths, const FileManager& fileManager);
[[nodiscard]] bool signedIn(const LegacyPaths& paths, const FileManager& fileManager);
// The trimmed, lower-cased saved account when the token is non-empty and the account not blank.
[[nodiscard]] std::optional<std::string> accountKey(const LegacyPaths& paths, const FileManager& fileManager);
// The saved account as read, whatever the token; empty without a session.
[[nodiscard]] std::string accountLabel(const LegacyPaths& paths, const FileManager& fileManager);
// Removes the file; the service is not told. When the file could not be removed the sign-in stays,
// and the answer is the sentence to show (signOutFailed and the system's reason), so nobody
// believes they signed out while the tokens are still on disk.
[[nodiscard]] std::optional<std::string> signOut(const LegacyPaths& paths, FileManager& fileManager);
// Rows of the queue recorded under the session token's legacy key move to the account key (under
// UploadFileLock, after the session lock was let go); the file is saved only when a row changed.
void adoptKnownAccount(const LegacyPaths& paths, FileManager& fileManager);

// signedOut, rejected for a blank base, else the service's probe. Never throws.
[[nodiscard]] SavedLoginCheck checkSavedLogin(const LegacyPaths& paths, ShareTransport& transport,
    FileManager& fileManager);
// Removes a session the service refused (compare-and-remove); an unreachable service keeps it.
// Whether this machine is still signed in. Never throws.
[[nodiscard]] bool reconcileSavedLogin(const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager);
// Returns when the service accepts the saved session. Throws ShareError loginRejected (no session,
// refused, blank base; a refused one is removed by compare-and-remove) or loginUnconfirmed (the
// service could not be asked; the session is kept).
void requireLiveSession(const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager);
// The account key, asking the service for the account when the session has none and writing it
// when the session is still the same. Never throws.
[[nodiscard]] std::optional<std::string> ensureAccount(const LegacyPaths& paths, ShareTransport& transport,
    FileManager& fileManager);
// Signs this machine in with a base and a desktop token: an already saved sign-in is only
// re-confirmed (when `confirm`), otherwise the token is exchanged, probed (when `confirm`) and the
// session stored. A blank desktop token uses the one saved for the base. Throws ShareError
// (baseRequired, desktopTokenRequired, the client's texts, loginRejected, loginUnconfirmed) or the
// file system's error; nothing is written when it throws before the store.
void rememberLogin(std::string_view base, std::string_view desktopToken, const LegacyPaths& paths,
    ShareTransport& transport, FileManager& fileManager, bool confirm);

} // namespace ShareDesk
} // namespace ostrel
