// Jumps over the removed parts and empty stretches of an edit while it plays forward in the editor:
// about thirty times a second it asks the edit's skips whether the playhead entered a removed range
// and seeks to its end. Quiet while skipping is off, while the ruler is dragged, while a seek of the
// editor's is on its way, and unless the player plays forward (a reverse shuttle pauses it and steps).
//
// The timeline's own seeks follow the same protocol as the jumps: raise `navigationSerial`, set
// `navigating`, and clear it on completion only while the serial is still theirs. `stop()` and a new
// `follow()` void every observer call and completion of the earlier follow through `generation` and
// `navigationSerial`. One per editor page; main thread; the followed player must outlive the follow
// (stop() before letting a player go).
#pragma once

// The media and edit headers hold C++20 library parts that moc cannot parse; moc needs none of them.
#ifndef Q_MOC_RUN
#include "Platform/Media/MediaPlayer.hpp"
#include "Playback/PlaybackSkips.hpp"
#endif

#include <QObject>

#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel {

class EditorPlaybackSkips final : public QObject {
    Q_OBJECT
public:
    // The stored user setting that `enabled` mirrors (a Boolean, on by default).
    static constexpr std::string_view skipCutsKey = "ostrel.editor.skipCuts";

    explicit EditorPlaybackSkips(QObject* parent = nullptr);
    ~EditorPlaybackSkips() override;

    void follow(MediaPlayer& player);
    void stop();

    // Read and written by the editor page and its timeline.
    bool enabled = true;
    bool scrubbing = false;
    PlaybackSkips skips;
    bool navigating = false;
    std::int64_t navigationSerial = 0;

    [[nodiscard]] std::int64_t generation() const { return m_generation; }
    [[nodiscard]] MediaPlayer* player() const { return m_player; }

private:
    void tick();

    MediaPlayer* m_player = nullptr;
    std::optional<MediaPlayer::ObserverId> m_token;
    std::int64_t m_generation = 0;
};

} // namespace ostrel
