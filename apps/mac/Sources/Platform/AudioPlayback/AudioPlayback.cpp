/*
 * Emits the playback interfaces' vtables once, through their out-of-line destructors.
 */
#include "Platform/AudioPlayback/AudioPlayback.hpp"

namespace ostrel {

AudioPlayback::~AudioPlayback() = default;
AudioPlayers::~AudioPlayers() = default;

} // namespace ostrel
