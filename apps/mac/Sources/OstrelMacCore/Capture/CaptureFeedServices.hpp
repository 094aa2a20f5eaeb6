// What the camera feeds reach of the platform and the application: consent, the device lists,
// the camera and sound capture layers, the main thread, detached background work, the clock,
// and the writer of their one-line diagnostics. The services outlive every feed that holds them
// (they are the application's own for its whole run), since background work of a feed that is
// gone may still be finishing with them.
#pragma once

#include <functional>
#include <string>

namespace ostrel {

class AudioCapture;
class BackgroundTasks;
class CameraCapture;
class CaptureDevices;
class Clock;
class MainExecutor;
class Permissions;

struct CaptureFeedServices {
    Permissions& permissions;
    CaptureDevices& devices;
    CameraCapture& cameras;
    AudioCapture& microphones;
    MainExecutor& mainExecutor;
    BackgroundTasks& background;
    Clock& clock;
    // Receives each diagnostic line without its line break, from any thread; standard output
    // when empty.
    std::function<void(const std::string&)> diagnostics;
};

// Writes one diagnostic line through `services`, or to standard output.
void writeDiagnostic(const CaptureFeedServices& services, const std::string& line);

} // namespace ostrel
