#include "Share/ShareFlowClient.hpp"

#include "Share/ShareDefaults.hpp"
#include "Share/ShareDeskInput.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Share/ShareDeskTake.hpp"
#include "Share/ShareError.hpp"
#include "Support/FileManager.hpp"

namespace ostrel {

ShareFlow::ShareClient ShareFlowClient::bound(const LegacyPaths& paths, ShareTransport& transport,
    FileManager& fileManager, std::function<void(const LegacyPaths&)> resume)
{
    ShareFlow::ShareClient client;
    client.defaultBase = ShareDefaults::defaultBase();
    client.signInReady = [](std::string_view base) { return ShareDesk::signInReady(base); };
    client.signInHelp = [](std::string_view base) { return ShareDesk::signInHelp(base); };
    client.requireEmail = [](std::string_view email) { return ShareDesk::requireEmail(email); };
    client.rememberLogin = [paths, &transport, &fileManager](std::string_view base, std::string_view desktopToken) {
        ShareDesk::rememberLogin(base, desktopToken, paths, transport, fileManager, /*confirm=*/false);
    };
    client.shareFile = [paths, &transport, &fileManager, resume](const std::filesystem::path& file, std::string_view base,
                           std::string_view desktopToken, const std::optional<std::string>& email) {
        ShareDesk::ShareOptions options;
        options.resume = resume;
        return ShareDesk::shareFile(file, base, desktopToken, email, paths, transport, fileManager, options);
    };
    client.failureLink = [](const std::exception& failure) -> std::optional<std::string> {
        const auto* share = dynamic_cast<const ShareError*>(&failure);
        return share ? share->link() : std::nullopt;
    };
    return client;
}

} // namespace ostrel
