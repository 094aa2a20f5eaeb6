// A block of filtered microphone samples (mono floats) with its rate and capture time, handed
// from the microphone filter to the outputs; LiveMicrophoneSink is the live output's side of it.
// A consumer delivers each of `preceding` first, in order, then the block itself.
#pragma once

#include <optional>
#include <vector>

namespace ostrel {

struct MicAudioBuffer {
    std::vector<float> samples;
    double sampleRate = 48000;
    std::optional<double> capturedAt; // host seconds of the first sample on the monotonic clock
    std::vector<MicAudioBuffer> preceding;
    bool operator==(const MicAudioBuffer&) const = default;
};

class LiveMicrophoneSink {
public:
    virtual ~LiveMicrophoneSink() = default;
    virtual void appendMicrophone(const MicAudioBuffer& buffer) = 0;
};

} // namespace ostrel
