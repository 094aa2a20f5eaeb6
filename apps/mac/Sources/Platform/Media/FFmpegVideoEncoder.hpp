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

} // namespace FFmpegVideoEncoder
} // namespace ostrel
