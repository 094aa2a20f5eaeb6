// The player's sound at another speed without a change of pitch: libavfilter's atempo, chained in
// steps of 0.5 to 2 (0.25 is two halvings), over 48 kHz stereo floats. Used only by FFmpegPlayer's
// sound thread; one thread at a time; nothing throws.
#pragma once

#include <memory>
#include <vector>

namespace ostrel::detail {

class PlayerTempo {
public:
    // A rate of 1 passes sound through untouched.
    explicit PlayerTempo(double rate);
    ~PlayerTempo();
    PlayerTempo(const PlayerTempo&) = delete;
    PlayerTempo& operator=(const PlayerTempo&) = delete;

    // Feeds interleaved frames and answers what comes out so far (possibly nothing yet).
    [[nodiscard]] std::vector<float> process(const float* interleaved, std::size_t frames);
    // What is left inside once the input has ended.
    [[nodiscard]] std::vector<float> finish();

    struct Graph;

private:
    std::unique_ptr<Graph> m_graph;
};

} // namespace ostrel::detail
