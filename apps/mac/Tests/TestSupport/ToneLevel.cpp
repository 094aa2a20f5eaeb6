/*
 * Correlates the samples with a unit phasor turning at the wanted frequency, over a whole stretch
 * or piece by piece, where a low percentile then stands for the level.
 */
#include "ToneLevel.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace ostrel::testing {

double toneLevel(std::span<const float> samples, int sampleRate, double hertz)
{
    if (samples.empty() || sampleRate <= 0)
        return 0;
    std::complex<double> sum;
    const double step = 2 * std::numbers::pi * hertz / sampleRate;
    for (std::size_t index = 0; index < samples.size(); ++index)
        sum += static_cast<double>(samples[index]) * std::polar(1.0, -step * static_cast<double>(index));
    // A real sine of amplitude a sums to about a * N / 2, hence the factor of two.
    return 2 * std::abs(sum) / static_cast<double>(samples.size());
}

double steadyToneLevel(std::span<const float> samples, int sampleRate, double hertz)
{
    // At 48000 Hz a piece is 2400 samples; a rate below 20 gives 0, which the loop's guard turns
    // into no pieces.
    const auto piece = static_cast<std::size_t>(std::max(sampleRate, 0) / 20);
    std::vector<double> levels;
    for (std::size_t at = 0; piece > 0 && at + piece <= samples.size(); at += piece)
        levels.push_back(toneLevel(samples.subspan(at, piece), sampleRate, hertz));
    if (levels.empty())
        return 0;
    std::sort(levels.begin(), levels.end());
    // With 20 pieces this is index 2, the third lowest, so two spoiled pieces cannot pull the
    // result down.
    return levels[levels.size() / 10];
}

} // namespace ostrel::testing
