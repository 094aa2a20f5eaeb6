/*
 * Gives reducers that hold no audio a ready-made empty flush().
 */
#include "Audio/MicrophoneReducing.hpp"

namespace ostrel {

MicrophoneReducing::~MicrophoneReducing() = default;

std::vector<float> MicrophoneReducing::flush(double /*sampleRate*/)
{
    return {};
}

} // namespace ostrel
