/*
 * Defines the virtual destructors through which implementations can be destroyed by interface
 * pointer.
 */
#include "Platform/VirtualCamera/CameraHost.hpp"

namespace ostrel {

CameraStreamSource::~CameraStreamSource() = default;
CameraProviderSource::~CameraProviderSource() = default;
CameraTimer::~CameraTimer() = default;
CameraHost::~CameraHost() = default;

} // namespace ostrel
