// The program picture's compositor of a studio window. It is called on the capture queues and
// guards all of its state with one lock; these members copy a few fields under it, so any thread
// may call them.
#pragma once

#include "Studio/FramePicture.hpp"

#include <mutex>

namespace ostrel {

class Compositor {
public:
    // How the screen frame fills its slot; a new compositor starts with (fill, center, source).
    [[nodiscard]] FramePicture framePicture() const;
    void setFrame(const FramePicture& picture);

    // While set, every camera frame is flipped with CameraMirrorMath::flip.
    [[nodiscard]] bool isCameraMirrored() const;
    void setCameraMirrored(bool mirrored);

    // True while a recorder is installed, and while a live publisher is attached. The recording
    // protocol and the live session report them here.
    [[nodiscard]] bool isRecording() const;
    void setRecording(bool recording);
    [[nodiscard]] bool isPublishing() const;
    void setPublishing(bool publishing);

private:
    mutable std::mutex m_mutex;
    FramePicture m_framePicture;
    bool m_cameraMirrored = false;
    bool m_recording = false;
    bool m_publishing = false;
};

} // namespace ostrel
