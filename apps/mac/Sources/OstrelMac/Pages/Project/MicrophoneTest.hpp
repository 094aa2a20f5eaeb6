// The studio's one microphone test ("Hear it"), shared by every page that offers it: one test runs
// at a time, whichever window started it. It plays back through PulseAudio on the Qt main loop.
// Main thread.
#pragma once

#include <memory>

namespace ostrel {

class MicMonitorPlayer;

namespace MicrophoneTest {

[[nodiscard]] std::shared_ptr<MicMonitorPlayer> shared();

} // namespace MicrophoneTest
} // namespace ostrel
