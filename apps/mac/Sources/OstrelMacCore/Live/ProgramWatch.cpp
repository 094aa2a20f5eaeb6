/*
 * Turns frames and sound into timestamps, from which health() works out its flags at the moment it
 * is asked. start() clears the earlier times and opens the watch; before it and after stop(),
 * frames, audio and levels are ignored and health() returns all flags false. Samples are gathered
 * into blocks of about a tenth of a second, and each block's level moves the quiet time.
 */
#include "Live/ProgramWatch.hpp"

#include "Capture/CameraMicFeed.hpp"
#include "Support/MainExecutor.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <ctime>

namespace ostrel {

double ProgramWatch::uptime()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

ProgramWatch::ProgramWatch(Now now) : m_now(now ? std::move(now) : Now(&ProgramWatch::uptime)) {}

// An FNV-1a hash over up to 64 pixels spread evenly through the picture: of 6400 pixels, every
// hundredth is read. A change between the sampled pixels does not alter it. Input under 4 bytes
// gives the starting value.
std::uint64_t ProgramWatch::fingerprint(std::string_view bgra)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const std::size_t n = bgra.size() / 4;
    if (bgra.size() < 4)
        return hash;
    const std::size_t k = std::min<std::size_t>(n, 64);
    for (std::size_t i = 0; i < k; ++i) {
        const std::size_t pixel = i * n / k;
        for (std::size_t b = 0; b < 4; ++b) {
            hash ^= static_cast<unsigned char>(bgra[pixel * 4 + b]);
            hash *= 0x100000001b3ULL;
        }
    }
    return hash;
}

void ProgramWatch::start(bool microphone)
{
    std::lock_guard lock(m_lock);
    const double t = m_now();
    m_started = t;
    m_lastFrame.reset();
    m_changedAt.reset();
    m_fingerprint.reset();
    m_microphone = microphone;
    // Quiet time runs from the start, so a microphone that delivers nothing at all is reported
    // silent after 10 seconds.
    m_quietSince = t;
    m_lastAudio.reset();
    m_energy = 0;
    m_samples = 0;
}

void ProgramWatch::stop()
{
    std::lock_guard lock(m_lock);
    m_started.reset();
}

void ProgramWatch::setMicrophone(bool microphone)
{
    std::lock_guard lock(m_lock);
    if (microphone == m_microphone)
        return;
    m_microphone = microphone;
    // Switching on begins a new quiet period; dropping the partial block keeps sound from before
    // the switch out of the next level.
    m_quietSince = microphone ? std::optional<double>(m_now()) : std::nullopt;
    m_lastAudio.reset();
    m_energy = 0;
    m_samples = 0;
}

MicrophoneChoice microphoneChoice(const std::weak_ptr<CameraMicFeed>& feed)
{
    return {[feed] {
                const auto held = feed.lock();
                return held && held->microphoneName().has_value();
            },
        [feed](std::function<void()> next) {
            if (const auto held = feed.lock())
                held->onNextChange(std::move(next));
        }};
}

void ProgramWatch::followMicrophone(MicrophoneChoice choice, MainExecutor& executor)
{
    {
        // Held just for this check: setMicrophone() below takes the same non-recursive mutex.
        std::lock_guard lock(m_lock);
        if (!m_started)
            return;
    }
    assert(!weak_from_this().expired() && "a followed ProgramWatch must be owned by a shared_ptr");
    const bool selected = choice.selected();
    // A model may report more than one change before the task runs; only the first schedules it.
    auto scheduled = std::make_shared<std::atomic_bool>(false);
    // One registration covers one change, so the posted task calls this method again to read the
    // new value and register anew. Reading waits for the task because the feed tells of a change
    // while it is still on its way.
    choice.onNextChange([weak = weak_from_this(), choice, &executor, scheduled] {
        if (scheduled->exchange(true))
            return;
        executor.post([weak, choice, &executor] {
            if (const auto watch = weak.lock())
                watch->followMicrophone(choice, executor);
        });
    });
    setMicrophone(selected);
}

void ProgramWatch::frame(std::string_view bgra, bool liveScreen)
{
    frame(fingerprint(bgra), liveScreen);
}

void ProgramWatch::frame(std::uint64_t value, bool liveScreen)
{
    std::lock_guard lock(m_lock);
    if (!m_started)
        return;
    const double t = m_now();
    // Going to or from a live screen counts as a change even when the fingerprints match, so the
    // unchanged time starts afresh.
    if (!m_fingerprint || *m_fingerprint != value || liveScreen != m_screen)
        m_changedAt = t;
    m_fingerprint = value;
    m_screen = liveScreen;
    m_lastFrame = t;
}

void ProgramWatch::audio(std::span<const float> samples, double sampleRate)
{
    if (!std::isfinite(sampleRate) || sampleRate <= 0)
        return;
    std::lock_guard lock(m_lock);
    if (!m_started || !m_microphone)
        return;
    // A tenth of a second, 4800 samples at 48 kHz. The bounds keep very low rates from giving an
    // empty block and very high ones from overflowing the conversion.
    const auto block = std::max<std::int64_t>(1, std::int64_t(std::min(sampleRate / 10, 1'000'000.0)));
    for (const float sample : samples) {
        // A NaN or infinite sample counts as zero, since it would otherwise spoil the whole
        // block's sum.
        const double value = std::isfinite(sample) ? sample : 0.0;
        m_energy += value * value;
        if (++m_samples >= block) {
            // Mean square to dBFS: a steady 0.1 gives 0.01, so -20. The 1e-20 floor keeps log10
            // from zero and puts digital silence at -200. The lock is already held, hence
            // levelLocked().
            levelLocked(10 * std::log10(std::max(m_energy / double(m_samples), 1e-20)));
            m_energy = 0;
            m_samples = 0;
        }
    }
}

void ProgramWatch::level(double dbFS)
{
    std::lock_guard lock(m_lock);
    levelLocked(dbFS);
}

void ProgramWatch::levelLocked(double dbFS)
{
    if (!m_started || !m_microphone)
        return;
    const double t = m_now();
    m_lastAudio = t;
    // One level above -55 ends the quiet time; further low levels leave its beginning where it
    // was.
    if (dbFS > -55)
        m_quietSince.reset();
    else if (!m_quietSince)
        m_quietSince = t;
}

ProgramHealth ProgramWatch::health() const
{
    std::lock_guard lock(m_lock);
    if (!m_started)
        return {};
    const double t = m_now();
    // Without a quiet time the last level was loud, and counting begins 0.1 s after it, so sound
    // that stops arriving is reported too: last loud level at 20.0, silent from 30.1.
    const double reference = m_quietSince ? *m_quietSince : m_lastAudio ? *m_lastAudio + 0.1 : *m_started;
    ProgramHealth health;
    health.silent = m_microphone && t - reference >= 10;
    // Until the first frame the start time stands in, so a stream that shows no picture counts as
    // frozen after 3 seconds.
    health.frozen = t - m_lastFrame.value_or(*m_started) >= 3;
    health.pictureUnchanged = m_screen && m_changedAt && t - *m_changedAt >= 10;
    health.noMicrophone = !m_microphone;
    return health;
}

} // namespace ostrel
