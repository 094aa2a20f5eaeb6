// The one bit-rate rule of recordings and the frame cadence of a pacing recorder. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace ostrel::RecordPaceMath {

// W × H × F / 5, plus a tenth more for high quality, within 6,000,000 … 80,000,000 bits a second.
[[nodiscard]] std::uint32_t recordBitrateBps(std::int64_t width, std::int64_t height, std::int64_t fps, bool high);

// A frame is recorded when no frame is due yet or its due time has come.
[[nodiscard]] bool acceptsRecordFrame(double now, std::optional<double> due);
// The due time after a frame accepted at `acceptedAt`. The frames keep to the frame rate's grid
// from the first one (`origin`): one frame in each slot of 1/F s centred on a grid time, and never
// two closer than half a slot. Counting a whole period from the frame just taken instead would
// lose every frame that came a little early, so a 30 frames a second capture with ordinary jitter,
// or screen and camera frames each drawing the program, would record at some 24 frames a second.
// F below 1 counts as 1.
[[nodiscard]] double nextRecordTime(double acceptedAt, double origin, std::int64_t fps);

} // namespace ostrel::RecordPaceMath
