// The microphones of the PulseAudio server ($PULSE_SERVER, else the session's server): its
// sources without the monitors of its sinks, each by its source name (stable for a device across
// re-plugging), with the server's default source. A default source that is a monitor is listed
// too, last: it is what the default microphone records. Works on PipeWire's PulseAudio server too.
// Never throws: no server, or one that does not answer within two seconds, lists nothing.
// Any thread; each call makes its own connection.
#pragma once

#include "Platform/CaptureDevices/CaptureDevices.hpp"

namespace ostrel {

struct PulseSourceList {
    std::vector<CaptureDevice> microphones;
    std::optional<std::string> defaultSource;
};

namespace PulseMicrophones {

[[nodiscard]] PulseSourceList list();

} // namespace PulseMicrophones
} // namespace ostrel
