#include "OstrelCamera/CameraStream.hpp"

#include "OstrelCamera/CameraDevice.hpp"
#include "OstrelCameraKit/CameraDefinition.hpp"
#include "OstrelCameraKit/CameraFrameError.hpp"

#include <algorithm>

namespace ostrel {

CameraStream::CameraStream(StreamDirection direction, CameraDevice& owner)
    : m_direction(direction), m_owner(owner), m_activeFormatIndex(direction == StreamDirection::sink ? 1 : 0)
{
    for (PixelFormat format : CameraDefinition::pixelFormats) {
        auto description = VideoFormatDescription::make(format, static_cast<int>(CameraDefinition::width),
            static_cast<int>(CameraDefinition::height));
        if (!description)
            throw CameraFrameError("The camera stream format could not be created.");
        m_formats.push_back({*description, CameraDefinition::frameDuration, CameraDefinition::frameDuration});
    }
}

std::string_view CameraStream::localizedName() const
{
    switch (m_direction) {
    case StreamDirection::source:
        return CameraDefinition::name;
    case StreamDirection::sink:
        return sinkName;
    }
    return {};
}

std::string_view CameraStream::streamID() const
{
    switch (m_direction) {
    case StreamDirection::source:
        return CameraDefinition::sourceStreamID;
    case StreamDirection::sink:
        return CameraDefinition::sinkStreamID;
    }
    return {};
}

StreamProperties CameraStream::streamProperties() const
{
    StreamProperties properties{m_activeFormatIndex, CameraDefinition::frameDuration};
    if (m_direction == StreamDirection::sink) {
        properties.sinkBufferQueueSize = 3;
        properties.sinkBuffersRequiredForStartup = 1;
        properties.sinkBufferUnderrunCount = 0;
        properties.sinkEndOfData = false;
    }
    return properties;
}

void CameraStream::setStreamProperties(const StreamPropertyRequest& request)
{
    if (request.activeFormatIndex) {
        // Read as unsigned, so every negative index is out of range too.
        if (static_cast<std::uint64_t>(*request.activeFormatIndex) >= m_formats.size())
            throw CameraFrameError("Choose a supported camera format.");
        m_activeFormatIndex = *request.activeFormatIndex;
    }
    if (request.frameDuration && !(*request.frameDuration == CameraDefinition::frameDuration))
        throw CameraFrameError("Ostrel Camera runs at 30 frames per second.");
}

bool CameraStream::authorizedToStartStream(const CameraClient& client)
{
    if (m_direction == StreamDirection::source)
        return true;
    if (client.signingID != applicationSigningID)
        return false;
    if (m_client && !(*m_client == client))
        return false;
    m_client = client;
    return true;
}

void CameraStream::startStream()
{
    ++m_users;
    m_owner.start();
}

void CameraStream::stopStream()
{
    const std::int64_t before = m_users;
    m_users = std::max<std::int64_t>(m_users - 1, 0);
    if (m_direction == StreamDirection::sink && before <= 1)
        m_owner.clearSink();
    m_owner.stopIfUnused();
}

} // namespace ostrel
