/*
 * Puts camera failures into words and chooses V4L2 as the standard capture backend.
 */
#include "Platform/CameraCapture/CameraCapture.hpp"

#include "Platform/CameraCapture/V4L2CameraCapture.hpp"

namespace ostrel {

std::string cameraCaptureFailureText(CameraCaptureFailure failure)
{
    // With no default case, compilers can warn when a new failure has no text. A value outside the
    // enumerators falls through to the empty string.
    switch (failure) {
    case CameraCaptureFailure::deviceMissing:
        return "That camera is not connected.";
    case CameraCaptureFailure::accessDenied:
        return "This user may not open that camera.";
    case CameraCaptureFailure::deviceBusy:
        return "Another program is using that camera.";
    case CameraCaptureFailure::formatUnsupported:
        return "That camera offers no picture format the studio reads.";
    case CameraCaptureFailure::deviceLost:
        return "The camera went away.";
    case CameraCaptureFailure::failed:
        return "The camera could not be started.";
    }
    return {};
}

CameraCaptureSession::~CameraCaptureSession() = default;

CameraCapture::~CameraCapture() = default;

std::unique_ptr<CameraCapture> CameraCapture::makeStandard()
{
    // Callers receive only the interface, so the backend can be changed here alone.
    return std::make_unique<V4L2CameraCapture>();
}

} // namespace ostrel
