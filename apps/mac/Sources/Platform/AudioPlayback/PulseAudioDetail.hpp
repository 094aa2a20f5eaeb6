// What the PulseAudio playback backends share. Included only by their .cpp files.
#pragma once

#include <pulse/sample.h>
#include <pulse/def.h>
#include <pulse/timeval.h>

#include <cstdint>

namespace ostrel::detail {

// A server buffer of `milliseconds` for a playback stream, the server's defaults for the rest:
// short, so that what is written is heard (and reported) soon after.
inline pa_buffer_attr shortPlaybackBuffer(const pa_sample_spec& spec, int milliseconds)
{
    pa_buffer_attr buffer;
    buffer.maxlength = std::uint32_t(-1);
    buffer.tlength = std::uint32_t(pa_usec_to_bytes(static_cast<pa_usec_t>(milliseconds) * PA_USEC_PER_MSEC, &spec));
    buffer.prebuf = std::uint32_t(-1);
    buffer.minreq = std::uint32_t(-1);
    buffer.fragsize = std::uint32_t(-1);
    return buffer;
}

} // namespace ostrel::detail
