// The sum of several playback streams on one timeline, for system sound that leaves some of the
// output's clients out: each stream's samples arrive in blocks of their own size and at their own
// moments, while the timeline asks for a block whenever the output has rendered one. Each stream
// is held back by exactly its priming when it starts to count (what it held beyond that is
// dropped), so that the late arrival of one of its blocks costs no gap and its lag behind the
// timeline is known; a stream that runs dry (paused, or held up) is silent and primes again. A
// stream whose blocks were in flight when it primed lags by more than that once they land: when
// the least it held after each block of a window of the timeline stays beyond the priming by more
// than the slack, the difference is dropped from its oldest samples. A stream more than `most`
// ahead of the timeline is cut back to its priming at once.
//
// Not thread-safe: one owner thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace ostrel {

class PlaybackMix {
public:
    // In frames. `prime` is also how far the mix lags behind the output.
    struct Timing {
        std::size_t prime = 0;
        std::size_t most = 0;
        std::size_t window = 0;
        std::size_t slack = 0;
    };

    // `channels` interleaved values per frame (below 1 counts as 1).
    PlaybackMix(int channels, Timing timing);

    // A stream already there, or one not there, is left as it is.
    void add(std::uint32_t stream);
    void remove(std::uint32_t stream);
    [[nodiscard]] bool has(std::uint32_t stream) const;
    [[nodiscard]] std::size_t streamCount() const { return m_streams.size(); }

    // Interleaved samples of a stream, in order; a stream not added is ignored, a trailing part of a
    // frame too.
    void push(std::uint32_t stream, std::span<const float> samples);
    // What a stream lost, as silence in its place.
    void pushSilence(std::uint32_t stream, std::size_t frames);

    // The next `frames` frames of the timeline: the sum of every primed stream, silence with none.
    [[nodiscard]] std::vector<float> mix(std::size_t frames);

private:
    struct Stream {
        std::vector<float> waiting; // interleaved, oldest first
        bool primed = false;
        std::size_t windowMixed = 0; // frames of the timeline in this window
        std::size_t least = static_cast<std::size_t>(-1); // the fewest frames left after a block in it
    };

    void trim(Stream& stream) const;
    void settle(Stream& stream, std::size_t frames) const;

    std::size_t m_channels;
    Timing m_timing;
    std::map<std::uint32_t, Stream> m_streams;
};

} // namespace ostrel
