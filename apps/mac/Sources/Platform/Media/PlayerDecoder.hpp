// One source file as the player decodes it, on a thread of its own: pictures turned upright and
// converted to BGRA, sound resampled to 48 kHz stereo floats. A request positions it at a source
// time with a generation number: the picture that holds that time is decoded exactly (from the key
// frame before it, never the nearest key frame), and when the request streams, pictures and sound
// follow into small bounded queues that the player drains by its clock. A newer request cuts an
// older one short between two packets, so seeks coalesce instead of queuing.
//
// Pictures decoded while seeking stay in a cache of the group of pictures around the target (as
// decoder frames, within a byte budget), so stepping back within it needs no decoding at all.
// Used only by FFmpegPlayer; any thread; nothing throws.
#pragma once

#include "Platform/Media/MediaComposition.hpp"
#include "Platform/Media/MediaPlayer.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ostrel::detail {

class PlayerDecoder {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;

    struct Facts {
        bool opened = false;
        std::string problem;
        bool hasVideo = false;
        bool hasAudio = false;
        double duration = 0; // seconds
        MediaSize shownSize;
        double frameRate = 0;
    };

    // `cacheBytes` 0 turns the picture cache off. `onReady` is called on the decoder's thread each
    // time a request's picture is ready.
    PlayerDecoder(std::filesystem::path source, std::size_t cacheBytes, std::function<void()> onReady);
    ~PlayerDecoder();
    PlayerDecoder(const PlayerDecoder&) = delete;
    PlayerDecoder& operator=(const PlayerDecoder&) = delete;

    [[nodiscard]] const Facts& facts() const { return m_facts; }

    // Positions the decoder at `seconds` of the source for request `generation`; `stream` goes on
    // decoding from there.
    void start(double seconds, std::uint64_t generation, bool stream);
    // Ends streaming; the picture shown stays.
    void idle();
    // The request's picture is ready (or the source ended, or it has no pictures).
    [[nodiscard]] bool isReady(std::uint64_t generation) const;
    // The newest picture at or before `seconds`, dropping older queued ones; the request's picture
    // before any later one is due.
    [[nodiscard]] std::shared_ptr<const PlayerFrame> frameAt(double seconds);
    // Up to `frames` frames of sound following the last read of this request's stream, waiting at
    // most `wait` for them; fewer at the end of the source. Silence for a source without sound.
    std::size_t readAudio(std::uint64_t generation, float* out, std::size_t frames, std::chrono::milliseconds wait);
    // The request's stream has no more sound to give.
    [[nodiscard]] bool audioEnded(std::uint64_t generation) const;

    struct Impl;

private:
    Facts m_facts;
    std::unique_ptr<Impl> m_impl;
};

} // namespace ostrel::detail
