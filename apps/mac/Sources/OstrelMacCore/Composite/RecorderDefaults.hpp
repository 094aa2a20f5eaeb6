// The recorder options that every recording claimed from now on uses: the FFmpeg writer and the
// recorder's own limits unless set. Tests script a writer here (one that never completes, say)
// for recordings the studio claims itself. Any thread.
#pragma once

#include "Encode/CompositorRecorder.hpp"

namespace ostrel::RecorderDefaults {

void set(CompositorRecorder::Options options);
[[nodiscard]] CompositorRecorder::Options get();

} // namespace ostrel::RecorderDefaults
