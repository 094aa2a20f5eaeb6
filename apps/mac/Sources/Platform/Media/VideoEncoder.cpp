/*
 * Picks the encoder backend: hardware first when the settings allow it, otherwise software.
 */
#include "Platform/Media/VideoEncoder.hpp"

#include "Platform/Media/FFmpegVideoEncoder.hpp"

namespace ostrel {

VideoEncoder::~VideoEncoder() = default;

VideoEncoderOpened openVideoEncoder(const VideoEncoderSettings& settings, VideoEncoder::Output output)
{
    if (settings.allowsHardware) {
        // The handler is not moved here, because the software fallback may still need it.
        auto hardware = FFmpegVideoEncoder::openHardware(settings, output);
        if (hardware.encoder)
            return hardware;
    }
    return FFmpegVideoEncoder::openSoftware(settings, std::move(output));
}

} // namespace ostrel
