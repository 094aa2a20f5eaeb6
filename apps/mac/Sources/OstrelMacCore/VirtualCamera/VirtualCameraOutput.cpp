/*
 * Gives the answers an output inherits unless it overrides them: connected, and needing shareable
 * buffers.
 */
#include "VirtualCamera/VirtualCameraOutput.hpp"

namespace ostrel {

VirtualCameraOutput::~VirtualCameraOutput() = default;

bool VirtualCameraOutput::isConnected()
{
    return true;
}

bool VirtualCameraOutput::requiresIOSurface() const
{
    return true;
}

} // namespace ostrel
