/*
 * Turns a media file into cues through one run of an outside Whisper program. whisper() works in a
 * fixed order: settle the program and the model, make a work folder, run the child with its output
 * going there, read the JSON back, remove the folder, and only then word the result. Failures come
 * back as an "unavailable" status with a line of reason, and no state is kept between calls.
 */
#include "Speech/WhisperRunner.hpp"

#include "Live/LiveText.hpp"
#include "Speech/SpeechDesk.hpp"
#include "Speech/SpeechLaunch.hpp"
#include "Speech/SpeechRunnerDetail.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"

#include <array>
#include <exception>

namespace fs = std::filesystem;

namespace ostrel {

static TranscriptStatus unavailable(std::string reason)
{
    return {"unavailable", std::move(reason), {}};
}

std::optional<std::string> SpeechDesk::whisperProgram(const Environment& environment, const FileManager& fileManager)
{
    const auto whisperPath = environment.find("WHISPER_PATH");
    // The name is the outer loop, so both places are tried for one name before the next: a
    // "whisper" on the search path wins over a "whisper-cli" inside the WHISPER_PATH folder. A
    // WHISPER_PATH that leads to no file does not end the search.
    for (std::string_view name : std::array<std::string_view, 3> {"whisper", "whisper-cli", "faster-whisper"}) {
        if (whisperPath != environment.end()) {
            const fs::path named(whisperPath->second);
            if (detail::isProgramFile(named, fileManager))
                return named.string();
            if (detail::isProgramFile(named / name, fileManager))
                return (named / name).string();
        }
        if (auto found = findOnPath(name, environment, fileManager))
            return found;
    }
    return std::nullopt;
}

bool SpeechDesk::isWhisperCLI(std::string_view program)
{
    std::string name = fs::path(program).filename().string();
    // Cut first, so that "faster-whisper.exe" is compared as "faster-whisper".
    if (name.ends_with(".exe"))
        name.resize(name.size() - 4);
    return name.ends_with("whisper-cli") || name.ends_with("faster-whisper");
}

std::optional<std::string> SpeechDesk::firstJSON(const fs::path& folder, const FileManager& fileManager)
{
    std::vector<fs::path> entries;
    try {
        entries = fileManager.contentsOfDirectory(folder);
    } catch (const std::exception&) {
        // A folder that cannot be listed gives the same answer as one without JSON.
        return std::nullopt;
    }
    for (const fs::path& entry : entries) {
        if (!asciiLowercased(entry.filename().string()).ends_with(".json"))
            continue;
        // An entry that cannot be read is passed over for the next.
        if (auto text = StoredFile::text(entry, fileManager); text && LiveText::isValidUTF8(*text))
            return text;
    }
    return std::nullopt;
}

TranscriptStatus SpeechDesk::whisper(const fs::path& media, const Environment& environment, FileManager& fileManager,
    std::stop_token cancel)
{
    const auto program = whisperProgram(environment, fileManager);
    if (!program)
        return unavailable(std::string(helperMissing));
    const auto modelSetting = environment.find("OSTREL_WHISPER_MODEL");
    if (modelSetting == environment.end())
        return unavailable(*program + " is installed and no local Whisper model was found. Set OSTREL_WHISPER_MODEL to a model file.");
    const fs::path model(modelSetting->second);
    if (!fileManager.isRegularFile(model)) {
        // The error_code form of absolute() does not throw; if it fails, the message just carries
        // an empty path.
        std::error_code ignored;
        return unavailable(*program + " is installed and " + fs::absolute(model, ignored).string()
            + " is not a model file. Set OSTREL_WHISPER_MODEL to a model file.");
    }
    // Made only once program and model are settled, so the returns above have no folder to remove.
    const auto work = detail::makeWorkFolder("zephyl-whisper-", fileManager);
    if (!work)
        return unavailable("could not create a folder for the transcript");
    // The first form sets the output's base name; the second gives only a folder and leaves the
    // file name to the program. That is why firstJSON goes by the extension.
    const std::vector<std::string> arguments = isWhisperCLI(*program)
        ? std::vector<std::string> {"-m", model.string(), "-f", media.string(), "-oj", "-of", (*work / "words").string()}
        : std::vector<std::string> {media.string(), "--model", model.string(), "--output_format", "json", "--output_dir", work->string()};
    const Launch launched = launch(*program, arguments, environment, std::move(cancel));
    std::optional<std::string> text;
    // Only exit status 0 counts, so a half-written file from a failed or cancelled run is not
    // taken for a transcript.
    if (launched.outcome == Launch::Outcome::exited && launched.status == 0)
        text = firstJSON(*work, fileManager);
    // The text is already in memory, and removing the folder ahead of the switch covers every
    // return below.
    detail::removeWorkFolder(*work, fileManager);
    switch (launched.outcome) {
    case Launch::Outcome::didNotStart:
        return unavailable(*program + " did not start: " + launched.failure);
    case Launch::Outcome::cancelled:
        return unavailable(std::string(cancelledReason));
    case Launch::Outcome::exited:
        break;
    }
    if (launched.status != 0)
        return unavailable(*program + " failed: " + firstErrorLine(launched.errorOutput).value_or("the transcriber failed"));
    // A run that exits with 0 but leaves no readable JSON arrives here with no text and gets this
    // reason.
    return detail::readCues(text, *program + " finished without a transcript file");
}

} // namespace ostrel
