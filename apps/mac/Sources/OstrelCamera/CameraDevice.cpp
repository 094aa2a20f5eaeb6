#include "OstrelCamera/CameraDevice.hpp"

#include "OstrelCameraKit/CameraDefinition.hpp"
#include "OstrelCameraKit/CameraFrameError.hpp"
#include "Support/Clock.hpp"

#include <algorithm>
#include <chrono>

namespace ostrel {

struct CameraDevice::Private {};

static constexpr std::chrono::nanoseconds tickInterval{33'333'333};

static std::optional<CameraPixels> optionalPool(PixelFormat format)
{
    try {
        return CameraPixels(format, /*shareable=*/true, CameraDefinition::width, CameraDefinition::height);
    } catch (const CameraFrameError&) {
        return std::nullopt;
    }
}

static std::uint64_t nanoseconds(double seconds)
{
    return static_cast<std::uint64_t>(std::max(seconds, 0.0) * 1'000'000'000.0);
}

CameraDevice::CameraDevice(Private, CameraHost& host, const Clock& clock) : m_host(host), m_clock(clock)
{
    m_bgra = optionalPool(pixelFormatBGRA);
    m_yuv = optionalPool(pixelFormat420v);
    m_idle = CameraPixels(pixelFormatBGRA, /*shareable=*/true, CameraDefinition::width, CameraDefinition::height).idleFrame();
    m_source = std::make_unique<CameraStream>(StreamDirection::source, *this);
    m_sink = std::make_unique<CameraStream>(StreamDirection::sink, *this);
    m_transfer = PixelTransfer::create();
}

std::shared_ptr<CameraDevice> CameraDevice::make(CameraHost& host, const Clock& clock)
{
    return std::make_shared<CameraDevice>(Private{}, host, clock);
}

double CameraDevice::hostSeconds() const
{
    return std::chrono::duration<double>(m_clock.steadyNow().time_since_epoch()).count();
}

void CameraDevice::start()
{
    if (m_timer)
        return;
    m_timer = m_host.startTimer(tickInterval, [weak = weak_from_this()] {
        if (auto device = weak.lock())
            device->tick();
    });
}

void CameraDevice::stopIfUnused()
{
    if (m_source->users() != 0 || m_sink->users() != 0)
        return;
    m_timer.reset();
    m_latest.reset();
    m_lastSinkFrame.reset();
}

void CameraDevice::clearSink()
{
    ++m_sinkEpoch;
    m_consuming = false;
    m_sink->forgetClient();
    m_latest.reset();
    m_lastSinkFrame.reset();
}

void CameraDevice::tick()
{
    consume();
    if (m_source->users() <= 0)
        return;
    const auto steady = m_clock.steadyNow().time_since_epoch();
    const MediaTime now = MediaTime::fromNanoseconds(std::chrono::duration_cast<std::chrono::nanoseconds>(steady).count());
    const double seconds = std::chrono::duration<double>(steady).count();

    PixelBufferRef picture = !CameraDefinition::shouldShowIdle(m_lastSinkFrame, seconds) && m_latest ? m_latest : m_idle;
    const PixelFormat wanted = CameraDefinition::pixelFormats.at(static_cast<std::size_t>(m_source->activeFormatIndex()));
    try {
        if (picture->format() != wanted) {
            const std::optional<CameraPixels>& pool = wanted == pixelFormatBGRA ? m_bgra : m_yuv;
            if (!m_transfer || !pool)
                return;
            PixelBufferRef converted = pool->makeBuffer();
            if (m_transfer->transferImage(*picture, *converted) != 0)
                return;
            picture = std::move(converted);
        }
        m_host.send(CameraPixels::sampleBuffer(picture, now), nanoseconds(seconds));
    } catch (const CameraFrameError&) {
        // A full pool or a sample that cannot be made costs this one frame; the next tick tries again.
    }
}

void CameraDevice::consume()
{
    if (m_sink->users() <= 0 || !m_sink->client() || m_consuming)
        return;
    m_consuming = true;
    const std::uint64_t epoch = m_sinkEpoch;
    CameraHost* host = &m_host;
    m_host.consumeSampleBuffer(*m_sink->client(), [host, weak = weak_from_this(), epoch](SinkSample result) {
        host->post([weak, epoch, result = std::move(result)] {
            if (auto device = weak.lock())
                device->received(epoch, result);
        });
    });
}

static bool isAcceptable(const SinkSample& result)
{
    if (result.failed || !result.sample || !result.sample->isValid())
        return false;
    const PixelBuffer& pixels = *result.sample->pixels;
    const auto& formats = CameraDefinition::pixelFormats;
    return pixels.width() == CameraDefinition::width && pixels.height() == CameraDefinition::height
        && std::find(formats.begin(), formats.end(), pixels.format()) != formats.end();
}

void CameraDevice::received(std::uint64_t epoch, const SinkSample& result)
{
    if (epoch != m_sinkEpoch)
        return;
    m_consuming = false;
    if (isAcceptable(result)) {
        m_latest = result.sample->pixels;
        m_lastSinkFrame = hostSeconds();
    }
    // Dropped and failed samples are acknowledged too, so the studio's queue keeps moving.
    m_host.notifyScheduledOutputChanged(result.sequenceNumber, nanoseconds(hostSeconds()));
}

} // namespace ostrel
