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
// The free space of the volume of the recording folder that settings.json under `home` names
// (the data folder without one); empty when it cannot be told.
[[nodiscard]] std::string recordingFreeSpace(const std::filesystem::path& home);
// "Look: <name>", or "Look: none saved".
[[nodiscard]] std::string lookTitle(std::string_view name);

} // namespace ostrel::InspectorTexts
