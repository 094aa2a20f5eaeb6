// What a transcription attempt means for the user: which problem stopped it and the one-line
// outcome the pages and the take editor's clean cut show. Pure; any thread; nothing throws.
#pragma once

#include "Takes/TranscriptStatus.hpp"

#include <string>
#include <string_view>

namespace ostrel::SpeechDesk {

enum class Problem { none, model, helper, other };

inline constexpr std::string_view helperMissing =
    "This copy of Ostrel does not include its speech helper (zephyl-parakeet), so it cannot transcribe on this Mac. "
    "Update Ostrel, or set OSTREL_PARAKEET_BIN to a zephyl-parakeet build.";
inline constexpr std::string_view modelHint = "Download the Parakeet model in Settings. It stays on this Mac.";
inline constexpr std::string_view modelMissingReason = "Transcription model not detected";

// none for a "ready" status with cues; model and helper by their exact reasons; other otherwise.
[[nodiscard]] Problem problem(const TranscriptStatus& status);

// "Transcribed 1 word." / "Transcribed <n> words.", the model or helper sentence, or
// "Transcription stopped: <reason>" ("Transcription stopped without words." for a blank reason).
[[nodiscard]] std::string outcome(const TranscriptStatus& status);

} // namespace ostrel::SpeechDesk
