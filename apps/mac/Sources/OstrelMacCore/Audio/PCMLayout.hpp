// The description of a run of linear PCM bytes that MicrophoneSamples walks.
#pragma once

namespace ostrel {

struct PCMLayout {
    int bitsPerChannel = 0;
    int channels = 0;
    int bytesPerFrame = 0; // from the start of one frame to the start of the next
    bool isFloat = false; // else signed integers
    bool bigEndian = false;
    bool operator==(const PCMLayout&) const = default;
};

} // namespace ostrel
