/*
 * Generates sound in 10 ms blocks on a thread of its own, written either to a PulseAudio stream of
 * this process or to the input of a child pacat. Both paths take their samples from fill(), and
 * beep() reaches them only through an atomic count of blocks. The constructor waits until the
 * chosen path has reported whether it opened.
 */
#include "SoundPulse.hpp"

#include "Support/ChildProcess.hpp"

#include <pulse/simple.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <system_error>
#include <vector>

namespace ostrel::testing {

namespace {

constexpr int rate = 48000;
constexpr int blockFrames = 480;

} // namespace

SoundPulse::SoundPulse(std::string sink, float toneAmplitude, SoundClient client)
{
    m_thread = std::jthread([this, sink = std::move(sink), toneAmplitude, client](std::stop_token stop) {
        if (client == SoundClient::anotherProcess)
            runElsewhere(stop, sink, toneAmplitude);
        else
            run(stop, sink, toneAmplitude);
    });
    // Both paths must set m_opened even on failure, or this loop never ends; they set m_playing
    // first, so isPlaying() is meaningful once the constructor returns.
    while (!m_opened)
        std::this_thread::yield();
}

// The jthread asks its function to stop and joins it. Being the last member, it goes first, while
// the atomics it uses still exist.
SoundPulse::~SoundPulse() = default;

void SoundPulse::beep(std::chrono::milliseconds length)
{
    // Whole blocks only: 200 ms gives 20, and under 10 ms gives none. A new call replaces what is
    // left of an earlier beep.
    m_beepBlocks = static_cast<int>(length.count() / 10);
}

void SoundPulse::run(std::stop_token stop, std::string sink, float toneAmplitude)
{
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, 1};
    // Two blocks of buffer: what is written now plays about 20 ms from now at most.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // In bytes: 480 frames × 2 blocks × 4 bytes a float is 3840, or 20 ms. The fields set to -1
    // leave the choice to the server.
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
        fill(block, position, toneAmplitude);
        // Blocks while the buffer is full, which paces this loop without a sleep.
        if (pa_simple_write(stream, block.data(), block.size() * sizeof(float), &error) < 0)
            break;
    }
    pa_simple_free(stream);
}

void SoundPulse::runElsewhere(std::stop_token stop, std::string sink, float toneAmplitude)
{
    std::unique_ptr<ChildProcess> player;
    // An exception leaving the thread's function would terminate the whole test process.
    try {
        player = ChildProcess::launch({.program = "/usr/bin/pacat",
            .arguments = {"--playback", "--raw", "--device=" + sink, "--format=float32le", "--rate=48000",
                "--channels=1", "--latency-msec=20", "--client-name=ostrel-tests"},
            .pipeInput = true});
    } catch (const std::system_error&) {
        // Not playing: the caller sees it in isPlaying().
    }
    m_playing = player != nullptr;
    m_opened = true;
    if (!player)
        return;
    // Written at the sound's own pace, so that the pipe holds no more than a block or two.
    std::vector<float> block(blockFrames);
    std::int64_t position = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t written = 0; !stop.stop_requested(); ++written) {
        fill(block, position, toneAmplitude);
        if (!player->writeInput({reinterpret_cast<const char*>(block.data()), block.size() * sizeof(float)})) {
            m_playing = false;
            return;
        }
        // The deadline counts from the start, so late wake-ups don't add up. Blocks 0 and 1 go out
        // at once, block 2 at 10 ms, which keeps one block in hand.
        std::this_thread::sleep_until(start + written * std::chrono::milliseconds(1000 * blockFrames / rate));
    }
}

void SoundPulse::fill(std::vector<float>& block, std::int64_t& position, float toneAmplitude)
{
    // Read once a block, so a beep starts and ends on a block's edge.
    const bool beeping = m_beepBlocks.load() > 0;
    if (beeping)
        --m_beepBlocks;
    for (float& sample : block) {
        const double t = static_cast<double>(position++) / rate;
        sample = beeping ? 0.8F * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * t))
                         : toneAmplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * t));
    }
}

} // namespace ostrel::testing
