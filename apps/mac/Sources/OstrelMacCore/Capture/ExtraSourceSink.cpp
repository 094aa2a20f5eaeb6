/*
 * Turns what one capture delivers into fitted pictures, gathered sound, small previews and at most
 * one failure text. The stream callbacks unwrap a frame or a sample block and pass it to
 * receiveVideo() or receiveAudio(), which look at the closed gate first and then hand the result
 * to the handlers. Handlers run on the delivering thread with no lock held. Pictures and sound
 * draw on the same preview clock, which follows media time and not the time of arrival.
 */
#include "Capture/ExtraSourceSink.hpp"

#include "Audio/SystemAudioSamples.hpp"
#include "Platform/VirtualCamera/PixelImage.hpp"
#include "Studio/OutputSizeMath.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

ExtraSourceSink::ExtraSourceSink(int longEdge, int framesPerSecond, bool video, OnVideo onVideo, OnAudio onAudio,
    OnPreview onPreview, OnFailure onFailure)
    : m_longEdge(longEdge), m_video(video), m_onVideo(std::move(onVideo)), m_onAudio(std::move(onAudio)),
      m_onPreview(std::move(onPreview)), m_onFailure(std::move(onFailure)), m_schedule{std::max(1, framesPerSecond), std::nullopt}
{
}

bool ExtraSourceSink::isClosed() const
{
    const std::lock_guard lock(m_gate);
    return m_closed;
}

void ExtraSourceSink::close()
{
    const std::lock_guard lock(m_gate);
    m_closed = true;
}

// Setting the flag under the lock lets just one of several failing threads through to the handler.
// The handler is called after the lock is released, because it may call close() or isClosed(),
// which take the same non-recursive mutex.
void ExtraSourceSink::fail(const std::string& text)
{
    {
        const std::lock_guard lock(m_gate);
        if (m_closed)
            return;
        m_closed = true;
    }
    if (m_onFailure)
        m_onFailure(text);
}

bool ExtraSourceSink::isDuePreview(MediaTime presentation)
{
    const double seconds = presentation.seconds();
    if (seconds - m_lastPreview < 0.5)
        return false;
    m_lastPreview = seconds;
    return true;
}

void ExtraSourceSink::receiveVideo(const PixelBuffer& pixels, MediaTime presentation)
{
    if (isClosed() || !m_video || !std::isfinite(presentation.seconds()))
        return;
    // Paced before any copy, so a source faster than the rate costs nothing for what it loses.
    if (!m_schedule.admit(presentation))
        return;
    const int width = pixels.width();
    const int height = pixels.height();
    if (width < 2 || height < 2 || pixels.format() != pixelFormatBGRA)
        return;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> packed;
    // Rows in the buffer may be longer than the pixels need. At width 100 a packed row is 400
    // bytes; if the buffer's rows are 448 bytes, the last 48 of each are left behind. Both
    // branches give the tight layout that the scaling and the handlers expect.
    if (pixels.alphaUndefined()) {
        packed.resize(row * static_cast<std::size_t>(height));
        PixelImage::copyOpaqueBGRA(pixels.plane(0), pixels.bytesPerRow(0), packed.data(), row, width, height);
    } else {
        // Copied row by row into reserved room: filling the buffer with zeros first would write the
        // whole frame once more.
        packed.reserve(row * static_cast<std::size_t>(height));
        for (int line = 0; line < height; ++line) {
            const std::uint8_t* from = pixels.plane(0) + pixels.bytesPerRow(0) * static_cast<std::size_t>(line);
            packed.insert(packed.end(), from, from + row);
        }
    }
    const OutputFrame fitted = OutputSizeMath::fit(width, height, m_longEdge);
    if (fitted.width < 2 || fitted.height < 2)
        return;
    if (fitted.width != width || fitted.height != height) {
        auto scaled = OutputSizeMath::scale(packed, width, height, fitted);
        if (!scaled)
            return;
        packed = std::move(*scaled);
    }
    // Asked only after the picture has been fitted, so one dropped on the way does not use up the
    // preview's turn.
    const bool preview = m_onPreview && isDuePreview(presentation);
    std::shared_ptr<ExtraSourcePicture> picture;
    if (preview) {
        const OutputFrame small = OutputSizeMath::fit(fitted.width, fitted.height, previewLongEdge);
        if (small.width > 1 && small.height > 1) {
            // The preview is made from the fitted picture, and copied when the size already
            // matches. It has to be ready before the video handler runs, since that call moves the
            // packed bytes away.
            auto bytes = small == fitted ? std::optional(packed) : OutputSizeMath::scale(packed, fitted.width, fitted.height, small);
            if (bytes)
                picture = std::make_shared<ExtraSourcePicture>(ExtraSourcePicture{
                    static_cast<int>(small.width), static_cast<int>(small.height), std::move(*bytes)});
        }
    }
    if (m_onVideo)
        m_onVideo(std::move(packed), static_cast<int>(fitted.width), static_cast<int>(fitted.height), presentation);
    if (picture)
        m_onPreview(std::move(picture), 0);
}

void ExtraSourceSink::receiveAudio(const std::vector<float>& samples, double sampleRate, MediaTime presentation)
{
    if (isClosed() || samples.empty() || !std::isfinite(presentation.seconds()))
        return;
    if (!m_gathered.empty()) {
        // A block that does not follow on (another rate, a jump of more than a millisecond) ends
        // what was gathered.
        const double expected = m_gatheredAt.seconds() + static_cast<double>(m_gathered.size()) / m_gatheredRate;
        if (sampleRate != m_gatheredRate || std::abs(presentation.seconds() - expected) > 0.001)
            handOnAudio();
    }
    if (m_gathered.empty()) {
        m_gatheredAt = presentation;
        m_gatheredRate = sampleRate;
    }
    m_gathered.insert(m_gathered.end(), samples.begin(), samples.end());
    // At 48000 Hz the hand-over comes at 480 floats. With an infinite or NaN rate that size would
    // never be reached and the buffer would grow without end, so such a block goes on at once.
    const bool usableRate = std::isfinite(m_gatheredRate) && m_gatheredRate > 0;
    if (!usableRate || static_cast<double>(m_gathered.size()) >= m_gatheredRate / 100)
        handOnAudio();
}

// The buffer is emptied before the handler is called, so a handler that throws does not leave the
// same samples to be delivered again. The level is the peak of this one hand-over, not of the half
// second since the last preview: samples -0.8 and 0.3 give 0.8.
void ExtraSourceSink::handOnAudio()
{
    std::vector<float> samples;
    samples.swap(m_gathered);
    if (m_onAudio)
        m_onAudio(samples, m_gatheredRate, m_gatheredAt);
    if (!m_onPreview || !isDuePreview(m_gatheredAt))
        return;
    float level = 0;
    for (const float sample : samples)
        level = std::max(level, std::abs(sample));
    m_onPreview(nullptr, level);
}

void ExtraSourceSink::streamDidOutputScreen(const ScreenFrame& frame) noexcept
{
    try {
        if (!m_video || !frame.buffer)
            return;
        if (frame.status && *frame.status != static_cast<int>(ScreenFrameStatus::complete))
            return;
        receiveVideo(*frame.buffer, MediaTime::fromSteady(frame.capturedAt));
    } catch (...) {
        // The stream's thread cannot take an exception; the frame is lost.
    }
}

void ExtraSourceSink::streamDidOutputAudio(const AudioSampleBuffer& block) noexcept
{
    try {
        // Without a format there is no rate, and without a time no place on the timeline, so the
        // block is skipped.
        if (!block.format || !block.capturedAt)
            return;
        const auto samples = SystemAudioSamples::floats(block);
        if (samples.empty())
            return;
        receiveAudio(samples, block.format->sampleRate, MediaTime::fromSeconds(*block.capturedAt, 1'000'000'000));
    } catch (...) {
        // As above: the block is lost.
    }
}

void ExtraSourceSink::streamDidStop(const std::string& message) noexcept
{
    try {
        fail(message);
    } catch (...) {
        // The failure handler threw; the sink is closed all the same.
    }
}

// Only a sound feed ends here; a picture feed goes on without the sound. The stream's message is
// dropped for a fixed text.
void ExtraSourceSink::streamDidLoseAudio(const std::string&) noexcept
{
    if (m_video)
        return;
    try {
        fail("disconnected");
    } catch (...) {
        // As above.
    }
}

} // namespace ostrel
