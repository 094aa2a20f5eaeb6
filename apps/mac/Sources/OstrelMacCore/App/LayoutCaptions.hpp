// The short captions of the studio layouts under their tiles and in the looks list ("Bubble",
// "Screen", ...); the full names are StudioLayout::title(). Pure; any thread.
#pragma once

#include "Studio/StudioLayout.hpp"

#include <string_view>

namespace ostrel::LayoutCaptions {

[[nodiscard]] std::string_view caption(StudioLayout layout);

} // namespace ostrel::LayoutCaptions
