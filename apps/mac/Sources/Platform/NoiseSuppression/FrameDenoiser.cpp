/*
 * Gives the interface its destructor, so states can be destroyed through a base pointer.
 */
#include "Platform/NoiseSuppression/FrameDenoiser.hpp"

namespace ostrel {

FrameDenoiser::~FrameDenoiser() = default;

} // namespace ostrel
