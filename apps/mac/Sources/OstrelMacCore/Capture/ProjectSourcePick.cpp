/*
 * Derives the recorded track from kind and device. The id prefix keeps display 7 (display-7) apart
 * from window 7 (window-7), although both record as display.
 */
#include "Capture/ProjectSourcePick.hpp"

namespace ostrel {

IsoSource ProjectSourcePick::isoSource() const
{
    switch (kind) {
    case ProjectSourceKind::display:
        return {"display-" + deviceID, "display", label};
    case ProjectSourceKind::window:
        return {"window-" + deviceID, "display", label};
    case ProjectSourceKind::camera:
        return {"camera-" + deviceID, "camera", label};
    case ProjectSourceKind::microphone:
        return {"microphone-" + deviceID, "microphone", label};
    case ProjectSourceKind::systemAudio:
        // The id is fixed, as there is one system sound.
        return {"system-audio", "audio", label};
    }
    return {"display-" + deviceID, "display", label};
}

} // namespace ostrel
