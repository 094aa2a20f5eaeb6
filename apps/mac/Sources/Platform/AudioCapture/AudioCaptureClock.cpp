#include "Platform/AudioCapture/AudioCaptureClock.hpp"

#include <algorithm>

namespace ostrel {

AudioCaptureClock::AudioCaptureClock(int sampleRate) : m_rate(std::max(sampleRate, 1)) {}

AudioCaptureClock::Duration AudioCaptureClock::span(std::int64_t frames) const
{
    // Whole seconds apart, so that hours of frames never overflow the nanoseconds.
    const std::int64_t seconds = frames / m_rate;
    const std::int64_t rest = frames % m_rate;
    return std::chrono::duration_cast<Duration>(
        std::chrono::seconds(seconds) + std::chrono::nanoseconds(rest * 1'000'000'000 / m_rate));
}

AudioCaptureClock::TimePoint AudioCaptureClock::stamp(std::size_t frames, std::size_t queuedFrames, TimePoint arrival)
{
    const auto length = static_cast<std::int64_t>(frames);
    const auto queued = static_cast<std::int64_t>(queuedFrames);
    if (!m_anchor) {
        m_anchor = arrival - span(length + queued);
        m_windowStart = arrival;
    }
    // The latest anchor this block allows: its last frame was in by the time it arrived.
    const TimePoint bound = arrival - span(m_frames + length + queued);
    // An anchor that late is impossible, not noise: the server held back audio older than the first
    // block it handed over (a monitor source delivers up to a second of it in one burst after the
    // first read). Slewed in at 1% it would leave every stamp that much late for a minute or more,
    // so it moves back at once; the stamps of the burst then meet and the consumers, which cut what
    // overlaps, keep the audio of the time line from then on.
    // After such a move the rest of the burst is followed down exactly, for a window.
    const bool following = m_movedBackAt && arrival - *m_movedBackAt < window;
    // A source that handed over nothing for longer than a reader is ever held up (a microphone
    // that stayed silent, a pipe no one wrote to) and now comes in late lost that time: its block
    // starts anew, at once, rather than a quarter second of stamps seconds early.
    const bool afterQuiet = m_lastArrival && arrival - *m_lastArrival > quietLimit;
    m_lastArrival = arrival;
    if (afterQuiet && bound - *m_anchor > gapLimit) {
        *m_anchor = bound;
        m_pending = Duration::zero();
        m_leastBound.reset();
        m_lateSince.reset();
        m_windowStart = arrival;
    }
    if (*m_anchor - bound > gapLimit || (following && bound < *m_anchor)) {
        if (!following)
            m_movedBackAt = arrival;
        *m_anchor = bound;
        m_pending = Duration::zero();
        m_leastBound.reset();
        m_lateSince.reset();
        m_windowStart = arrival;
    }
    const TimePoint start = *m_anchor + span(m_frames);
    m_frames += length;
    follow(bound, arrival);

    const Duration limit = span(length) / 100;
    const Duration step = std::clamp(m_pending, -limit, limit);
    *m_anchor += step;
    m_pending -= step;
    return start;
}

void AudioCaptureClock::follow(TimePoint bound, TimePoint arrival)
{
    const Duration lateness = bound - *m_anchor;
    if (lateness <= gapLimit) {
        m_lateSince.reset();
    } else if (!m_lateSince) {
        m_lateSince = arrival;
        m_leastGap = lateness;
    } else {
        m_leastGap = std::min(m_leastGap, lateness);
        if (arrival - *m_lateSince >= gapPersistence) {
            *m_anchor += m_leastGap;
            m_pending = Duration::zero();
            m_lateSince.reset();
            m_leastBound.reset();
            m_windowStart = arrival;
            return;
        }
    }

    m_leastBound = m_leastBound ? std::min(*m_leastBound, bound) : bound;
    if (arrival - m_windowStart < window)
        return;
    // Against the anchor as it stands now, so that what was slewed in meanwhile is not counted twice.
    const Duration off = *m_leastBound - *m_anchor;
    m_pending = off > tolerance || off < -tolerance ? off : Duration::zero();
    m_leastBound.reset();
    m_windowStart = arrival;
}

void AudioCaptureClock::skip(std::size_t frames)
{
    if (m_anchor)
        m_frames += static_cast<std::int64_t>(frames);
}

} // namespace ostrel
