#include "Share/ShareDeskVideos.hpp"

#include "Share/ShareConstants.hpp"
#include "Share/ShareDeskDetail.hpp"
#include "Share/ShareError.hpp"
#include "Share/ShareNotices.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"
#include "Support/Text.hpp"

namespace ostrel {

std::string detail::shareDesktopToken(std::string_view base, std::string_view desktopToken, const LegacyPaths& paths,
    const FileManager& fileManager)
{
    auto token = trimmed(desktopToken);
    if (!token.empty())
        return token;
    if (auto cached = ShareDesk::cachedDesktopToken(base, paths, fileManager))
        return std::move(*cached);
    throw ShareError(std::string(ShareDesk::desktopTokenRequired));
}

std::optional<ShareDesk::SavedSession> detail::savedSession(const LegacyPaths& paths, const FileManager& fileManager)
{
    const std::scoped_lock lock(ShareSessionLock::shared());
    return ShareDesk::readSessionUnlocked(paths, fileManager);
}

detail::ShareSession detail::sessionForShare(std::string_view base, std::string_view desktopToken,
    const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager)
{
    const auto saved = savedSession(paths, fileManager);
    if (saved && ShareDesk::trimSlash(saved->base) == ShareDesk::trimSlash(base) && saved->desktopToken == desktopToken
        && !saved->token.empty())
        return {saved->token, true};
    const auto exchanged = ShareClient(ShareDesk::trimSlash(base), transport).exchange(desktopToken);
    ShareDesk::storeSession(base, desktopToken, exchanged.token, exchanged.account, paths, fileManager);
    return {exchanged.token, false};
}

void detail::forgetExpiredLogin(std::string_view rejectedToken, const std::optional<ShareDesk::SavedSession>& seen,
    const LegacyPaths& paths, FileManager& fileManager)
{
    const ShareError expired {std::string(ShareDesk::loginExpired)};
    if (!seen || seen->token != rejectedToken)
        throw expired;
    {
        const std::scoped_lock lock(ShareSessionLock::shared());
        const auto now = ShareDesk::readSessionUnlocked(paths, fileManager);
        if (now && ShareDesk::trimSlash(now->base) == ShareDesk::trimSlash(seen->base)
            && now->desktopToken == seen->desktopToken && now->token == seen->token) {
            try {
                if (fileManager.exists(ShareDesk::sessionFile(paths)))
                    fileManager.removeItem(ShareDesk::sessionFile(paths));
            } catch (const std::exception& error) {
                Log::failure("could not remove the expired share session", error);
            }
        }
    }
    ShareNotices::post(ShareConstants::accountNotification);
    throw expired;
}

ShareClient::Shared ShareDesk::shareExisting(std::string_view videoId, std::string_view base,
    std::string_view desktopToken, const std::optional<std::string>& email, const LegacyPaths& paths,
    ShareTransport& transport, FileManager& fileManager)
{
    const auto required = requiredBase(base);
    const auto token = detail::shareDesktopToken(required, desktopToken, paths, fileManager);
    const auto session = detail::sessionForShare(required, token, paths, transport, fileManager);
    const auto seen = detail::savedSession(paths, fileManager);
    try {
        const auto recipient = optionalEmail(email);
        return ShareClient(trimSlash(required), transport).shareVideo(session.token, videoId, recipient);
    } catch (const ShareError& error) {
        if (error.isExpiredLogin())
            detail::forgetExpiredLogin(session.token, seen, paths, fileManager);
        throw;
    }
}

void ShareDesk::revoke(std::string_view videoId, std::string_view base, std::string_view desktopToken,
    const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager)
{
    const auto required = requiredBase(base);
    const auto token = detail::shareDesktopToken(required, desktopToken, paths, fileManager);
    const auto session = detail::sessionForShare(required, token, paths, transport, fileManager);
    ShareClient(trimSlash(required), transport).revokeVideo(session.token, videoId);
}

} // namespace ostrel
