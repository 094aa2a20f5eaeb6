// The one bit-rate rule of recordings and the frame cadence of a pacing recorder. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace ostrel::RecordPaceMath {

// W × H × F / 5, plus a tenth more for high quality, within 6,000,000 … 80,000,000 bits a second.
[[nodiscard]] std::uint32_t recordBitrateBps(std::int64_t width, std::int64_t height, std::int64_t fps, bool high);

// A frame is recorded when no frame is due yet or its due time has come.
[[nodiscard]] bool acceptsRecordFrame(double now, std::optional<double> due);
// The due time after a frame accepted at `acceptedAt`: one frame period later.
[[nodiscard]] double nextRecordTime(double acceptedAt, std::int64_t fps);

} // namespace ostrel::RecordPaceMath
