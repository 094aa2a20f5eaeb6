#include "Live/LiveFrameSink.hpp"

namespace ostrel {

void LiveFrameSink::watchProgramFrame(std::string_view /*bgra*/, bool /*liveScreen*/) {}

void LiveFrameSink::watchProgramAudio(std::span<const float> /*samples*/, double /*sampleRate*/) {}

void LiveFrameSink::stopPreservingFailure()
{
    stop();
}

} // namespace ostrel
