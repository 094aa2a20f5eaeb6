/*
 * Emits the output interfaces' vtables once, through their out-of-line destructors.
 */
#include "Platform/AudioPlayback/AudioOutput.hpp"

namespace ostrel {

AudioOutputStream::~AudioOutputStream() = default;
AudioOutputs::~AudioOutputs() = default;

} // namespace ostrel
