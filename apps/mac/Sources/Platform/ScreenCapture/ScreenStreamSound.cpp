/*
 * Opens, watches and reopens the audio session of a screen stream, one decision per call of
 * follow(). Blocks go straight from the sound server's thread to the receiver, while a failure is
 * only noted under a mutex and the capture thread woken; the next follow() picks it up, closes the
 * session and tells the delegate. After a failure the update count bars another attempt until it
 * moves on or the server watch reports a source.
 */
#include "Platform/ScreenCapture/ScreenStreamSound.hpp"

#include "Platform/CaptureDevices/PulseSourceWatch.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ostrel {

ScreenStreamSound::ScreenStreamSound(std::function<void(const AudioSampleBuffer&)> deliver, std::function<void()> wake)
    : m_deliver(std::move(deliver)), m_wake(std::move(wake))
{
}

ScreenStreamSound::~ScreenStreamSound() = default;

void ScreenStreamSound::deliver(AudioBlock&& block) const noexcept
{
    std::vector<std::uint8_t> bytes(block.samples.size() * sizeof(float));
    std::memcpy(bytes.data(), block.samples.data(), bytes.size());
    const auto channels = static_cast<std::uint32_t>(std::max(block.channels, 1));
    // Stereo gives 4 * 2 = 8 bytes per interleaved frame, at 32 bits a sample.
    const AudioStreamDescription format {static_cast<double>(block.sampleRate), AudioStreamDescription::isFloatFlag,
        4 * channels, channels, 32};
    const AudioSampleBuffer delivered = AudioSampleBuffer::interleaved(std::move(bytes), format,
        std::chrono::duration<double>(block.capturedAt.time_since_epoch()).count());
    m_deliver(delivered);
}

void ScreenStreamSound::follow(const ScreenCaptureConfiguration& configuration, const Request& request,
    ScreenStreamOutput* delegate)
{
    if (request.switchedOff)
        close();
    if (const std::optional<AudioCaptureFailure> lost = takeLoss()) {
        close();
        // Set after close(), which clears it; a failure at update 4 bars opening until the count
        // is 5, unless the server comes back.
        m_retryAfter = request.updates;
        if (*lost == AudioCaptureFailure::serverLost && request.wanted)
            awaitServer();
        if (delegate)
            delegate->streamDidLoseAudio(audioCaptureFailureText(*lost));
    }
    if (!request.wanted) {
        close();
        return;
    }
    if (m_session || (m_retryAfter == request.updates && !m_serverBack.exchange(false)))
        return;
    if (!m_capture)
        m_capture = AudioCapture::makeStandard();
    // The number goes into the failure handler, so takeLoss() can tell this session's failure from
    // an older one's.
    const std::uint64_t session = ++m_sessions;
    AudioCaptureHandlers handlers;
    handlers.onBlock = [this](AudioBlock&& block) { deliver(std::move(block)); };
    handlers.onFailure = [this, session](AudioCaptureFailure failure) {
        {
            const std::lock_guard lock(m_lossMutex);
            m_loss = std::pair(session, failure);
        }
        if (m_wake)
            m_wake();
    };
    AudioCaptureOpened opened = m_capture->open(
        {.kind = AudioCaptureKind::systemSound, .excludesCurrentProcessAudio = configuration.excludesCurrentProcessAudio},
        {configuration.sampleRate, configuration.channelCount}, std::move(handlers));
    if (!opened.session) {
        m_retryAfter = request.updates;
        return;
    }
    m_session = std::move(opened.session);
    m_session->start();
    m_serverReturn.reset();
}

void ScreenStreamSound::awaitServer()
{
    // Cleared before the watch starts, since that also reports the sources already listed.
    m_serverBack = false;
    m_serverReturn = PulseSourceWatch::start({}, [this](const std::string&) {
        m_serverBack = true;
        if (m_wake)
            m_wake();
    }, ListedAtStart::reported);
}

std::optional<AudioCaptureFailure> ScreenStreamSound::takeLoss()
{
    const std::lock_guard lock(m_lossMutex);
    // Taken out even when it is then dropped, so a stale loss does not come up again.
    const auto loss = std::exchange(m_loss, std::nullopt);
    if (!loss || !m_session || loss->first != m_sessions)
        return std::nullopt;
    return loss->second;
}

void ScreenStreamSound::endSession()
{
    // m_retryAfter stays, unlike in close().
    m_session.reset();
}

void ScreenStreamSound::close()
{
    m_session.reset();
    m_retryAfter.reset();
    m_serverReturn.reset();
}

} // namespace ostrel
