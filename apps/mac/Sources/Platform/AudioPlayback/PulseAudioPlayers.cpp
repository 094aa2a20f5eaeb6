/*
 * Plays decoded samples from memory on a separate thread. play() connects on the caller's thread,
 * so a refusal can be its return value, then hands the stream to run(), which writes, drains,
 * frees it and reports the end. stop() raises a flag that run() checks between writes and then
 * joins the thread, which keeps events from arriving after it returns. The flag is never lowered,
 * so each object plays once.
 */
#include "Platform/AudioPlayback/PulseAudioPlayers.hpp"

#include "Platform/AudioPlayback/PulseAudioDetail.hpp"
#include "Platform/Media/MonoSampleReader.hpp"

#include <pulse/error.h>
#include <pulse/sample.h>
#include <pulse/simple.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cstdint>
#include <atomic>
#include <thread>
#include <vector>

namespace ostrel {
namespace {

// Given to both the decoder and the stream; if they differed, pitch and speed would be wrong.
constexpr int playbackRate = 48000;
// A tenth of a second per write, so a stop is heard within that.
constexpr std::size_t writeSamples = playbackRate / 10;

class PulseAudioPlayback final : public AudioPlayback {
public:
    PulseAudioPlayback(std::vector<float> samples, AudioPlaybackEvents events)
        : m_samples(std::move(samples)), m_events(std::move(events))
    {
    }
    ~PulseAudioPlayback() override { stop(); }
    PulseAudioPlayback(const PulseAudioPlayback&) = delete;
    PulseAudioPlayback& operator=(const PulseAudioPlayback&) = delete;

    bool play() override
    {
        // The thread stays joinable after run() ends, so a second play() is refused then too.
        if (m_thread.joinable())
            return false;
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, playbackRate, 1};
        // A short server buffer, so that the end of playback is reported when it is heard.
        auto buffer = detail::shortPlaybackBuffer(spec, 100);
        int error = 0;
        pa_simple* stream = pa_simple_new(nullptr, "Ostrel", PA_STREAM_PLAYBACK, nullptr, "Microphone test", &spec,
            nullptr, &buffer, &error);
        if (!stream)
            return false;
        m_thread = std::thread(&PulseAudioPlayback::run, this, stream);
        return true;
    }

    void stop() override
    {
        m_stopped = true;
        if (!m_thread.joinable())
            return;
        // A finished handler may call stop() on the playback thread itself, and a thread cannot
        // join itself.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }

private:
    void run(pa_simple* stream) noexcept
    {
        bool written = true;
        int error = 0;
        // For 50000 samples this makes ten writes of 4800 and a last one of 2000.
        for (std::size_t at = 0; at < m_samples.size() && !m_stopped; at += writeSamples) {
            const std::size_t count = std::min(writeSamples, m_samples.size() - at);
            if (pa_simple_write(stream, m_samples.data() + at, count * sizeof(float), &error) < 0) {
                written = false;
                break;
            }
        }
        // Waits until the server has played its buffer; without it the end would be reported while
        // up to about 100 ms was still unheard.
        if (written && !m_stopped && pa_simple_drain(stream, &error) < 0)
            written = false;
        pa_simple_free(stream);
        if (m_stopped || !m_events.finished)
            return;
        try {
            m_events.finished(written);
        } catch (const std::exception&) {
            // The owner posts its work elsewhere; nothing of it may unwind through this thread.
        }
    }

    std::vector<float> m_samples;
    AudioPlaybackEvents m_events;
    std::atomic<bool> m_stopped = false;
    std::thread m_thread;
};

} // namespace

std::unique_ptr<AudioPlayback> PulseAudioPlayers::open(const std::filesystem::path& file, AudioPlaybackEvents events)
{
    // Decoding here makes an unreadable file fail in open(), before any thread or stream exists.
    auto samples = MonoSampleReader::read(file, playbackRate);
    return std::make_unique<PulseAudioPlayback>(std::move(samples), std::move(events));
}

} // namespace ostrel
