/*
 * Makes a player's clock out of blocking writes to a simple PulseAudio stream. write() notes after
 * each piece how many frames had been heard and when, and heardFrames() extrapolates from that
 * note. The mutex guards the notes but is not held during server calls, so asking for the time
 * does not wait behind a blocked write.
 */
#include "Platform/AudioPlayback/PulseAudioOutput.hpp"

#include "Platform/AudioPlayback/PulseAudioDetail.hpp"

#include <pulse/error.h>
#include <pulse/sample.h>
#include <pulse/simple.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace ostrel {
namespace {

using SteadyClock = std::chrono::steady_clock;

class PulseAudioOutputStream final : public AudioOutputStream {
public:
    PulseAudioOutputStream(pa_simple* stream, int sampleRate, int channels)
        : m_stream(stream), m_sampleRate(sampleRate), m_channels(channels)
    {
    }
    // The stream object owns the connection, which is why copying is deleted: two copies would
    // free it twice.
    ~PulseAudioOutputStream() override { pa_simple_free(m_stream); }
    PulseAudioOutputStream(const PulseAudioOutputStream&) = delete;
    PulseAudioOutputStream& operator=(const PulseAudioOutputStream&) = delete;

    bool write(const float* interleaved, std::size_t frames) override
    {
        // Small pieces, so that an interrupt is noticed within a few milliseconds of sound.
        constexpr std::size_t piece = 480;
        for (std::size_t done = 0; done < frames; done += piece) {
            if (m_interrupted)
                return false;
            const auto count = std::min(piece, frames - done);
            int error = 0;
            if (pa_simple_write(m_stream, interleaved + done * m_channels, count * m_channels * sizeof(float), &error) < 0)
                return false;
            const auto latency = pa_simple_get_latency(m_stream, &error);
            std::lock_guard lock(m_mutex);
            m_written += count;
            // At 48000 Hz, with 9600 frames written and a latency of 100000 microseconds, 4800
            // frames are pending and 4800 were heard.
            const auto pending = static_cast<std::uint64_t>(latency) * static_cast<std::uint64_t>(m_sampleRate) / PA_USEC_PER_SEC;
            // The latency can cover more than was written, as at the start; the unsigned
            // difference would then wrap to a huge count, so it is held at 0.
            m_heardAtMeasure = m_written > pending ? m_written - pending : 0;
            m_measuredAt = SteadyClock::now();
        }
        return !m_interrupted;
    }

    std::uint64_t heardFrames() const override
    {
        std::lock_guard lock(m_mutex);
        if (m_written == 0)
            return 0;
        const auto since = std::chrono::duration<double>(SteadyClock::now() - m_measuredAt).count();
        // Ten milliseconds after a measurement of 4800 heard frames at 48000 Hz this gives 5280.
        // The cap at m_written below stops the clock once everything queued should have been
        // heard.
        const auto carried = m_heardAtMeasure + static_cast<std::uint64_t>(std::max(since, 0.0) * m_sampleRate);
        // Latency readings jitter; the count never goes back.
        m_heardFloor = std::max(m_heardFloor, std::min(carried, m_written));
        return m_heardFloor;
    }

    void flush() override
    {
        int error = 0;
        pa_simple_flush(m_stream, &error);
        std::lock_guard lock(m_mutex);
        // The floor has to be reset with the other counts, or heardFrames() would keep returning
        // the position from before the flush. m_measuredAt may stay old, since it is not used
        // while m_written is 0.
        m_written = 0;
        m_heardAtMeasure = 0;
        m_heardFloor = 0;
        m_interrupted = false;
    }

    void interrupt() override { m_interrupted = true; }

private:
    pa_simple* m_stream;
    int m_sampleRate;
    int m_channels;
    // Atomic because interrupt() sets it from another thread without taking the mutex.
    std::atomic<bool> m_interrupted = false;
    mutable std::mutex m_mutex;
    std::uint64_t m_written = 0;
    std::uint64_t m_heardAtMeasure = 0;
    // Mutable because the const heardFrames() raises it.
    mutable std::uint64_t m_heardFloor = 0;
    SteadyClock::time_point m_measuredAt;
};

} // namespace

std::unique_ptr<AudioOutputStream> PulseAudioOutputs::open(int sampleRate, int channels, const std::string& name)
{
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(sampleRate), static_cast<std::uint8_t>(channels)};
    // About 100 ms on the server: short enough for seeks and pauses to be heard at once.
    auto buffer = detail::shortPlaybackBuffer(spec, 100);
    int error = 0;
    // The null server and device select the default server and its default sink; the null channel
    // map selects the default layout for the channel count.
    pa_simple* stream = pa_simple_new(nullptr, "Ostrel", PA_STREAM_PLAYBACK, nullptr, name.c_str(), &spec, nullptr, &buffer, &error);
    if (!stream)
        return nullptr;
    return std::make_unique<PulseAudioOutputStream>(stream, sampleRate, channels);
}

} // namespace ostrel
