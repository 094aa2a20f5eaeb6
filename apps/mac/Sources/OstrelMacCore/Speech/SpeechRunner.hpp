// Transcribing a take: find the speech helper zephyl-parakeet and the model folder it must be
// given, run it on a temporary output file and read the words back; only when no speech helper
// is found at all, fall back to a Whisper command-line program. The result is a TranscriptStatus:
// "ready" with at least one cue, or "unavailable" with one line saying why. Storing it is the
// caller's business (SpeechDesk::replacesSavedTranscript).
//
// transcribe() blocks until the child has exited and never throws; callers run it off the main
// thread, and attempts for different takes may run at once. There is no time limit: a stop asked
// through `cancel` ends the child instead (the reason is then "Transcription cancelled").
#pragma once

#include "Takes/TranscriptStatus.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

namespace SpeechDesk {

using Environment = std::map<std::string, std::string>;

// Where the model folder comes from, before anything runs.
struct ModelPlan {
    enum class Case { ready, missing, refused };
    Case kind = Case::missing;
    std::filesystem::path folder; // ready only
    bool operator==(const ModelPlan&) const = default;
};

inline constexpr std::string_view cancelledReason = "Transcription cancelled";

// `environment` is read for the settings below and handed unchanged, as its whole environment,
// to the child: OSTREL_PARAKEET_BIN and OSTREL_PARAKEET_MODEL (present, even empty, they stop
// every other search), OSTREL_HOME, HOME, PATH, WHISPER_PATH, OSTREL_WHISPER_MODEL. The work
// folder "zephyl-parakeet-<UUID>" under the temporary folder is gone when this returns.
[[nodiscard]] TranscriptStatus transcribe(const std::filesystem::path& media, const Environment& environment,
    const std::optional<std::filesystem::path>& executable, FileManager& fileManager, std::stop_token cancel = {});

// The speech helper: OSTREL_PARAKEET_BIN alone when present (a file there, or none); else
// "zephyl-parakeet" on the search path; else the first of helperCandidates that is a program file.
[[nodiscard]] std::optional<std::string> parakeetProgram(const Environment& environment,
    const std::optional<std::filesystem::path>& executable, const FileManager& fileManager);

// Where the helper lies for a studio started as `executable`: beside it (the installed layout,
// bin/ of Ostrel.app), then, for a studio in a build tree (<build>/apps/mac/Sources/), the helper
// the same build made in <build>/apps/parakeet/Sources/.
[[nodiscard]] std::vector<std::filesystem::path> helperCandidates(const std::filesystem::path& executable);

// `name` in the folders of PATH (empty parts skipped), then "/opt/homebrew/bin" and
// "/usr/local/bin": the first that is something other than a folder. Execute rights are not tested.
[[nodiscard]] std::optional<std::string> findOnPath(std::string_view name, const Environment& environment,
    const FileManager& fileManager);

// OSTREL_PARAKEET_MODEL alone when present (planned by plan()); else the located model
// (ParakeetModel::locate with the data home, the bundle of `executable` and the environment).
[[nodiscard]] ModelPlan modelPlan(const Environment& environment, const std::optional<std::filesystem::path>& executable,
    FileManager& fileManager);
// The helper's own model-folder rule, except that a required path must not be a folder.
[[nodiscard]] ModelPlan plan(std::string_view text);

} // namespace SpeechDesk
} // namespace ostrel
