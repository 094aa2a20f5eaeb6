/*
 * Keeps the one saved share login in a JSON file and decides when it may be used, replaced or
 * removed. File access goes through ShareSessionLock, but requests to the service run without it,
 * so a slow answer does not block other readers. Code that acts on an answer therefore takes the
 * lock again and checks that the file still holds the same sign-in before changing it.
 * rememberLogin creates the session, the check functions test it, and ensureAccount fills in the
 * account label and hands it to the upload queue.
 */
#include "Share/ShareDeskSession.hpp"

#include "Home/LegacyPaths.hpp"
#include "Share/ShareClient.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/ShareError.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Share/UploadGates.hpp"
#include "Share/UploadQueue.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

namespace fs = std::filesystem;

// The mutex is not recursive. Functions named "Unlocked" expect the caller to hold it, and a
// holder must not call readLocked, storeSession or anything built on them.
std::mutex& ShareSessionLock::shared()
{
    static std::mutex lock;
    return lock;
}

fs::path ShareDesk::sessionFile(const LegacyPaths& paths)
{
    return paths.dotOstrel() / std::string(ShareConstants::sessionFileName);
}

// Returns a copy and releases the lock, so the file may have changed by the time the caller uses
// it.
static std::optional<ShareDesk::SavedSession> readLocked(const LegacyPaths& paths, const FileManager& fileManager)
{
    const std::scoped_lock lock(ShareSessionLock::shared());
    return ShareDesk::readSessionUnlocked(paths, fileManager);
}

// The caller holds ShareSessionLock. The base and both tokens must be present as strings, though
// they may be empty, so callers test for that themselves. The account is optional and reads as
// empty when absent.
std::optional<ShareDesk::SavedSession> ShareDesk::readSessionUnlocked(const LegacyPaths& paths,
    const FileManager& fileManager)
{
    const std::optional<std::string> text = StoredFile::text(sessionFile(paths), fileManager);
    if (!text)
        return std::nullopt;
    const auto value = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    // The pointers refer into `value` and are valid only while it lives; the strings are copied
    // into the result on return.
    auto stringMember = [&value](const char* key) -> const std::string* {
        const auto found = value.find(key);
        return found != value.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
    };
    const auto* base = stringMember("base");
    const auto* desktopToken = stringMember("desktop_token");
    const auto* token = stringMember("token");
    if (!base || !desktopToken || !token)
        return std::nullopt;
    const auto* account = stringMember("account");
    return SavedSession {*base, *desktopToken, *token, account ? *account : std::string()};
}

// The file as storeSession lays it out; the caller holds ShareSessionLock.
static void writeSessionUnlocked(std::string_view base, std::string_view desktopToken, std::string_view token,
    std::string_view account, const LegacyPaths& paths, FileManager& fileManager)
{
    const auto folder = paths.dotOstrel();
    fileManager.createDirectories(folder);
    // The folder is narrowed to owner-only access before the tokens are written, and left alone
    // when it already is.
    if (fileManager.permissions(folder) != fs::perms::owner_all)
        fileManager.setPermissions(folder, fs::perms::owner_all);
    nlohmann::json object = {
        {"base", ShareDesk::trimSlash(base)},
        {"desktop_token", desktopToken},
        {"token", token},
    };
    // A blank account is left out of the file, which a later read gives back as empty text.
    if (const auto label = trimmed(account); !label.empty())
        object["account"] = label;
    // Compact JSON has "/" only inside strings, where "\/" is the escaped form every reader takes.
    std::string text;
    // The full text is built before the file is touched. dump() throws on invalid UTF-8, and in
    // that case the previous session file is still in place.
    for (const char c : object.dump()) {
        if (c == '/')
            text += '\\';
        text += c;
    }
    AtomicFile::write(ShareDesk::sessionFile(paths), text, fileManager, fs::perms::owner_read | fs::perms::owner_write);
}

void ShareDesk::storeSession(std::string_view base, std::string_view desktopToken, std::string_view token,
    std::string_view account, const LegacyPaths& paths, FileManager& fileManager)
{
    const std::scoped_lock lock(ShareSessionLock::shared());
    writeSessionUnlocked(base, desktopToken, token, account, paths, fileManager);
}

std::optional<std::string> ShareDesk::cachedDesktopToken(std::string_view base, const LegacyPaths& paths,
    const FileManager& fileManager)
{
    const auto session = readLocked(paths, fileManager);
    if (!session || trimSlash(session->base) != trimSlash(base) || session->desktopToken.empty() || session->token.empty())
        return std::nullopt;
    return session->desktopToken;
}

std::optional<std::string> ShareDesk::signedBase(const LegacyPaths& paths, const FileManager& fileManager)
{
    const auto session = readLocked(paths, fileManager);
    if (!session || session->token.empty() || isBlank(session->base))
        return std::nullopt;
    return trimmed(session->base);
}

bool ShareDesk::signedIn(const LegacyPaths& paths, const FileManager& fileManager)
{
    return signedBase(paths, fileManager).has_value();
}

std::optional<std::string> ShareDesk::accountKey(const LegacyPaths& paths, const FileManager& fileManager)
{
    const auto session = readLocked(paths, fileManager);
    if (!session || session->token.empty() || isBlank(session->account))
        return std::nullopt;
    return lowercased(trimmed(session->account));
}

std::string ShareDesk::accountLabel(const LegacyPaths& paths, const FileManager& fileManager)
{
    const auto session = readLocked(paths, fileManager);
    return session ? session->account : std::string();
}

// Throws the file system's error; the caller holds ShareSessionLock.
static void removeSessionFileUnlocked(const LegacyPaths& paths, FileManager& fileManager)
{
    if (fileManager.exists(ShareDesk::sessionFile(paths)))
        fileManager.removeItem(ShareDesk::sessionFile(paths));
}

// Answers none on success, also when there was no file, and otherwise a message to show. Only the
// local file is removed; the service is not told.
std::optional<std::string> ShareDesk::signOut(const LegacyPaths& paths, FileManager& fileManager)
{
    const std::scoped_lock lock(ShareSessionLock::shared());
    try {
        removeSessionFileUnlocked(paths, fileManager);
        return std::nullopt;
    } catch (const std::exception& error) {
        Log::failure("could not sign out: the share session file stays", error);
        return std::string(signOutFailed) + " " + StoredFile::failure(error);
    }
}

void ShareDesk::adoptKnownAccount(const LegacyPaths& paths, FileManager& fileManager)
{
    const auto session = readLocked(paths, fileManager);
    if (!session || session->token.empty())
        return;
    const auto key = lowercased(trimmed(session->account));
    if (key.empty())
        return;
    // Rows may be filed under the hash of the session token, from before the account was known.
    // claimAccount is given that old key and the account key to work with.
    const auto legacy = legacySessionAccount(session->token);
    // The session lock is already released here, so the two locks are not held together. Loading,
    // claiming and saving stay under this one lock, so that another holder's change to the queue
    // is not overwritten.
    const std::scoped_lock lock(UploadFileLock::shared());
    const auto url = UploadDesk::file(paths);
    const auto rows = UploadQueue::load(url, fileManager);
    const auto claimed = UploadQueue::claimAccount(rows, legacy, key);
    if (claimed == rows)
        return;
    UploadQueue::saveOrLog(claimed, url, fileManager);
}

// The account is left out on purpose of the comparison's result: filling in a label does not make
// it a different sign-in.
static bool sameSignIn(const ShareDesk::SavedSession& lhs, const ShareDesk::SavedSession& rhs)
{
    return ShareDesk::trimSlash(lhs.base) == ShareDesk::trimSlash(rhs.base) && lhs.desktopToken == rhs.desktopToken
        && lhs.token == rhs.token;
}

// Removes the session only while it is still the one that was checked.
static void compareAndRemove(const ShareDesk::SavedSession& checked, const LegacyPaths& paths, FileManager& fileManager)
{
    // The service's answer may be late. If the user signed in again meanwhile, the file holds
    // another token and must stay.
    const std::scoped_lock lock(ShareSessionLock::shared());
    const auto now = ShareDesk::readSessionUnlocked(paths, fileManager);
    if (!now || !sameSignIn(*now, checked))
        return;
    try {
        removeSessionFileUnlocked(paths, fileManager);
    } catch (const std::exception& error) {
        Log::failure("could not remove the share session the service refused", error);
    }
}

static ShareClient clientFor(const ShareDesk::SavedSession& session, ShareTransport& transport)
{
    return ShareClient(ShareDesk::trimSlash(trimmed(session.base)), transport);
}

// Only reports; even a rejected session stays in the file. reconcileSavedLogin and
// requireLiveSession are the ones that remove it.
ShareDesk::SavedLoginCheck ShareDesk::checkSavedLogin(const LegacyPaths& paths, ShareTransport& transport,
    FileManager& fileManager)
{
    const auto session = readLocked(paths, fileManager);
    if (!session || session->token.empty())
        return SavedLoginCheck::signedOut;
    if (isBlank(session->base))
        return SavedLoginCheck::rejected;
    return clientFor(*session, transport).probeSession(session->token);
}

bool ShareDesk::reconcileSavedLogin(const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager)
{
    const auto session = readLocked(paths, fileManager);
    if (session && !session->token.empty()) {
        const auto check = isBlank(session->base) ? SavedLoginCheck::rejected
                                                  : clientFor(*session, transport).probeSession(session->token);
        // Only a clear refusal removes the login. An unreachable service leaves it, so being
        // offline does not sign the user out.
        if (check == SavedLoginCheck::rejected)
            compareAndRemove(*session, paths, fileManager);
    }
    // Read again rather than derived from the check, so a removal that failed or a login stored
    // meanwhile is reflected.
    return signedIn(paths, fileManager);
}

// Returns only when the service confirms the session. An unreachable service throws but keeps the
// file; a refusal or a blank base removes it and throws loginRejected.
void ShareDesk::requireLiveSession(const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager)
{
    const auto session = readLocked(paths, fileManager);
    if (!session || session->token.empty())
        throw ShareError(std::string(loginRejected));
    if (!isBlank(session->base)) {
        const auto check = clientFor(*session, transport).probeSession(session->token);
        if (check == SavedLoginCheck::live)
            return;
        if (check == SavedLoginCheck::unreachable)
            throw ShareError(std::string(loginUnconfirmed));
    }
    compareAndRemove(*session, paths, fileManager);
    throw ShareError(std::string(loginRejected));
}

std::optional<std::string> ShareDesk::ensureAccount(const LegacyPaths& paths, ShareTransport& transport,
    FileManager& fileManager)
{
    const auto session = readLocked(paths, fileManager);
    if (!session || session->token.empty())
        return std::nullopt;
    if (isBlank(session->account) && !isBlank(session->base)) {
        std::string answer;
        try {
            answer = trimmed(clientFor(*session, transport).currentAccount(session->token));
        } catch (const std::exception&) {
            // A failed request is treated like an empty answer: the session stays usable without a
            // label.
            answer.clear();
        }
        if (!answer.empty()) {
            const std::scoped_lock lock(ShareSessionLock::shared());
            const auto now = readSessionUnlocked(paths, fileManager);
            // The request ran without the lock, so the label is saved only if the same sign-in is
            // still there and nobody has filled in an account since.
            if (now && sameSignIn(*now, *session) && isBlank(now->account)) {
                try {
                    // storeSession would take the lock this block already holds, hence the
                    // unlocked writer.
                    writeSessionUnlocked(session->base, session->desktopToken, session->token, answer, paths, fileManager);
                } catch (const std::exception& error) {
                    // The account is asked for again next time; only the label waits.
                    Log::failure("could not save the share account in the session file", error);
                }
            }
        }
    }
    // Runs after the lock's block has ended, because it takes the session lock itself, and it
    // reads the label saved just above.
    adoptKnownAccount(paths, fileManager);
    return accountKey(paths, fileManager);
}

void ShareDesk::rememberLogin(std::string_view base, std::string_view desktopToken, const LegacyPaths& paths,
    ShareTransport& transport, FileManager& fileManager, bool confirm)
{
    const auto required = requiredBase(base);
    auto token = trimmed(desktopToken);
    if (token.empty()) {
        const auto cached = cachedDesktopToken(required, paths, fileManager);
        if (!cached)
            throw ShareError(std::string(desktopTokenRequired));
        token = *cached;
    }
    // The same base and desktop token already have a session, so no new exchange is made; with
    // `confirm` the saved one must still prove live.
    if (const auto session = readLocked(paths, fileManager); session
        && trimSlash(session->base) == trimSlash(required) && session->desktopToken == token && !session->token.empty()) {
        if (confirm)
            requireLiveSession(paths, transport, fileManager);
        return;
    }
    const ShareClient client(trimSlash(required), transport);
    const auto exchanged = client.exchange(token);
    // The new token is tested before it is stored, so a failed confirmation leaves the previous
    // session file as it was.
    if (confirm) {
        const auto check = client.probeSession(exchanged.token);
        if (check == SavedLoginCheck::unreachable)
            throw ShareError(std::string(loginUnconfirmed));
        if (check != SavedLoginCheck::live)
            throw ShareError(std::string(loginRejected));
    }
    storeSession(required, token, exchanged.token, exchanged.account, paths, fileManager);
}

} // namespace ostrel
