// Whether restoring a studio preset may reapply its second camera: only when the source board's
// second-camera revision did not move while the preset's program camera and microphone were
// reapplied, so a second camera the presenter picked meanwhile stays. Pure; any thread.
#pragma once

#include <cstdint>

namespace ostrel::SecondCameraPresetResume {

[[nodiscard]] bool keepsCapturedChoice(std::uint64_t started, std::uint64_t now);

} // namespace ostrel::SecondCameraPresetResume
