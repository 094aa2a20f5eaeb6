// The one virtual camera the service publishes. It owns the source and sink streams and, while
// either is in use, ticks 30 times a second on the host's queue: each tick pulls at most one frame
// the studio queued on the sink and, while the source has readers, sends the newest sink frame in
// the source's active format, or the waiting picture when no sink frame came during the last
// second (by the host clock at receipt, not the frame's own time).
//
// make() throws CameraFrameError when the waiting picture or a stream format cannot be made. Every
// per-frame failure skips that frame silently. Called on the host's queue only; late sink
// completions of a cleared sink are dropped through an epoch counter.
#pragma once

#include "OstrelCamera/CameraStream.hpp"
#include "OstrelCameraKit/CameraPixels.hpp"
#include "Platform/VirtualCamera/CameraHost.hpp"
#include "Platform/VirtualCamera/PixelTransfer.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace ostrel {

class Clock;

class CameraDevice final : public std::enable_shared_from_this<CameraDevice> {
public:
    // `host` and `clock` outlive the device.
    [[nodiscard]] static std::shared_ptr<CameraDevice> make(CameraHost& host, const Clock& clock);

    [[nodiscard]] CameraStream& sourceStream() { return *m_source; }
    [[nodiscard]] CameraStream& sinkStream() { return *m_sink; }
    [[nodiscard]] const PixelBufferRef& idlePicture() const { return m_idle; }

    // Starts the frame timer unless it runs; its first tick comes at once.
    void start();
    // Stops the timer and forgets the latest frame once neither stream has users.
    void stopIfUnused();
    // Forgets the admitted sink client and the latest frame, and voids any outstanding request.
    void clearSink();

    struct Private;
    CameraDevice(Private, CameraHost& host, const Clock& clock);

private:
    void tick();
    void consume();
    void received(std::uint64_t epoch, const SinkSample& result);
    [[nodiscard]] double hostSeconds() const;

    CameraHost& m_host;
    const Clock& m_clock;
    std::unique_ptr<CameraStream> m_source;
    std::unique_ptr<CameraStream> m_sink;
    std::unique_ptr<CameraTimer> m_timer;
    PixelBufferRef m_latest;
    std::optional<double> m_lastSinkFrame;
    PixelBufferRef m_idle;
    std::optional<CameraPixels> m_bgra;
    std::optional<CameraPixels> m_yuv;
    std::unique_ptr<PixelTransfer> m_transfer;
    bool m_consuming = false;
    std::uint64_t m_sinkEpoch = 0;
};

} // namespace ostrel
