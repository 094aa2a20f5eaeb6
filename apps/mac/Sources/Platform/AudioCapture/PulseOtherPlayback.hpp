// What the other clients of a PulseAudio output play, summed, for system sound that leaves this
// process's own playback out (the microphone test, the editor's and the library's players). An
// output's monitor carries everything it plays, and a sink that would play only the others lands
// in that monitor again, so each playback stream (sink input) of another process on the output is
// recorded on its own, as a monitor stream of that one input, and the streams are summed in a
// PlaybackMix. Inputs are followed as they come, go and move between outputs; an input's monitor
// stream that the server ends only drops that input.
//
// A playback stream is this process's when its application process id is ours. Everything runs on
// the context's threaded main loop: construct, mix and destroy with the loop locked.
#pragma once

#include "Platform/AudioCapture/PlaybackMix.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_operation;
struct pa_sink_input_info;

namespace ostrel {

class PulseOtherPlayback {
public:
    struct Output {
        std::uint32_t sinkIndex = 0;
        std::string monitorSource; // the sink's monitor, which the input monitor streams connect to
        int sampleRate = 48000;
        int channels = 2;
    };

    // Subscribes to the server's playback streams and follows those already playing.
    PulseOtherPlayback(pa_context* context, Output output);
    ~PulseOtherPlayback();
    PulseOtherPlayback(const PulseOtherPlayback&) = delete;
    PulseOtherPlayback& operator=(const PulseOtherPlayback&) = delete;

    // The next `frames` frames of the others' sound; silence while none plays.
    [[nodiscard]] std::vector<float> mix(std::size_t frames) { return m_mix.mix(frames); }
    // How far the mix lags behind the output's own timeline.
    [[nodiscard]] double lagSeconds() const;

private:
    struct Callbacks; // libpulse's callbacks, in the source file
    // One input's monitor stream, the user data of its callbacks.
    struct Followed {
        PulseOtherPlayback* owner = nullptr;
        std::uint32_t input = 0;
        pa_stream* stream = nullptr;
    };

    void ask(pa_operation* operation);
    void consider(const pa_sink_input_info& info);
    void follow(std::uint32_t input);
    void drop(std::uint32_t input);
    void read(const Followed& followed);

    pa_context* m_context;
    const Output m_output;
    const std::string m_processID;
    PlaybackMix m_mix;
    std::map<std::uint32_t, std::unique_ptr<Followed>> m_followed; // by sink input
    std::vector<pa_operation*> m_asking;                           // look-ups not answered yet
};

} // namespace ostrel
