// How loud one frequency is in a stretch of sound: what a test reads to tell a 1 kHz tone from a
// 440 Hz one in the same recording.
#pragma once

#include <span>

namespace ostrel::testing {

// The amplitude of the `hertz` component of mono samples at `sampleRate` (a sine of amplitude a at
// that frequency gives about a; other frequencies give little when the stretch holds many periods).
[[nodiscard]] double toneLevel(std::span<const float> samples, int sampleRate, double hertz);

// The level of `hertz` that nine in ten of the stretch's 50 ms pieces reach: a tone that is there
// throughout, even where its phase jumps once (a stream the capture caught up). 0 when the stretch
// holds no whole piece.
[[nodiscard]] double steadyToneLevel(std::span<const float> samples, int sampleRate, double hertz);

} // namespace ostrel::testing
