/*
 * Turns one media file into a TranscriptStatus by running an external speech program. transcribe()
 * looks for the helper and hands the work to whisper() when there is none; otherwise it settles
 * the model folder and lets runParakeet() launch the helper. The words come back through a JSON
 * file in a temporary work folder, which readCues() turns into a status. The failures handled here
 * become an "unavailable" status with a reason to show. The variables looked up by name come from
 * the map passed in, and the helper receives that same map as its environment.
 */
#include "Speech/SpeechRunner.hpp"

#include "Home/LegacyPaths.hpp"
#include "ParakeetPlan/ParakeetModelLocator.hpp"
#include "Speech/ParakeetModel.hpp"
#include "Speech/SpeechDesk.hpp"
#include "Speech/SpeechLaunch.hpp"
#include "Speech/SpeechRunnerDetail.hpp"
#include "Speech/WhisperRunner.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Log.hpp"
#include "Support/SearchPath.hpp"
#include "Support/UUID.hpp"

#include <nlohmann/json.hpp>

#include <exception>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel {

namespace {

constexpr std::string_view helperName = "zephyl-parakeet";

// Carries no cues, which lets SpeechDesk::shownAfterAttempt() put the stored ones under this
// reason.
TranscriptStatus unavailable(std::string reason)
{
    return {"unavailable", std::move(reason), {}};
}

// A variable that is set but empty gives an empty string, not none. The callers depend on the
// difference: an empty OSTREL_PARAKEET_BIN still counts as a choice, while an empty HOME is passed
// over.
std::optional<std::string> variable(const SpeechDesk::Environment& environment, const char* name)
{
    const auto found = environment.find(name);
    if (found == environment.end())
        return std::nullopt;
    return found->second;
}

// The user's home folder: HOME when set and not empty, else the account's.
fs::path userHome(const SpeechDesk::Environment& environment)
{
    if (const auto home = variable(environment, "HOME"); home && !home->empty())
        return *home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

} // namespace

bool detail::isProgramFile(const fs::path& path, const FileManager& fileManager)
{
    return fileManager.isRegularFile(path);
}

std::optional<fs::path> detail::makeWorkFolder(std::string_view prefix, FileManager& fileManager)
{
    try {
        // The random part of the name keeps simultaneous transcriptions out of each other's
        // folders. temp_directory_path() consults the process's own environment, not the map that
        // the rest of this code reads.
        const fs::path folder = fs::temp_directory_path() / (std::string(prefix) + makeUUID());
        fileManager.createDirectories(folder);
        return folder;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void detail::removeWorkFolder(const fs::path& folder, FileManager& fileManager)
{
    try {
        fileManager.removeItem(folder);
    } catch (const std::exception&) {
        // A leftover temporary folder harms nothing; the system clears it in time.
    }
}

// Missing text, invalid JSON and JSON that is no object all give the caller's `unreadable`
// sentence: "[]" ends there. An object without usable cues, such as {"segments": []}, gets the
// sentence about aligned words instead.
TranscriptStatus detail::readCues(const std::optional<std::string>& text, const std::string& unreadable)
{
    if (!text)
        return unavailable(unreadable);
    // With exceptions off, invalid JSON gives a discarded value, which has to be tested before the
    // cues are read.
    const nlohmann::json value = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    const auto cues = value.is_discarded() ? std::nullopt : SpeechDesk::cues(value);
    if (!cues)
        return unavailable(unreadable);
    if (cues->empty())
        return unavailable("the transcriber did not return aligned words");
    return {"ready", "", *cues};
}

std::optional<std::string> SpeechDesk::findOnPath(std::string_view name, const Environment& environment,
    const FileManager& fileManager)
{
    std::vector<fs::path> folders = SearchPath::folders(variable(environment, "PATH").value_or(""));
    // Added after the PATH folders, so a program on PATH wins. These two are searched even when
    // PATH is unset or short, as it commonly is for apps opened from the Finder.
    folders.emplace_back("/opt/homebrew/bin");
    folders.emplace_back("/usr/local/bin");
    for (const fs::path& folder : folders) {
        const fs::path candidate = folder / name;
        if (detail::isProgramFile(candidate, fileManager))
            return candidate.string();
    }
    return std::nullopt;
}

std::optional<std::string> SpeechDesk::parakeetProgram(const Environment& environment, const std::optional<fs::path>& executable,
    const FileManager& fileManager)
{
    // Once the variable is set its value is final: an empty one, or one that names no program
    // file, answers none without trying PATH or the folders near the executable. transcribe() then
    // goes on to whisper().
    if (const auto named = variable(environment, "OSTREL_PARAKEET_BIN")) {
        if (!named->empty() && detail::isProgramFile(*named, fileManager))
            return *named;
        return std::nullopt;
    }
    if (auto found = findOnPath(helperName, environment, fileManager))
        return found;
    if (!executable)
        return std::nullopt;
    for (const fs::path& candidate : helperCandidates(*executable)) {
        if (detail::isProgramFile(candidate, fileManager))
            return candidate.string();
    }
    return std::nullopt;
}

std::vector<fs::path> SpeechDesk::helperCandidates(const fs::path& executable)
{
    const fs::path folder = executable.parent_path();
    // The installed copy keeps its programs together in bin/; a build tree puts the studio in
    // apps/mac/Sources/ and the helper in apps/parakeet/Sources/.
    std::vector<fs::path> candidates {folder / helperName};
    // For /src/apps/mac/Sources/studio the second candidate is
    // /src/apps/parakeet/Sources/zephyl-parakeet. All three folder names are compared, so an
    // executable elsewhere gets only the candidate beside it.
    if (folder.filename() == "Sources" && folder.parent_path().filename() == "mac"
        && folder.parent_path().parent_path().filename() == "apps")
        candidates.push_back(folder.parent_path().parent_path() / "parakeet" / "Sources" / helperName);
    return candidates;
}

SpeechDesk::ModelPlan SpeechDesk::plan(std::string_view text)
{
    // The presence argument is a constant, so this function does not itself look at what is on
    // disk under the named path.
    const ParakeetBundlePlan planned = ParakeetModelLocator::plan(text, ParakeetModelLocator::Presence::notFolder);
    switch (planned.kind) {
    case ParakeetBundlePlan::Case::ready:
        return {ModelPlan::Case::ready, planned.folder};
    case ParakeetBundlePlan::Case::missing:
        return {ModelPlan::Case::missing, {}};
    case ParakeetBundlePlan::Case::refusedRemoteURL:
        return {ModelPlan::Case::refused, {}};
    }
    return {};
}

SpeechDesk::ModelPlan SpeechDesk::modelPlan(const Environment& environment, const std::optional<fs::path>& executable,
    FileManager& fileManager)
{
    // A set variable decides alone, even when empty: a missing or refused answer from plan() is
    // returned as it is, and the usual model folders are not searched.
    if (const auto named = variable(environment, "OSTREL_PARAKEET_MODEL"))
        return plan(*named);
    const fs::path home = LegacyPaths::homeFolder(environment, userHome(environment));
    if (auto found = ParakeetModel::locate(home, ParakeetModel::bundleCandidates(executable), environment, fileManager))
        return {ModelPlan::Case::ready, *found};
    return {ModelPlan::Case::missing, {}};
}

// Runs the speech helper on `media` with the planned folder and reads the words it wrote.
static TranscriptStatus runParakeet(const std::string& program, const fs::path& model, const fs::path& media,
    const SpeechDesk::Environment& environment, FileManager& fileManager, std::stop_token cancel)
{
    const auto work = detail::makeWorkFolder("zephyl-parakeet-", fileManager);
    if (!work)
        return unavailable("could not create a folder for the transcript");
    const fs::path output = *work / "words.json";
    const SpeechDesk::Launch launched = SpeechDesk::launch(program,
        {"--model", model.string(), "--input", media.string(), "--output", output.string()}, environment, std::move(cancel));
    std::optional<std::string> text;
    if (launched.outcome == SpeechDesk::Launch::Outcome::exited && launched.status == 0) {
        // Read only after exit status 0, so words left by a failed or cancelled run are never
        // used. It must also happen before the work folder is removed below.
        text = StoredFile::text(output, fileManager);
        if (!text)
            Log::write("could not read the transcript zephyl-parakeet wrote");
    }
    // Done before the outcome is examined, so the early returns below cannot leave the folder
    // behind.
    detail::removeWorkFolder(*work, fileManager);
    switch (launched.outcome) {
    case SpeechDesk::Launch::Outcome::didNotStart:
        return unavailable("zephyl-parakeet did not start: " + launched.failure);
    case SpeechDesk::Launch::Outcome::cancelled:
        return unavailable(std::string(SpeechDesk::cancelledReason));
    case SpeechDesk::Launch::Outcome::exited:
        break;
    }
    // The helper's first non-blank error line becomes the reason shown; the fixed text stands in
    // when it printed nothing but white space.
    if (launched.status != 0)
        return unavailable(SpeechDesk::firstErrorLine(launched.errorOutput).value_or("Parakeet failed"));
    // `text` is still none here when the output file could not be read, and readCues() then
    // answers with this sentence.
    return detail::readCues(text, "zephyl-parakeet finished without a transcript file");
}

TranscriptStatus SpeechDesk::transcribe(const fs::path& media, const Environment& environment,
    const std::optional<fs::path>& executable, FileManager& fileManager, std::stop_token cancel)
{
    if (!fileManager.exists(media) || fileManager.isDirectory(media))
        return unavailable("that take is not on disk");
    const auto program = parakeetProgram(environment, executable, fileManager);
    // Only a missing helper leads to the Whisper path. A helper that is found but has no usable
    // model ends below with a reason and does not fall back.
    if (!program)
        return whisper(media, environment, fileManager, std::move(cancel));
    const ModelPlan planned = modelPlan(environment, executable, fileManager);
    // The model is settled before anything is launched, so a missing or refused one costs neither
    // a work folder nor a process.
    switch (planned.kind) {
    case ModelPlan::Case::missing:
        return unavailable(std::string(ParakeetModel::missingMessage));
    case ModelPlan::Case::refused:
        return unavailable("Parakeet stays on this Mac. A remote model URL was refused.");
    case ModelPlan::Case::ready:
        break;
    }
    return runParakeet(*program, planned.folder, media, environment, fileManager, std::move(cancel));
}

} // namespace ostrel
