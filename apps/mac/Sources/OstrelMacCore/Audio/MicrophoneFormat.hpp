// What the capture sessions ask of a microphone: interleaved mono 32-bit little-endian floats at
// 48 kHz, so every block arrives in the form the rest of the studio works in. Constants only.
#pragma once

#include <string>

namespace ostrel {

struct MicrophoneOutputSettings {
    std::string formatID = "lpcm";
    int bitDepth = 32;
    bool isFloat = true;
    bool isBigEndian = false;
    bool isNonInterleaved = false;
    int channels = 1;
    double sampleRate = 48000;
    bool operator==(const MicrophoneOutputSettings&) const = default;
};

namespace MicrophoneFormat {

inline constexpr double sampleRate = 48000;

[[nodiscard]] MicrophoneOutputSettings outputSettings();

} // namespace MicrophoneFormat
} // namespace ostrel
