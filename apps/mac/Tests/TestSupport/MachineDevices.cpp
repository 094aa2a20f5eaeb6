/*
 * Builds one shared LinuxCaptureDevices on the first call, with the virtual camera's name and ID
 * taken from CameraDefinition.
 */
#include "MachineDevices.hpp"

#include "OstrelCameraKit/CameraDefinition.hpp"
#include "Platform/CaptureDevices/LinuxCaptureDevices.hpp"

#include <string>

namespace ostrel::testing {

CaptureDevices& machineCaptureDevices()
{
    static LinuxCaptureDevices devices(
        OwnVirtualCamera {std::string(CameraDefinition::name), std::string(CameraDefinition::deviceID)});
    return devices;
}

} // namespace ostrel::testing
