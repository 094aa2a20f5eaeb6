// Where the virtual camera feed puts its frames: the service's sink stream in the studio
// (CameraSinkOutput), a recording double in tests. Called only from the feed's worker queue (and
// from its stop, which runs there too), so an output needs no lock of its own.
#pragma once

#include "Platform/VirtualCamera/MediaSample.hpp"

namespace ostrel {

class VirtualCameraOutput {
public:
    virtual ~VirtualCameraOutput();
    // Opens the output; throws CameraFrameError with the sentence for the presenter.
    virtual void start() = 0;
    // Closes it; safe when it is not open.
    virtual void stop() = 0;
    // A frame can be taken now.
    [[nodiscard]] virtual bool hasSpace() = 0;
    // The output still reaches its device.
    [[nodiscard]] virtual bool isConnected();
    // Pixel buffers for this output must be shareable with another process.
    [[nodiscard]] virtual bool requiresIOSurface() const;
    // True when the sample was taken.
    [[nodiscard]] virtual bool enqueue(const MediaSample& sample) = 0;
};

} // namespace ostrel
