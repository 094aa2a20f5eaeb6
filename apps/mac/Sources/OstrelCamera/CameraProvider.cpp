#include "OstrelCamera/CameraProvider.hpp"

#include "OstrelCameraKit/CameraDefinition.hpp"

namespace ostrel {

CameraProvider::CameraProvider(CameraHost& host, const Clock& clock) : m_host(host), m_clock(clock) {}

void CameraProvider::configure()
{
    auto camera = CameraDevice::make(m_host, m_clock);
    m_host.addDevice(*this, camera->sourceStream(), camera->sinkStream());
    m_camera = std::move(camera);
}

ProviderProperties CameraProvider::providerProperties() const
{
    return {std::string(CameraDefinition::name), std::string(CameraDefinition::manufacturer)};
}

void CameraProvider::connect(const CameraClient&) {}

void CameraProvider::disconnect(const CameraClient& client)
{
    if (!m_camera)
        return;
    const auto& admitted = m_camera->sinkStream().client();
    if (admitted && *admitted == client)
        m_camera->clearSink();
}

} // namespace ostrel
