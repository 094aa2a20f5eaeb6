// The capture devices of the machine the integration tests run on: its V4L2 cameras (with the
// studio's own virtual camera under its fixed id) and its PulseAudio microphones, as the studio
// itself lists them. One instance for the whole test program.
#pragma once

namespace ostrel {
class CaptureDevices;
}

namespace ostrel::testing {

[[nodiscard]] CaptureDevices& machineCaptureDevices();

} // namespace ostrel::testing
