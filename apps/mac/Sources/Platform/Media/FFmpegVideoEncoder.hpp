// The VideoEncoder on FFmpeg's codecs: VA-API through a render node, or libx264 / libx265 in
// software. Pixels are converted from BGRA on the encoder's thread into the matrix VideoColour
// chooses for the size, and the stream is tagged with it.
#pragma once

#include "Platform/Media/VideoEncoder.hpp"

namespace ostrel {

namespace FFmpegVideoEncoder {

// The hardware encoder of the settings' codec on the first render node that opens; status and
// error when there is none or it refuses the settings.
[[nodiscard]] VideoEncoderOpened openHardware(const VideoEncoderSettings& settings, VideoEncoder::Output output);
// libx264 veryfast or libx265 ultrafast.
[[nodiscard]] VideoEncoderOpened openSoftware(const VideoEncoderSettings& settings, VideoEncoder::Output output);

// What the software encoders run with, from the processors this process may use (its affinity):
// the codec threads, and libx264's preset ("veryfast", or "ultrafast" live on two processors or
// fewer). Benchmarks give their own encoders the same.
[[nodiscard]] int threadCount(const VideoEncoderSettings& settings);
[[nodiscard]] const char* x264Preset(const VideoEncoderSettings& settings);

} // namespace FFmpegVideoEncoder
} // namespace ostrel
