#include "Share/ShareFlow.hpp"

#include "Editor/ReviewExport.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"
#include "Support/UUID.hpp"

namespace fs = std::filesystem;

namespace ostrel {

std::string ReviewShare::base(std::string_view text, std::string_view defaultBase)
{
    auto given = trimmed(text);
    return given.empty() ? std::string(defaultBase) : given;
}

bool ReviewShare::signInReady(std::string_view text, const ShareClient& client)
{
    return client.signInReady(base(text, client.defaultBase));
}

std::string ReviewShare::signInHelp(std::string_view text, const ShareClient& client)
{
    return client.signInHelp(base(text, client.defaultBase));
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
    const auto folder = fs::temp_directory_path() / (std::string(ReviewShare::copyFolderPrefix) + makeUUID());
    try {
        fileManager.createDirectories(folder);
        fileManager.copyItem(file, folder / file.filename());
        return folder;
    } catch (const std::exception&) {
        removeQuietly(folder, fileManager);
        return std::nullopt;
    }
}

ReviewShare::Outcome ReviewShare::run(const TakeExport::Plan& plan, std::string_view baseText, std::string_view desktopToken,
    std::string_view email, const ShareClient& client, FileManager& fileManager, const TakeExport::Launcher& launch)
{
    auto stopped = [](std::string sentence) { return Outcome{sentence, "", sentence}; };
    if (!plan.refusal.empty())
        return stopped(plan.refusal);
    const auto shareBase = base(baseText, client.defaultBase);
    if (!client.signInReady(shareBase))
        return stopped(client.signInHelp(shareBase));
    std::optional<std::string> recipient;
    try {
        if (const auto address = trimmed(email); !address.empty())
            recipient = client.requireEmail(address);
        client.rememberLogin(shareBase, desktopToken);
    } catch (const std::exception& error) {
        return stopped(error.what());
    }
    if (auto failure = TakeExport::run(plan, fileManager, launch); !failure.empty())
        return stopped(failure);

    Outcome outcome{ReviewExport::notice(plan.output), "", ""};
    const fs::path output = plan.output;
    const auto folder = privateCopy(output, fileManager);
    if (!folder) {
        outcome.error = std::string(copyFailed);
        return outcome;
    }
    try {
        outcome.watchLink = client.shareFile(*folder / output.filename(), shareBase, desktopToken, recipient);
    } catch (const std::exception& error) {
        outcome.error = error.what();
        if (client.failureLink)
            outcome.watchLink = client.failureLink(error).value_or("");
    }
    removeQuietly(*folder, fileManager);
    return outcome;
}

ReviewShare::ShownLink ReviewShare::appeared(std::string_view linkedPath, std::string_view reviewingPath,
    const std::string& note, const std::string& watchLink)
{
    auto linked = trimmed(linkedPath);
    if (linked.empty() || linked != trimmed(reviewingPath))
        return {};
    return {std::move(linked), note, watchLink};
}

std::optional<ReviewShare::ShareFinish> ReviewShare::completed(int token, int currentToken, const Outcome& outcome,
    const std::optional<std::string>& reviewingPath, const std::string& sourcePath, const std::string& keptNote,
    const std::string& keptLink)
{
    if (token != currentToken)
        return std::nullopt;
    const auto reviewing = reviewingPath ? trimmed(*reviewingPath) : std::string();
    if (reviewing.empty() || reviewing != trimmed(sourcePath))
        return ShareFinish{false, keptNote, keptLink};
    if (!outcome.error.empty()) {
        const auto note =
            outcome.exportNote == outcome.error ? outcome.error : outcome.exportNote + "\n" + outcome.error;
        return ShareFinish{false, note, ""};
    }
    return ShareFinish{false, outcome.exportNote, outcome.watchLink};
}

} // namespace ostrel
