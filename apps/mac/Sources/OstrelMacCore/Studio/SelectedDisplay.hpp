// Which listed display a capture choice stands for. Pure; never fails; any thread.
#pragma once

#include "Studio/CaptureChoice.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel::SelectedDisplay {

// A picked display when it is listed; for the automatic pick the main display when listed, else
// the first listed one; none for a window or when nothing fits.
[[nodiscard]] std::optional<std::uint32_t> id(const CaptureChoice::Picture& picture,
    const std::vector<std::uint32_t>& available, std::uint32_t mainID);

// The display the studio's overlay windows belong to: a picked display even when it is not
// offered (none for id 0), the first available display for a window pick, else as id().
[[nodiscard]] std::optional<std::uint32_t> overlayID(const CaptureChoice::Picture& picture,
    const std::vector<std::uint32_t>& available, std::uint32_t mainID);

} // namespace ostrel::SelectedDisplay
