// The result side of transcription: a transcriber's JSON read into timed cues, and what an
// attempt means for the person who asked for it (which problem stopped it, the one-line outcome
// the pages and the take editor's notes show, whether it may replace the stored transcript, what
// to show when it may not), with the fixed texts about the speech helper and model, and the
// take's stored transcript: storing an attempt and editing its captions through the take editor.
// Functions without state; any thread; only the storing and editing ones throw.
#pragma once

#include "Takes/TranscriptStatus.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

namespace SpeechDesk {

// Why a status holds no transcript, in this order of testing.
enum class Problem { none, model, helper, other };

// What to do on this system when the helper or the model is missing: build the helper with the
// tree (scripts/build, which scripts/run and scripts/install call), fetch or place the model.
inline constexpr std::string_view helperMissing =
    "Ostrel could not find its speech helper (zephyl-parakeet) beside the program, in its build folder or on PATH, "
    "so it cannot transcribe on this computer. Build it with scripts/build, or set OSTREL_PARAKEET_BIN to a "
    "zephyl-parakeet program.";
inline constexpr std::string_view modelHint =
    "Download the Parakeet model in Settings › Transcription, or put its four files in ~/models/parakeet-tdt-0.6b-v3. "
    "It stays on this computer.";
// What a take's transcript column says before anything was transcribed.
inline constexpr std::string_view noTranscriptYet =
    "No transcript on this take yet. Transcribe reads the words on this Mac.";
inline constexpr std::string_view attribution =
    "Speech-to-text on this Mac uses NVIDIA Parakeet TDT 0.6B v3. The model is CC BY 4.0. "
    "It runs on the sherpa-onnx speech recognizer, which is under the Apache-2.0 licence. "
    "A copy already on this Mac is reused. Otherwise the download stays in the app.";
// The public page of the recognizer package, shown as a link beside the attribution.
inline constexpr std::string_view recognizerPage = "https://github.com/k2-fsa/sherpa-onnx";
// The public page of the speech model on the model hub (a build setting, see ParakeetHub).
[[nodiscard]] std::string modelPage();

// The cues of a transcriber's output: the Whisper programs' shape ("transcription"[]: "offsets"
// "from"/"to" in milliseconds, "text") when "transcription" is a list, else the speech helper's
// ("segments"[]: "start"/"end" in seconds, "text"). Elements that are not objects or whose trimmed
// text is empty are skipped; a missing end is the start; an end before the start is the start;
// times are cut toward zero, negative or non-finite ones count as 0 and huge ones as the largest
// value. None when `value` is not an object; an object without usable cues gives an empty list.
[[nodiscard]] std::optional<std::vector<TranscriptCue>> cues(const nlohmann::json& value);

// none for a "ready" status with at least one cue; model and helper only for their exact reasons
// (ParakeetModel::missingMessage, helperMissing); other for everything else, a "ready" status
// without cues included.
[[nodiscard]] Problem problem(const TranscriptStatus& status);

// "Transcribed 1 word." or "Transcribed <n> words." (words split at any Unicode white space,
// 0 words plural), the model sentence with its hint, the helperMissing text, or "Transcription
// stopped: " and the trimmed reason ("Transcription stopped without words." when it is blank).
[[nodiscard]] std::string outcome(const TranscriptStatus& status);

// The transcript stored with the take, as the take editor reads it (without the take's lock).
[[nodiscard]] TranscriptStatus saved(const std::filesystem::path& video, const FileManager& fileManager);

// Only a "ready" attempt with at least one cue replaces what is stored.
[[nodiscard]] bool replacesSavedTranscript(const TranscriptStatus& attempt);

// The attempt when it succeeded; else the stored cues, when there are any, under the attempt's
// reason (state "unavailable"); else the attempt.
[[nodiscard]] TranscriptStatus shownAfterAttempt(const TranscriptStatus& saved, const TranscriptStatus& attempt);

// Whether the take under review is the one that just finished (the same path text).
[[nodiscard]] bool showsReviewTranscript(const std::optional<std::filesystem::path>& reviewed,
    const std::filesystem::path& finished);

// Stores the transcript with the take (its timeline file, then its editor copy and histories).
// Throws the take editor's errors.
void store(const std::filesystem::path& video, const TranscriptStatus& transcript, FileManager& fileManager);

// Under the take's gate: sets cue `index` to the trimmed text (an empty one too) and the new times,
// stores the result as "ready" and moves the matching caption graphic with it; answers the new
// status. Throws EditorError "a caption has to end after it starts" (an end equal to the start is
// fine), "that take is not on disk" or "that caption is not on the track" (nothing written), or
// the take editor's write errors.
TranscriptStatus editCaption(const std::filesystem::path& video, int index, const std::string& text,
    std::uint64_t startMs, std::uint64_t endMs, FileManager& fileManager);

// The take editor's edit of one caption line (cues first...last), passed through.
TranscriptStatus editCaptionLine(const std::filesystem::path& video, int first, int last, const std::string& text,
    FileManager& fileManager);

} // namespace SpeechDesk
} // namespace ostrel
