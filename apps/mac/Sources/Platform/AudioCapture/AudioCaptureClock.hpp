// Capture times for the blocks of one recording stream. The sound server's latency reports are
// no base for them: while its timing information is stale (for the first second or so of a
// stream, and between its updates) they are off by hundreds of milliseconds, so times taken from
// them jump and drift against the sample count, and every consumer that places audio by its
// capture time (the live ring, the recorder) drops or pads what it should have played.
//
// The clock anchors on the first block instead and advances by the sample count, so the time of
// block n+1 is the time of block n plus its length. Arrival times only check the anchor: a block
// cannot have been captured after it arrived, so each one bounds the anchor from above. When the
// least bound of a second of arrivals says the anchor is off by more than a couple of
// milliseconds, the difference is slewed in at no more than 1% of the audio's own pace (the times
// never step backwards, and a device clock that drifts from the monotonic one is followed), except
// that an anchor more than 0.1 s later than a block's arrival allows moves back at once (audio the
// server held back before the first block arrives in a burst; the stamps step back once); only
// when blocks keep arriving more than 0.1 s later than the sample count allows for a quarter of a
// second (the server lost audio; a reader that was merely held up catches up long before) does the
// anchor move on at once. A block that comes late after the stream handed over nothing for more
// than a second (a silent source; a held-up reader catches up long before) moves it on at once
// too. Holes the server reports move it exactly.
//
// Not thread-safe: one clock per stream, called on the stream's thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace ostrel {

class AudioCaptureClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    // Least bounds are gathered over this much arrival time before the anchor is checked.
    static constexpr Duration window = std::chrono::seconds(1);
    // Arrivals later than this for `gapPersistence` mean lost audio.
    static constexpr Duration gapLimit = std::chrono::milliseconds(100);
    static constexpr Duration gapPersistence = std::chrono::milliseconds(250);
    // After this long without a block, a late one moves the anchor on at once.
    static constexpr Duration quietLimit = std::chrono::seconds(1);
    // Smaller differences are scheduling noise and are left alone.
    static constexpr Duration tolerance = std::chrono::milliseconds(2);

    // `sampleRate` in frames a second; anything below 1 counts as 1.
    explicit AudioCaptureClock(int sampleRate);

    // The time the first frame of a block of `frames` frames entered the source. The block was
    // read at `arrival` with `queuedFrames` more frames already waiting behind it. The times come
    // out late by the least time audio spends in the source before the stream gets it, a few
    // milliseconds for a microphone.
    [[nodiscard]] TimePoint stamp(std::size_t frames, std::size_t queuedFrames, TimePoint arrival);
    // `frames` the server lost before the next block; nothing before the first block.
    void skip(std::size_t frames);

private:
    [[nodiscard]] Duration span(std::int64_t frames) const;
    void follow(TimePoint bound, TimePoint arrival);

    std::int64_t m_rate;
    std::optional<TimePoint> m_anchor; // the time of frame 0
    std::int64_t m_frames = 0;         // frames since the anchor
    TimePoint m_windowStart;
    std::optional<TimePoint> m_leastBound;   // the latest anchor the window's blocks allow
    std::optional<TimePoint> m_lateSince;    // arrivals beyond the gap limit since then
    Duration m_leastGap = Duration::zero();  // the least lateness since then
    Duration m_pending = Duration::zero();   // still to be slewed into the anchor
    std::optional<TimePoint> m_movedBackAt;  // the arrival that moved the anchor back at once
    std::optional<TimePoint> m_lastArrival;
};

} // namespace ostrel
