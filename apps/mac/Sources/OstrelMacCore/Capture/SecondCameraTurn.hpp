// Whether a start of the second camera may open its device: only the newest use may, and only
// with an id. Pure; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace ostrel::SecondCameraTurn {

// True when `token` is the current request token and `cameraID` is not empty.
[[nodiscard]] bool mayOpen(std::uint64_t token, std::uint64_t current, std::string_view cameraID);

} // namespace ostrel::SecondCameraTurn
