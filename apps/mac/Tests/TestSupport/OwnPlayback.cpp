/*
 * Plays a generated sine on a thread of its own, which exists only if the stream opened; the
 * destructor ends that thread before the members go.
 */
#include "OwnPlayback.hpp"

#include "Platform/AudioPlayback/AudioOutput.hpp"
#include "Platform/AudioPlayback/PulseAudioOutput.hpp"

#include <cmath>
#include <numbers>
#include <vector>

namespace ostrel::testing {

OwnPlayback::OwnPlayback()
    : m_stream(PulseAudioOutputs().open(48000, 1, "own tone"))
{
    if (!m_stream)
        return;
    m_thread = std::jthread([this](const std::stop_token& stop) {
        std::vector<float> block(480);
        std::size_t written = 0;
        while (!stop.stop_requested()) {
            // `written` runs on across blocks, so the phase is continuous where one block of 480
            // samples (10 ms) meets the next.
            for (float& sample : block)
                sample = 0.5F * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * double(written++) / 48000));
            if (!m_stream->write(block.data(), block.size()))
                return;
        }
    });
}

OwnPlayback::~OwnPlayback()
{
    if (!m_stream)
        return;
    m_thread.request_stop();
    m_stream->interrupt();
    m_thread.join();
}

} // namespace ostrel::testing
