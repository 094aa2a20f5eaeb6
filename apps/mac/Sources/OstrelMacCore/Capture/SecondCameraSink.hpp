// The receiver of one start of the second camera: its session delivers frames here, and the sink
// hands them to the start's handler while it accepts. Every start makes a fresh sink and retires
// the one before; a retired sink never accepts again and drops what still arrives. The gate
// guards the flags and the handler and is never held while the handler runs. Any thread.
#pragma once

#include "Capture/CameraSinkDetail.hpp"
#include "Platform/CameraCapture/CameraCapture.hpp"

#include <functional>

namespace ostrel {

class SecondCameraSink {
public:
    using CameraHandler = std::function<void(const PixelBufferRef& pixelBuffer)>;

    void setHandler(CameraHandler onCamera);
    void retire();
    // In one hold of the gate: false when retired, else accepting from now on.
    [[nodiscard]] bool beginAccepting();
    [[nodiscard]] bool isAccepting() const;
    [[nodiscard]] bool isRetired() const;

    // The session's delivery; dropped unless accepting.
    void captureCamera(const CameraFrame& frame);

private:
    struct Handlers {
        CameraHandler onCamera;
    };

    detail::CameraSinkGate<Handlers> m_gate;
};

} // namespace ostrel
