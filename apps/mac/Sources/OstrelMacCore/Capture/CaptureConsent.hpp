// Whether the camera or the microphone may be captured. Linux has no consent dialogue: the
// status is what the machine allows at the moment of asking, read through the Permissions layer
// (the access rights on the video device nodes for the camera; the sound server's socket, else
// the sound device nodes, for the microphone). A device kind the machine has none of counts as
// authorized: nothing forbids it, and opening then finds no device, which the feeds report as
// such. Stateless; nothing throws. prepare() reads the machine, so callers run it off the main
// thread.
#pragma once

#include "Platform/CaptureDevices/CaptureDevices.hpp"
#include "Platform/Permissions/Permissions.hpp"

namespace ostrel {

enum class AuthorizationStatus { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

namespace CaptureConsent {

// The status of the media type as the machine records it now. A status that is not determined
// would be asked about where the platform can ask; here there is no one to ask, so it is read
// once more and returned as it then stands.
[[nodiscard]] AuthorizationStatus prepare(CaptureMedia media, Permissions& permissions);

// The status that one permission state stands for.
[[nodiscard]] AuthorizationStatus status(AccessState state);

// True only for authorized.
[[nodiscard]] bool mayStart(AuthorizationStatus status);
// True only for not determined.
[[nodiscard]] bool needsPrompt(AuthorizationStatus status);
// True when neither a stop was requested nor the work was cancelled.
[[nodiscard]] bool stillWanted(bool stopRequested, bool cancelled);

} // namespace CaptureConsent
} // namespace ostrel
