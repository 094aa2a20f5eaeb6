/*
 * Microphone blocks are placed on a timeline of sample indices and read back in steps of 480.
 * append() turns a capture time into an index, pads or skips to reach it and stores the rest;
 * chunk() copies what lies under the reader and moves on even where nothing was stored. Both share
 * m_writeIndex and m_count: the stored samples are the m_count indices that end just before
 * m_writeIndex. The Locked helpers and nearAnchoredPlace() take no lock, so their caller must hold
 * m_lock.
 */
#include "Live/LiveAudioRing.hpp"

#include "Live/LiveAudioFeed.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

LiveAudioRing::LiveAudioRing(std::size_t capacity) : m_samples(std::max<std::size_t>(capacity, 1), 0.0f) {}

std::int64_t LiveAudioRing::writeIndex() const
{
    std::lock_guard lock(m_lock);
    return m_writeIndex;
}

std::int64_t LiveAudioRing::readIndex() const
{
    std::lock_guard lock(m_lock);
    return m_readIndex;
}

std::size_t LiveAudioRing::count() const
{
    std::lock_guard lock(m_lock);
    return m_count;
}

void LiveAudioRing::anchor(double origin)
{
    std::lock_guard lock(m_lock);
    if (m_hasInput || !std::isfinite(origin))
        return;
    m_origin = std::pair{origin, std::int64_t(0)};
    m_writeIndex = m_readIndex;
    m_anchored = true;
}

bool LiveAudioRing::append(const std::vector<float>& block, std::optional<double> capturedAt)
{
    std::lock_guard lock(m_lock);
    const bool timed = capturedAt && std::isfinite(*capturedAt);
    if (!m_hasInput) {
        // An anchored ring places timed sound by its capture time from the first block on, as
        // long as that lies within a second of the reader. A first block further away (a
        // microphone first heard seconds late, a capture clock of its own) is never refused: it
        // sets where the microphone's sound stands, as in a ring without an anchor.
        if (m_anchored && timed && !nearAnchoredPlace(*capturedAt))
            m_origin.reset();
        // Without a usable anchor the first block starts at least 2880 samples ahead of the
        // reader: with the reader at 4800 it lands at 7680.
        if (!m_anchored || !timed || !m_origin)
            m_writeIndex = std::max(m_writeIndex, m_readIndex + playoutDelaySamples);
        m_hasInput = true;
    }
    const auto length = double(block.size());
    std::size_t skip = 0;
    if (!timed) {
        // Untimed sound also moves the capture end, so the next timed block is not taken for a
        // jump.
        if (m_captureEndOffset)
            *m_captureEndOffset += length;
    } else if (!m_origin) {
        m_origin = std::pair{*capturedAt, m_writeIndex};
        m_captureEndOffset = length;
    } else {
        const double expected = std::round((*capturedAt - m_origin->first) * 48000);
        const double here = double(m_writeIndex - m_origin->second);
        const double m = expected - here;
        const double sinceEnd = expected - m_captureEndOffset.value_or(0);
        if (!std::isfinite(m) || !std::isfinite(sinceEnd))
            return false;
        // Both distances must be too large. A block that continues the last capture is accepted
        // even if the reader has pushed the write index far ahead.
        if (std::abs(m) > clockJumpSamples && std::abs(sinceEnd) > clockJumpSamples)
            return false;
        m_captureEndOffset = std::max(m_captureEndOffset.value_or(0), expected + length);
        if (m < 0) {
            // Overlap is cut from the front: a block of 480 that belongs 100 samples back keeps
            // its last 380, and one wholly in the past stores nothing.
            skip = std::size_t(std::min(-m, length));
        } else if (m > 0) {
            const auto gap = std::int64_t(m);
            // Zeros beyond the capacity would be overwritten at once, so the index jumps over
            // them: a gap of 20000 in a ring of 14400 skips 5600 and stores 14400.
            const auto k = std::min<std::int64_t>(gap, std::int64_t(m_samples.size()));
            m_writeIndex += gap - k;
            appendZerosLocked(std::size_t(k));
        }
    }
    appendLocked(block.data() + skip, block.size() - skip);
    return true;
}

bool LiveAudioRing::nearAnchoredPlace(double capturedAt) const
{
    const double expected = std::round((capturedAt - m_origin->first) * 48000);
    const double m = expected - double(m_writeIndex - m_origin->second);
    return std::isfinite(m) && std::abs(m) <= clockJumpSamples;
}

void LiveAudioRing::storeLocked(float sample)
{
    const std::size_t capacity = m_samples.size();
    if (m_count == capacity) {
        m_head = (m_head + 1) % capacity;
        --m_count;
    }
    m_samples[(m_head + m_count) % capacity] = sample;
    ++m_count;
}

void LiveAudioRing::appendLocked(const float* samples, std::size_t length)
{
    m_writeIndex += std::int64_t(length);
    const std::size_t stored = std::min(length, m_samples.size());
    for (std::size_t i = length - stored; i < length; ++i)
        storeLocked(samples[i]);
}

void LiveAudioRing::appendZerosLocked(std::size_t length)
{
    m_writeIndex += std::int64_t(length);
    const std::size_t stored = std::min(length, m_samples.size());
    for (std::size_t i = 0; i < stored; ++i)
        storeLocked(0.0f);
}

std::string LiveAudioRing::chunk()
{
    std::vector<float> frames(chunkFrames, 0.0f);
    {
        std::lock_guard lock(m_lock);
        const std::size_t capacity = m_samples.size();
        const std::int64_t start = m_writeIndex - std::int64_t(m_count);
        for (std::size_t i = 0; i < chunkFrames; ++i) {
            const std::int64_t index = m_readIndex + std::int64_t(i);
            if (index >= start && index < m_writeIndex)
                frames[i] = m_samples[(m_head + std::size_t(index - start)) % capacity];
        }
        m_readIndex += std::int64_t(chunkFrames);
        // Zero while the reader is still before the oldest sample, so sound waiting for its turn
        // is kept.
        const auto behind = std::size_t(std::clamp<std::int64_t>(m_readIndex - start, 0, std::int64_t(m_count)));
        m_head = (m_head + behind) % capacity;
        m_count -= behind;
        // An empty ring pulls the write index up to the reader, so new sound is never stored at a
        // place already read.
        if (m_count == 0)
            m_writeIndex = std::max(m_writeIndex, m_readIndex);
    }
    return LiveAudioFeed::stereoPCM(frames);
}

} // namespace ostrel
