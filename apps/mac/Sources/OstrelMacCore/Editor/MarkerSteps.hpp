// Stepping the playhead from one recorded click to the previous or next, and the place of the
// current click among them. Key markers are never stepped to; the kind filter and the legend narrow
// the rest. The order is by time, then id, built fresh on each call. Reads the take's timeline
// document without a lock and writes nothing. Any thread.
#pragma once

#include "Editor/ClickKindFilter.hpp"
#include "Editor/MarkerLegend.hpp"
#include "Takes/ClickEvent.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;

namespace TakeEditor {

// The marker after ("next") or before ("prev") the playhead, or the marker `fromId` when it stands
// at `timeMs`. Throws EditorError "that take is not on disk", "click is next or prev", "this take
// has no recorded clicks", "no next click" or "no previous click".
[[nodiscard]] ClickEvent seekClick(const std::filesystem::path& video, std::uint64_t timeMs, const std::string& direction,
    const std::optional<std::string>& fromId, ClickKindFilter filter, const MarkerLegend& legend, const FileManager& fileManager);
// The same step in memory: the position in `events` of the marker stepped to, or none.
[[nodiscard]] std::optional<std::size_t> stepIndex(const std::vector<ClickEvent>& events, std::uint64_t timeMs, bool next,
    const std::optional<std::string>& currentId, ClickKindFilter filter, const MarkerLegend& legend);
// "Click <place> of <count>" for the marker `id` in the step order; none when the order lacks it.
[[nodiscard]] std::optional<std::string> stepPlace(const std::vector<ClickEvent>& events, const std::string& id,
    ClickKindFilter filter, const MarkerLegend& legend);

} // namespace TakeEditor
} // namespace ostrel
