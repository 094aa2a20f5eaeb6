// The player on Linux, one engine for single takes and layered sequences: every segment of an item
// has its own decoding thread (PlayerDecoder); one sound thread mixes the segments heard at each
// moment by their gains at 48 kHz stereo, stretches them with atempo for other speeds, and writes
// them to an AudioOutputStream, whose count of frames heard is the clock that pictures are shown
// by. Items open on a loading thread, so replace() never waits for the file. A composition's
// pictures go through the compositor hook (the default composes by the tracks' transforms).
//
// Backward play and shuttle are exact seeks every 50 ms made by the transport: a newer seek cuts
// the older one short in every decoder, and pictures decoded while seeking stay cached, so
// stepping back within a group of pictures decodes nothing. A seek is silent.
//
// Main-thread calls as MediaPlayer says; callbacks go through `main` and the periodic observer
// through `timer`, and those of a retired item or a destroyed player are dropped. Without a sound
// output (the server refuses the stream) the clock runs on the monotonic clock instead.
#pragma once

#include "Platform/Media/MediaPlayer.hpp"

#include <cstddef>
#include <memory>

namespace ostrel {

class AudioOutputs;
class MainExecutor;
class MainTimer;

class FFmpegPlayer final : public MediaPlayer {
public:
    struct Options {
        std::size_t pictureCacheBytes = std::size_t{256} << 20; // per segment; 0 turns the cache off
    };

    FFmpegPlayer(AudioOutputs& outputs, MainExecutor& main, MainTimer& timer, Options options);
    FFmpegPlayer(AudioOutputs& outputs, MainExecutor& main, MainTimer& timer) : FFmpegPlayer(outputs, main, timer, Options{}) {}
    ~FFmpegPlayer() override;
    FFmpegPlayer(const FFmpegPlayer&) = delete;
    FFmpegPlayer& operator=(const FFmpegPlayer&) = delete;

    ItemId replace(const std::filesystem::path& movie) override;
    ItemId replace(const MediaComposition& composition) override;
    void removeItem() override;
    [[nodiscard]] ItemId item() const override;
    [[nodiscard]] std::optional<std::filesystem::path> movie() const override;
    void play() override;
    void pause() override;
    void setRate(float rate) override;
    [[nodiscard]] float rate() const override;
    void setVolume(float volume) override;
    [[nodiscard]] float volume() const override;
    void setMuted(bool muted) override;
    [[nodiscard]] bool isMuted() const override;
    void seek(double seconds, SeekCompletion completion) override;
    [[nodiscard]] double currentTime() const override;
    [[nodiscard]] double duration() const override;
    [[nodiscard]] MediaSize presentationSize() const override;
    [[nodiscard]] Status status() const override;
    ObserverId addPeriodicObserver(std::function<void(ItemId, double seconds)> observer) override;
    void removeObserver(ObserverId id) override;
    void setEvents(Events events) override;
    [[nodiscard]] std::shared_ptr<const PlayerFrame> latestFrame() override;
    void setCompositor(Compositor compositor) override;

    struct Engine;

private:
    std::shared_ptr<Engine> m_engine;
};

} // namespace ostrel
