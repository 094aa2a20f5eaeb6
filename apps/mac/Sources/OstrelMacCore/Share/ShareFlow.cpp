#include "Share/ShareFlow.hpp"

#include "Editor/ReviewExport.hpp"
#include "Share/ShareDefaults.hpp"
#include "Share/ShareDeskInput.hpp"
#include "Share/ShareFlowClient.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"
#include "Support/UUID.hpp"

#include <system_error>

namespace fs = std::filesystem;

namespace ostrel {

std::string ShareFlow::base(std::string_view text, std::string_view defaultBase)
{
    auto given = trimmed(text);
    return given.empty() ? std::string(defaultBase) : given;
}

std::string ShareFlow::base(std::string_view text)
{
    return base(text, ShareDefaults::defaultBase());
}

bool ShareFlow::signInReady(std::string_view text, const ShareClient& client)
{
    return client.signInReady(base(text, client.defaultBase));
}

std::string ShareFlow::signInHelp(std::string_view text, const ShareClient& client)
{
    return client.signInHelp(base(text, client.defaultBase));
}

bool ShareFlow::signInReady(std::string_view text)
{
    return ShareDesk::signInReady(base(text));
}

std::string ShareFlow::signInHelp(std::string_view text)
{
    return ShareDesk::signInHelp(base(text));
}

bool ShareFlow::canShare(std::string_view path)
{
    return !isBlank(path);
}

std::string ShareFlow::help(bool hasTake)
{
    return hasTake ? "Share the open take" : std::string(noneSelected);
}

// The recipient of a typed address (none for a blank one), once this machine is signed in for the
// base. Throws the refusal.
static std::optional<std::string> signIn(std::string_view base, std::string_view desktopToken, std::string_view email,
    const ShareFlow::ShareClient& client)
{
    std::optional<std::string> recipient;
    if (const auto address = trimmed(email); !address.empty())
        recipient = client.requireEmail(address);
    client.rememberLogin(base, desktopToken);
    return recipient;
}

// A failed share: its sentence, with the link it still made when there is one.
static ShareFlow::Outcome failed(const std::exception& error, const ShareFlow::ShareClient& client,
    std::string exportNote = {})
{
    auto link = client.failureLink ? client.failureLink(error).value_or("") : std::string();
    return {std::move(exportNote), std::move(link), error.what()};
}

static void removeQuietly(const fs::path& folder, FileManager& fileManager)
{
    try {
        fileManager.removeItem(folder);
    } catch (const std::exception&) {
        // A copy left in the temporary folder is the system's to clean; the share's answer stands.
    }
}

// A new folder in the temporary folder holding a copy of `file` under its own name; none when
// either step fails, with the folder removed again.
static std::optional<fs::path> privateCopy(const fs::path& file, FileManager& fileManager)
{
    fs::path folder;
    try {
        // TMPDIR may name a folder that is not there: that throws too, and must end the share
        // with its sentence like any other failed copy.
        folder = fs::temp_directory_path() / (std::string(ShareFlow::copyFolderPrefix) + makeUUID());
        fileManager.createDirectories(folder);
        fileManager.copyItem(file, folder / file.filename());
        return folder;
    } catch (const std::exception&) {
        if (!folder.empty())
            removeQuietly(folder, fileManager);
        return std::nullopt;
    }
}

ShareFlow::Outcome ShareFlow::run(const TakeExport::Plan& plan, std::string_view baseText, std::string_view desktopToken,
    std::string_view email, const ShareClient& client, FileManager& fileManager, const TakeExport::Launcher& launch,
    const TakeExport::OutputCheck& check)
{
    auto stopped = [](std::string sentence) { return Outcome{sentence, "", sentence}; };
    if (!plan.refusal.empty())
        return stopped(plan.refusal);
    const auto shareBase = base(baseText, client.defaultBase);
    if (!client.signInReady(shareBase))
        return stopped(client.signInHelp(shareBase));
    std::optional<std::string> recipient;
    try {
        recipient = signIn(shareBase, desktopToken, email, client);
    } catch (const std::exception& error) {
        return stopped(error.what());
    }
    if (auto failure = TakeExport::run(plan, fileManager, launch, check); !failure.empty())
        return stopped(failure);

    auto note = ReviewExport::notice(plan.output);
    const fs::path output = plan.output;
    const auto folder = privateCopy(output, fileManager);
    if (!folder)
        return {std::move(note), "", std::string(copyFailed)};
    Outcome outcome;
    try {
        outcome = {note, client.shareFile(*folder / output.filename(), shareBase, desktopToken, recipient), ""};
    } catch (const std::exception& error) {
        outcome = failed(error, client, note);
    }
    removeQuietly(*folder, fileManager);
    return outcome;
}

ShareFlow::Outcome ShareFlow::run(std::string_view path, std::string_view baseText, std::string_view desktopToken,
    std::string_view email, const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager)
{
    const auto take = trimmed(path);
    if (take.empty())
        return {"", "", std::string(noneSelected)};
    if (!fileManager.exists(take) || fileManager.isDirectory(take))
        return {"", "", std::string(missingFile)};
    const auto client = ShareFlowClient::bound(paths, transport, fileManager);
    const auto shareBase = base(baseText, client.defaultBase);
    try {
        const auto recipient = signIn(shareBase, desktopToken, email, client);
        return {"", client.shareFile(take, shareBase, desktopToken, recipient), ""};
    } catch (const std::system_error& error) {
        // Under the library's button a file the share could not read or write is named by its cause.
        return {"", "", error.code().message()};
    } catch (const std::exception& error) {
        return failed(error, client);
    }
}

std::optional<ShareFlow::ShareFinish> ShareFlow::completed(std::int64_t token, std::int64_t currentToken,
    const Outcome& outcome, const std::optional<std::string>& openPath, std::string_view sourcePath,
    std::string_view keptNote, std::string_view keptLink)
{
    if (token != currentToken)
        return std::nullopt;
    const auto open = openPath ? trimmed(*openPath) : std::string();
    if (open.empty() || open != trimmed(sourcePath))
        return ShareFinish{false, std::string(keptNote), std::string(keptLink)};
    if (outcome.error.empty())
        return ShareFinish{false, outcome.exportNote, outcome.watchLink};
    if (outcome.exportNote.empty() || outcome.exportNote == outcome.error)
        return ShareFinish{false, outcome.error, ""};
    return ShareFinish{false, outcome.exportNote + "\n" + outcome.error, ""};
}

ShareFlow::ShownLink ShareFlow::appeared(std::string_view linkedPath, std::string_view openPath, std::string_view note,
    std::string_view watchLink)
{
    auto linked = trimmed(linkedPath);
    if (linked.empty() || linked != trimmed(openPath))
        return {};
    return {std::move(linked), std::string(note), std::string(watchLink)};
}

std::string ShareFlow::claim(std::string_view openPath, std::string_view sourcePath, std::string_view watchLink)
{
    auto open = trimmed(openPath);
    if (watchLink.empty() || open.empty() || open != trimmed(sourcePath))
        return {};
    return open;
}

} // namespace ostrel
