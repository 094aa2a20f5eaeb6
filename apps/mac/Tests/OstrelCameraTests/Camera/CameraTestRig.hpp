// The fakes and inputs the service tests share: a fake host and clock, a configured provider, the
// studio as a sink client, and sink frames of chosen sizes.
#pragma once

#include "OstrelCamera/CameraProvider.hpp"
#include "OstrelCameraKit/CameraPixels.hpp"
#include "Platform/VirtualCamera/FakeCameraHost.hpp"
#include "Support/FakeClock.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace ostrel::testing {

inline CameraClient studioClient(std::uint64_t id = 1)
{
    return {id, std::string(CameraStream::applicationSigningID)};
}

// A sink sample of one BGRA picture filled with `shade`.
inline SinkSample sinkFrame(std::uint64_t sequence, std::uint8_t shade = 90, int width = 1920, int height = 1080)
{
    const CameraPixels pixels(pixelFormatBGRA, /*shareable=*/false, width, height);
    PixelBufferRef buffer = pixels.makeBuffer();
    std::memset(buffer->plane(0), shade, buffer->bytesPerRow(0) * static_cast<std::size_t>(height));
    return {CameraPixels::sampleBuffer(buffer, MediaTime{static_cast<std::int64_t>(sequence), 30}), sequence, false};
}

struct CameraRig {
    FakeCameraHost host;
    FakeClock clock;
    CameraProvider provider{host, clock};

    CameraRig() { provider.configure(); }
    CameraDevice& device() { return *provider.camera(); }
    CameraStream& source() { return device().sourceStream(); }
    CameraStream& sink() { return device().sinkStream(); }

    void admit(const CameraClient& client)
    {
        ASSERT_TRUE(sink().authorizedToStartStream(client));
        sink().startStream();
    }
    void startReader(std::int64_t formatIndex)
    {
        source().setStreamProperties({formatIndex, std::nullopt});
        source().startStream();
    }
    // Answers the outstanding sink request with `result` and lets the device take it.
    void deliver(SinkSample result)
    {
        ASSERT_TRUE(host.completeRequest(std::move(result)));
        host.runPosted();
    }
    [[nodiscard]] std::uint64_t nowNanoseconds() const
    {
        return static_cast<std::uint64_t>(clock.steadyNow().time_since_epoch().count());
    }
    [[nodiscard]] PixelBufferRef lastSent() const { return host.sent().back().sample.pixels; }
};

} // namespace ostrel::testing
