// The studio's one player, for single takes and layered sequences alike: an item (a movie, or a
// composition of several), play and pause at a rate from 0.25 to 4, volume and mute, exact seeks,
// the time, length and shown size of the item, its status, a periodic observer, and the latest
// picture to draw. On Linux it is FFmpegPlayer (FFmpeg decoding, PulseAudio sound whose timing is
// the clock); tests of the pages use FakePlayer.
//
// Every call is made on the main thread. Every callback (seek completions, observers, events) is
// delivered on the main thread and carries the id of the item it belongs to; callbacks of an item
// that replace() or removeItem() has retired are dropped, as are those still in flight when the
// player is destroyed. Nothing here throws: an item that cannot be opened reports itself failed.
#pragma once

#include "Platform/Media/MediaComposition.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// One picture as the player shows it: tightly packed BGRA rows, top to bottom, and the item time it
// stands for.
struct PlayerFrame {
    int width = 0;
    int height = 0;
    std::size_t bytesPerRow = 0;
    std::vector<std::uint8_t> bgra;
    double seconds = 0;
};

// The pictures a composition shows at one time, lowest layer first, for the compositor hook.
struct PlayerLayer {
    const PlayerFrame* frame = nullptr; // the track's source picture, upright
    MediaTransform transform;           // into the render size
    int layer = 0;
    std::size_t track = 0;              // its index in the composition's tracks
};

class MediaPlayer {
public:
    using ItemId = std::uint64_t; // 0 is no item
    using ObserverId = std::uint64_t;
    enum class Status { paused, waiting, playing };

    struct Events {
        // The item opened (an empty problem) or could not be (the sentence why).
        std::function<void(ItemId, const std::string& problem)> loaded;
        // Playback reached the item's end and stopped there.
        std::function<void(ItemId)> ended;
    };
    // Draws the layers into `out` (render size, cleared to black). The default composes them by
    // their transforms, higher layers over lower.
    using Compositor = std::function<void(double programSeconds, const std::vector<PlayerLayer>& layers, PlayerFrame& out)>;
    using SeekCompletion = std::function<void(ItemId, bool finished)>;

    virtual ~MediaPlayer();

    // Retires the current item and opens `movie` (or `composition`), paused at 0; answers its id.
    virtual ItemId replace(const std::filesystem::path& movie) = 0;
    virtual ItemId replace(const MediaComposition& composition) = 0;
    virtual void removeItem() = 0;
    [[nodiscard]] virtual ItemId item() const = 0;
    // The movie a single-movie item plays; none for a composition or without an item. The
    // transport reads a take's frame rate from it.
    [[nodiscard]] virtual std::optional<std::filesystem::path> movie() const = 0;

    // Plays at the chosen rate (1 until one is chosen); at the end, pausing there.
    virtual void play() = 0;
    virtual void pause() = 0;
    // 0 pauses; anything else plays at it, held to 0.25…4.
    virtual void setRate(float rate) = 0;
    // The rate playing now; 0 while paused.
    [[nodiscard]] virtual float rate() const = 0;
    virtual void setVolume(float volume) = 0; // 0…1
    [[nodiscard]] virtual float volume() const = 0;
    virtual void setMuted(bool muted) = 0;
    [[nodiscard]] virtual bool isMuted() const = 0;

    // Goes to the frame that holds `seconds` exactly (never the nearest key frame). The newest seek
    // wins: a seek still under way when another is asked for completes with finished false, and only
    // the newest completes true once its picture is ready. Seeks are coalesced, never queued.
    virtual void seek(double seconds, SeekCompletion completion) = 0;

    // The item's time in seconds; NaN without an item.
    [[nodiscard]] virtual double currentTime() const = 0;
    // The item's length in seconds; NaN without an item or while it is unknown.
    [[nodiscard]] virtual double duration() const = 0;
    // The size its pictures are shown at (a movie's rotation applied; a composition's render size);
    // 0 × 0 without an item.
    [[nodiscard]] virtual MediaSize presentationSize() const = 0;
    [[nodiscard]] virtual Status status() const = 0;

    // Calls `observer` with the item and its time every 1/30 s while the item loads, plays or
    // seeks, and once more as it comes to rest (paused, no seek under way) or its paused picture
    // changes; a call that moves the item starts the calls again. An observer added meanwhile is
    // called once.
    virtual ObserverId addPeriodicObserver(std::function<void(ItemId, double seconds)> observer) = 0;
    virtual void removeObserver(ObserverId id) = 0;
    virtual void setEvents(Events events) = 0;

    // The picture shown at the current time; null before the first one is ready. The picture is
    // shared and never changes once handed out.
    [[nodiscard]] virtual std::shared_ptr<const PlayerFrame> latestFrame() = 0;
    // Replaces the default compositor of layered items; an empty function restores it.
    virtual void setCompositor(Compositor compositor) = 0;

    // Expires as the player goes: a view that shows a player it does not own asks it before each
    // call, since the owner of the player may let it go first.
    [[nodiscard]] std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

namespace PlayerCompositing {

// The default compositor: each layer's picture drawn through its transform's scale and offset,
// clipped to `out`, in the order given.
void composeLayers(const std::vector<PlayerLayer>& layers, PlayerFrame& out);

} // namespace PlayerCompositing
} // namespace ostrel
