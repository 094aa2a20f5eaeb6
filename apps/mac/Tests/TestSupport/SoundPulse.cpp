#include "SoundPulse.hpp"

#include <pulse/simple.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace ostrel::testing {

namespace {

constexpr int rate = 48000;
constexpr int blockFrames = 480;

} // namespace

SoundPulse::SoundPulse(std::string sink, float toneAmplitude)
{
    m_thread = std::jthread([this, sink = std::move(sink), toneAmplitude](std::stop_token stop) { run(stop, sink, toneAmplitude); });
    while (!m_opened)
        std::this_thread::yield();
}

SoundPulse::~SoundPulse() = default;

void SoundPulse::beep(std::chrono::milliseconds length)
{
    m_beepBlocks = static_cast<int>(length.count() / 10);
}

void SoundPulse::run(std::stop_token stop, std::string sink, float toneAmplitude)
{
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, 1};
    // Two blocks of buffer: what is written now plays about 20 ms from now at most.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = blockFrames * 2 * 4;
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = blockFrames * 4;
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "ostrel-tests", PA_STREAM_PLAYBACK, sink.c_str(), "pulse", &spec, nullptr,
        &attributes, &error);
    m_playing = stream != nullptr;
    m_opened = true;
    if (!stream)
        return;
    std::vector<float> block(blockFrames);
    std::int64_t position = 0;
    while (!stop.stop_requested()) {
        const bool beeping = m_beepBlocks.load() > 0;
        if (beeping)
            --m_beepBlocks;
        for (int frame = 0; frame < blockFrames; ++frame, ++position) {
            const double t = static_cast<double>(position) / rate;
            block[frame] = beeping ? 0.8F * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * t))
                                   : toneAmplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * t));
        }
        if (pa_simple_write(stream, block.data(), block.size() * sizeof(float), &error) < 0)
            break;
    }
    pa_simple_free(stream);
}

} // namespace ostrel::testing
