// Typed edit instructions ("trim clip-2 0:05 1:30", "split at 1:00", "move bubble to 0.25 0.75",
// or a JSON object spelling the command out) turned into an editor command, without any model or
// network service: a fixed set of verbs is understood and everything else is refused, so no text
// of the user's ever leaves the machine. Pure; any thread.
#pragma once

#include "Editor/EditorCommand.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::TakeEditor {

// The refusal of an instruction no verb understands; the dispatcher shows unknownInstruction.
inline constexpr std::string_view needsAModel = "needs a model";
inline constexpr std::string_view unknownInstruction = "Write an edit as trim, split, hide, show, add, add captions, "
                                                       "trash or move bubble, or as a JSON command.";

// Throws EditorError with the planner's refusals ("an edit needs an instruction", "split needs a
// time in milliseconds", "name the track", "add needs a kind and a label", "name the clip",
// "move bubble needs an x and a y from 0 to 1", "trim needs a start and an end in milliseconds",
// "the instruction was not JSON", needsAModel).
[[nodiscard]] EditorCommand plan(const std::string& instruction);
// The words after the verb: the first two times are the range, the first other word the clip.
[[nodiscard]] EditorCommand planTrim(const std::vector<std::string>& words);
[[nodiscard]] EditorCommand commandFromJSON(const std::string& instruction);

// "1500" (ms), "1:30" (m:s), "1:02:03.5" (h:m:s): minutes and seconds below 60 after the first
// part; none for anything else or a time past 2^64 ms.
[[nodiscard]] std::optional<std::uint64_t> clockMs(std::string_view text);
// (h·3600 + m·60 + s)·1000 rounded to the nearest ms, halves away from zero; none past 2^64 ms.
[[nodiscard]] std::optional<std::uint64_t> roundedClock(double hours, double minutes, double seconds);

} // namespace ostrel::TakeEditor
