/*
 * Sends media samples to a camera stream while limiting how many may await acknowledgement.
 * enqueue() raises the count and drainAcknowledgements() lowers it, which happens only when the
 * caller asks for state or space. A connection error drops the client, so isConnected() turns
 * false and start() can connect anew.
 */
#include "VirtualCamera/CameraSinkOutput.hpp"

#include "OstrelCameraKit/CameraFrameError.hpp"
#include "OstrelCameraKit/CameraStreamClient.hpp"

#include <cstdlib>
#include <string>

namespace ostrel {

static constexpr std::chrono::milliseconds admissionWait {1000};

CameraSinkOutput::CameraSinkOutput(std::filesystem::path runtimeFolder) : m_runtimeFolder(std::move(runtimeFolder))
{
    if (m_runtimeFolder.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        m_runtimeFolder = runtime ? runtime : "";
    }
}

CameraSinkOutput::~CameraSinkOutput()
{
    stop();
}

void CameraSinkOutput::start()
{
    if (m_client)
        return;
    std::unique_ptr<CameraStreamClient> client;
    // Only a failure to construct the client becomes the notRunning message; errors from its
    // start() below pass through unchanged.
    try {
        client = std::make_unique<CameraStreamClient>(StreamDirection::sink, m_runtimeFolder);
    } catch (const CameraFrameError&) {
        throw CameraFrameError(std::string(notRunning));
    }
    client->start(admissionWait);
    // Stored only once started, so a failed start leaves no client and may be tried again.
    m_client = std::move(client);
    m_unacknowledged = 0;
}

void CameraSinkOutput::stop()
{
    if (!m_client)
        return;
    try {
        m_client->stop();
    } catch (const CameraFrameError&) {
        // The connection is gone already; closing it below is all that is left.
    }
    m_client.reset();
    m_unacknowledged = 0;
}

void CameraSinkOutput::drainAcknowledgements()
{
    if (!m_client)
        return;
    try {
        while (auto event = m_client->next(std::chrono::milliseconds(0))) {
            // The test against zero keeps an unexpected acknowledgement from taking the count
            // below zero.
            if (event->kind == CameraStreamClient::Event::Kind::acknowledged && m_unacknowledged > 0)
                --m_unacknowledged;
        }
    } catch (const CameraFrameError&) {
        m_client.reset();
        m_unacknowledged = 0;
    }
}

bool CameraSinkOutput::isConnected()
{
    drainAcknowledgements();
    return m_client != nullptr;
}

bool CameraSinkOutput::hasSpace()
{
    drainAcknowledgements();
    return m_client && m_unacknowledged < unacknowledgedLimit;
}

bool CameraSinkOutput::enqueue(const MediaSample& sample)
{
    if (!hasSpace())
        return false;
    try {
        // The sequence number advances even when the write is refused, so numbers may have gaps
        // but a retry does not reuse one.
        if (!m_client->write(sample, ++m_sequence))
            return false;
    } catch (const CameraFrameError&) {
        m_client.reset();
        return false;
    }
    // Counted only after an accepted write, since a refused sample takes no place in the limit.
    ++m_unacknowledged;
    return true;
}

} // namespace ostrel
