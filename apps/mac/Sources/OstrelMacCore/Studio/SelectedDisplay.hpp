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

} // namespace ostrel::SelectedDisplay
