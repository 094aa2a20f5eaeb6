/*
 * Turns a request to share one take into an Outcome with a link, an error text or both, and
 * decides which note and link are shown afterwards. run() checks the path and the e-mail, makes
 * sure a session for the service is stored, trading the desktop token for one when needed, and
 * then hands the file to ShareDesk::shareFile. completed(), appeared() and claim() hold no state:
 * the caller passes in the run tokens and paths, and paths are compared after trimming.
 */
#include "Share/LibraryShare.hpp"

#include "Share/ShareClient.hpp"
#include "Share/ShareDefaults.hpp"
#include "Share/ShareDeskDetail.hpp"
#include "Share/ShareDeskInput.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Share/ShareDeskTake.hpp"
#include "Share/ShareError.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"

#include <system_error>

namespace ostrel {

std::string LibraryShare::defaultBase()
{
    return ShareDefaults::defaultBase();
}

std::string LibraryShare::base(std::string_view typed)
{
    auto text = trimmed(typed);
    return text.empty() ? defaultBase() : text;
}

bool LibraryShare::signInReady(std::string_view typed)
{
    return ShareDesk::signInReady(base(typed));
}

std::string LibraryShare::signInHelp(std::string_view typed)
{
    return ShareDesk::signInHelp(base(typed));
}

bool LibraryShare::canShare(std::string_view path)
{
    return !isBlank(path);
}

std::string LibraryShare::help(bool hasTake)
{
    return hasTake ? "Share the open take" : std::string(noneSelected);
}

LibraryShare::Outcome LibraryShare::run(std::string_view path, std::string_view typedBase,
    std::string_view desktopToken, std::string_view email, const LegacyPaths& paths, ShareTransport& transport,
    FileManager& fileManager)
{
    const auto take = trimmed(path);
    if (take.empty())
        return {"", std::string(noneSelected)};
    if (!fileManager.exists(take) || fileManager.isDirectory(take))
        return {"", std::string(missingFile)};
    const auto shareBase = base(typedBase);
    try {
        // The e-mail and the address are checked before the token is looked up or exchanged, so a
        // bad entry costs no sign-in. A blank e-mail is no error; it leaves the recipient unset.
        std::optional<std::string> recipient;
        if (!isBlank(email))
            recipient = ShareDesk::requireEmail(email);
        const auto required = ShareDesk::requiredBase(shareBase);
        const auto token = detail::shareDesktopToken(required, desktopToken, paths, fileManager);
        const auto saved = detail::savedSession(paths, fileManager);
        // A saved session counts only for the same service and the same desktop token. Trailing
        // slashes are trimmed on both sides, so they alone do not cause a new exchange.
        const bool reusable = saved && ShareDesk::trimSlash(saved->base) == ShareDesk::trimSlash(required)
            && saved->desktopToken == token && !saved->token.empty();
        if (!reusable) {
            const auto exchanged = ShareClient(ShareDesk::trimSlash(required), transport).exchange(token);
            // Must be stored before shareFile(), which is given the desktop token and the paths
            // but not the session.
            ShareDesk::storeSession(required, token, exchanged.token, exchanged.account, paths, fileManager);
        }
        const auto link = ShareDesk::shareFile(take, shareBase, desktopToken, recipient, paths, transport, fileManager);
        return {link, ""};
    } catch (const ShareError& error) {
        return {error.link().value_or(""), error.message()};
    } catch (const std::system_error& error) {
        // Has to stand before std::exception, its base class, or this branch would not be reached.
        return {"", error.code().message()};
    } catch (const std::exception& error) {
        return {"", error.what()};
    }
}

std::optional<LibraryShare::ShareFinish> LibraryShare::completed(std::int64_t token, std::int64_t currentToken,
    const Outcome& outcome, const std::optional<std::string>& openPath, std::string_view sourcePath,
    std::string_view keptNote, std::string_view keptLink)
{
    // A finish from a superseded run, such as token 3 when the current one is 4, changes nothing.
    if (token != currentToken)
        return std::nullopt;
    const auto open = openPath ? trimmed(*openPath) : std::string();
    const auto source = trimmed(sourcePath);
    // The outcome is shown only while its own take is open, and an error then drops the link.
    if (!open.empty() && open == source) {
        if (!outcome.error.empty())
            return ShareFinish {false, outcome.error, ""};
        return ShareFinish {false, "", outcome.watchLink};
    }
    return ShareFinish {false, std::string(keptNote), std::string(keptLink)};
}

LibraryShare::ShownLink LibraryShare::appeared(std::string_view linkedPath, std::string_view openPath,
    std::string_view note, std::string_view watchLink)
{
    const auto linked = trimmed(linkedPath);
    if (!linked.empty() && linked == trimmed(openPath))
        return {linked, std::string(note), std::string(watchLink)};
    return {};
}

std::string LibraryShare::claim(std::string_view openPath, std::string_view sourcePath, std::string_view watchLink)
{
    const auto open = trimmed(openPath);
    if (!watchLink.empty() && !open.empty() && open == trimmed(sourcePath))
        return open;
    return {};
}

} // namespace ostrel
