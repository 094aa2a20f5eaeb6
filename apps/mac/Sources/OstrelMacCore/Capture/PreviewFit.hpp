// The size of the small idle preview stream: fitted to a maximum edge, never enlarged, both
// sides even. Pure; any thread.
#pragma once

#include "Studio/OutputFrame.hpp"

#include <cstdint>

namespace ostrel::PreviewFit {

// Sides below 1 count as 1 and an edge below 2 as 2; the longer side (the width when equal)
// becomes the edge and the other shrinks with it (fraction dropped, at least 1); each side is then
// made even (2 below 4). 0 × 0 gives 2 × 2.
[[nodiscard]] OutputFrame size(std::int64_t width, std::int64_t height, std::int64_t maxEdge);

} // namespace ostrel::PreviewFit
