// A player for the tests of the pages and the playback surface: no decoding and no sound. The test
// sets the time, length, size and picture, completes seeks when it likes, and reads back every
// rate, volume and seek the code under test asked for. Callbacks run when the test calls them, on
// its own thread. Main thread.
#pragma once

#include "Platform/Media/MediaPlayer.hpp"

#include <map>
#include <vector>

namespace ostrel {

class FakePlayer final : public MediaPlayer {
public:
    ItemId replace(const std::filesystem::path& movie) override;
    ItemId replace(const MediaComposition& composition) override;
    void removeItem() override;
    [[nodiscard]] ItemId item() const override { return m_item; }
    [[nodiscard]] std::optional<std::filesystem::path> movie() const override { return m_item ? m_movie : std::nullopt; }
    void play() override;
    void pause() override;
    void setRate(float rate) override;
    [[nodiscard]] float rate() const override { return m_rate; }
    void setVolume(float volume) override { m_volume = volume; }
    [[nodiscard]] float volume() const override { return m_volume; }
    void setMuted(bool muted) override { m_muted = muted; }
    [[nodiscard]] bool isMuted() const override { return m_muted; }
    void seek(double seconds, SeekCompletion completion) override;
    [[nodiscard]] double currentTime() const override;
    [[nodiscard]] double duration() const override;
    [[nodiscard]] MediaSize presentationSize() const override { return m_item ? m_size : MediaSize{}; }
    [[nodiscard]] Status status() const override;
    ObserverId addPeriodicObserver(std::function<void(ItemId, double seconds)> observer) override;
    void removeObserver(ObserverId id) override { m_observers.erase(id); }
    void setEvents(Events events) override { m_events = std::move(events); }
    [[nodiscard]] std::shared_ptr<const PlayerFrame> latestFrame() override { return m_item ? m_frame : nullptr; }
    void setCompositor(Compositor compositor) override { m_compositor = std::move(compositor); }

    // What the test sets.
    void setTime(double seconds) { m_time = seconds; }
    void setDuration(double seconds) { m_duration = seconds; }
    void setPresentationSize(MediaSize size) { m_size = size; }
    void setFrame(std::shared_ptr<const PlayerFrame> frame) { m_frame = std::move(frame); }
    // Completes the oldest seek still open (with finished true), moving the time to its target.
    bool completeSeek();
    // Calls every periodic observer once, as one tick of the real player.
    void tickObservers();

    // What the code under test asked for.
    [[nodiscard]] const std::vector<double>& seeks() const { return m_seeks; }
    [[nodiscard]] const std::vector<float>& rates() const { return m_rates; }
    [[nodiscard]] std::size_t openSeeks() const { return m_open.size(); }
    [[nodiscard]] const std::vector<std::filesystem::path>& replaced() const { return m_replaced; }
    [[nodiscard]] bool hasCompositor() const { return static_cast<bool>(m_compositor); }
    [[nodiscard]] std::size_t observerCount() const { return m_observers.size(); }

private:
    ItemId m_item = 0;
    std::optional<std::filesystem::path> m_movie;
    ItemId m_nextItem = 0;
    double m_time = 0;
    double m_duration = 0;
    MediaSize m_size;
    float m_rate = 0;
    float m_chosenRate = 1;
    float m_volume = 1;
    bool m_muted = false;
    std::shared_ptr<const PlayerFrame> m_frame;
    std::vector<std::pair<double, SeekCompletion>> m_open;
    std::vector<double> m_seeks;
    std::vector<float> m_rates;
    std::vector<std::filesystem::path> m_replaced;
    std::map<ObserverId, std::function<void(ItemId, double)>> m_observers;
    ObserverId m_nextObserver = 0;
    Events m_events;
    Compositor m_compositor;
};

} // namespace ostrel
