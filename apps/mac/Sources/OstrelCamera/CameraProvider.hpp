// The service's provider: publishes the one virtual camera through the host and answers the
// provider-level questions (name, manufacturer, client connections). A disconnect of the admitted
// sink client clears the sink so a new studio instance can be admitted later.
//
// configure() throws CameraFrameError from the device, or the host's refusal (std::runtime_error).
// Called on the host's queue only.
#pragma once

#include "OstrelCamera/CameraDevice.hpp"
#include "Platform/VirtualCamera/CameraHost.hpp"

#include <memory>

namespace ostrel {

class Clock;

class CameraProvider final : public CameraProviderSource {
public:
    // `host` and `clock` outlive the provider.
    CameraProvider(CameraHost& host, const Clock& clock);

    void configure();
    // Absent until configure() succeeds.
    [[nodiscard]] CameraDevice* camera() const { return m_camera.get(); }

    [[nodiscard]] ProviderProperties providerProperties() const override;
    void connect(const CameraClient& client) override;
    void disconnect(const CameraClient& client) override;

private:
    CameraHost& m_host;
    const Clock& m_clock;
    std::shared_ptr<CameraDevice> m_camera;
};

} // namespace ostrel
