// The fallback transcriber: a Whisper command-line program already on this machine, used only
// when no speech helper is found. Its model comes from OSTREL_WHISPER_MODEL; its JSON lands in a
// work folder "zephyl-whisper-<UUID>" under the temporary folder, removed before returning.
// Nothing throws; blocks like SpeechDesk::transcribe; any thread.
#pragma once

#include "Speech/SpeechRunner.hpp"

namespace ostrel::SpeechDesk {

// "whisper", "whisper-cli", "faster-whisper" in this order; for each, WHISPER_PATH (a program of
// any name, or a folder holding the name), then the search path.
[[nodiscard]] std::optional<std::string> whisperProgram(const Environment& environment, const FileManager& fileManager);

// A program named (without a trailing ".exe") like "...whisper-cli" or "...faster-whisper" takes
// the command-line kind of arguments; a plain "whisper" the other.
[[nodiscard]] bool isWhisperCLI(std::string_view program);

// The text of the first ".json" entry (any case) of `folder` that reads as UTF-8, in listing order.
[[nodiscard]] std::optional<std::string> firstJSON(const std::filesystem::path& folder, const FileManager& fileManager);

// The Whisper transcription of `media`; the helperMissing reason when there is no program.
[[nodiscard]] TranscriptStatus whisper(const std::filesystem::path& media, const Environment& environment,
    FileManager& fileManager, std::stop_token cancel = {});

} // namespace ostrel::SpeechDesk
