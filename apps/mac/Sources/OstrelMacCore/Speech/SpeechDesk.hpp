// What a transcription attempt means for the person who asked for it: which problem stopped it,
// the one-line outcome the pages and the take editor's notes show, and the fixed texts about the
// speech helper and model. Pure functions without state; any thread; nothing here throws.
#pragma once

#include "Takes/TranscriptStatus.hpp"

#include <string>
#include <string_view>

namespace ostrel::SpeechDesk {

// Why a status holds no transcript, in this order of testing.
enum class Problem { none, model, helper, other };

inline constexpr std::string_view helperMissing =
    "This copy of Ostrel does not include its speech helper (zephyl-parakeet), so it cannot transcribe on this Mac. "
    "Update Ostrel, or set OSTREL_PARAKEET_BIN to a zephyl-parakeet build.";
inline constexpr std::string_view modelHint = "Download the Parakeet model in Settings. It stays on this Mac.";

// none for a "ready" status with at least one cue; model and helper only for their exact reasons
// (ParakeetModel::missingMessage, helperMissing); other for everything else, a "ready" status
// without cues included.
[[nodiscard]] Problem problem(const TranscriptStatus& status);

// "Transcribed 1 word." or "Transcribed <n> words." (words split at any Unicode white space,
// 0 words plural), the model sentence with its hint, the helperMissing text, or "Transcription
// stopped: " and the trimmed reason ("Transcription stopped without words." when it is blank).
[[nodiscard]] std::string outcome(const TranscriptStatus& status);

} // namespace ostrel::SpeechDesk
