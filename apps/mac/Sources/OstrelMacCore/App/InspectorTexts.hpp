// The one-line texts of the record page's inspector cards: the output summary, the free space of
// the recording volume and the look card's title. Pure; any thread.
#pragma once

#include "Studio/OutputPick.hpp"
#include "Studio/RecordCodec.hpp"
#include "Studio/RecordPace.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::InspectorTexts {

// "1080p · 30 fps · H.264".
[[nodiscard]] std::string outputLine(OutputPick pick, RecordRate rate, RecordCodec codec);
// "~ 1.2 TB free", "~ 123 GB free", "~ 5.5 GB free" (decimal units).
[[nodiscard]] std::string freeSpace(std::uintmax_t bytes);
// The free bytes of the volume of the recording folder that settings.json under `home` names
// (the data folder without one); none when they cannot be told.
[[nodiscard]] std::optional<std::uintmax_t> recordingFreeBytes(const std::filesystem::path& home);
// The bytes one minute of a recording takes at the chosen size, rate and quality: the program
// picture's bit rate (16:9 at the pick's long edge) and the sound's 128 kb/s.
[[nodiscard]] std::uintmax_t minuteOfRecording(OutputPick pick, RecordRate rate, bool highQuality);
// The warning shown before a recording starts when less than a minute fits; empty otherwise.
[[nodiscard]] std::string lowSpaceWarning(std::optional<std::uintmax_t> freeBytes, std::uintmax_t minute);
// "Look: <name>", or "Look: none saved".
[[nodiscard]] std::string lookTitle(std::string_view name);

} // namespace ostrel::InspectorTexts
