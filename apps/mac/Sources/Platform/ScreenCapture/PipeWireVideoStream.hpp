// Reads a PipeWire video node through a remote the desktop portal opened: 32-bit blue, green, red
// pictures (BGRx or BGRA) in shared memory, or in DMA-BUFs of the linear (or the driver's implicit)
// layout, mapped read-only and read between the buffer's sync start and end; handed over as they
// arrive, on PipeWire's own thread. A picture whose rows do not fit its buffer is passed over.
// The node going away (its producer ended), or the stream or the connection failing, is reported
// once through `onLost`.
#pragma once

#include "Platform/VirtualCamera/UniqueFd.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace ostrel {

struct PipeWirePicture {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t bytesPerRow = 0;
    bool hasAlpha = false; // BGRA; otherwise the fourth byte is undefined
};

struct PipeWireVideoHandlers {
    std::function<void(const PipeWirePicture&)> onPicture;
    std::function<void()> onLost;
};

class PipeWireVideoStream {
public:
    // Throws ScreenCaptureError when PipeWire cannot be reached through `remote`.
    PipeWireVideoStream(UniqueFd remote, std::uint32_t node, PipeWireVideoHandlers handlers);
    // Returns once no handler runs any more.
    ~PipeWireVideoStream();
    PipeWireVideoStream(const PipeWireVideoStream&) = delete;
    PipeWireVideoStream& operator=(const PipeWireVideoStream&) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace ostrel
