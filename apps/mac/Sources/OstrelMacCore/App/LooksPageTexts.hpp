// The looks page's words: a saved look's row subtitle, the summaries of the inspector groups
// while they are closed, and whether another look may be added. Pure; any thread.
#pragma once

#include "Capture/ListedDevice.hpp"
#include "Studio/OutputPick.hpp"
#include "Studio/RecordCodec.hpp"
#include "Studio/RecordPace.hpp"
#include "Studio/StudioLayout.hpp"
#include "Studio/StudioPresetRecord.hpp"
#include "Takes/BubbleShape.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace ostrel::LooksPageTexts {

// The store keeps at most five looks: adding is offered below that.
[[nodiscard]] bool canAdd(std::size_t looks);
// The layout's caption (or the stored name when it is no known layout), then the name of the
// look's camera when it is listed, joined by " · ".
[[nodiscard]] std::string subtitle(const StudioPresetRecord& look, const std::vector<ListedDevice>& cameras);
// The look's name, or its id when the name is empty.
[[nodiscard]] std::string title(const StudioPresetRecord& look);
// The first known layout (pip) stands in for a name the studio does not know.
[[nodiscard]] StudioLayout thumbLayout(const StudioPresetRecord& look);
// "Circle · 22% · outline".
[[nodiscard]] std::string bubbleSummary(BubbleShape shape, double size, bool outline);
// "Cursor shown · system audio off".
[[nodiscard]] std::string captureSummary(bool cursor, bool systemAudio);
// "1080p · 30 fps · H.264".
[[nodiscard]] std::string outputSummary(OutputPick pick, RecordRate rate, RecordCodec codec);

} // namespace ostrel::LooksPageTexts
