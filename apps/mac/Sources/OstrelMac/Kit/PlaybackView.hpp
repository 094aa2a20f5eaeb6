// The take player every page puts its picture in: the playback surface for a player, handed the
// take's recorded events, motion presets, skipped spans, manual rate and reverse flag so that it
// paints the click-zoom punch and the motion look over the picture as the player moves (the
// surface follows the player's observer, which rests with the player, so a paused take costs no
// timer). Removing the view leaves the surface with no effects. Main thread; the player must
// outlive the view.
//
// The pages put the kit's speed, volume and full-screen controls beside it; `controls` adds the
// scrub bar under the picture (time played, position, length), which the keyboard drives too.
#pragma once

// The media and edit headers hold C++20 library parts that moc cannot parse; moc needs none of them.
#ifndef Q_MOC_RUN
#include "Editor/TakeSpans.hpp"
#include "Platform/Media/MediaPlayer.hpp"
#include "Takes/ClickEvent.hpp"
#include "Takes/MotionSpec.hpp"
#endif

#include <QWidget>

#include <vector>

namespace ostrel {

class KitButton;
class PunchPlayerView;
class TakeScrubBar;

class PlaybackView final : public QWidget {
    Q_OBJECT
public:
    struct Effects {
        std::vector<ClickEvent> events;
        std::vector<MotionInstance> motion;
        std::vector<TakeSpans::Span> spans;
        float manualRate = 1;
        bool reversing = false;
        bool controls = false;
    };

    explicit PlaybackView(MediaPlayer& player, QWidget* parent = nullptr);
    ~PlaybackView() override;

    // The page's update: attaches `player` (another one may be handed) and shows the effects.
    void present(MediaPlayer& player, Effects effects);

    [[nodiscard]] PunchPlayerView* surface() const { return m_surface; }
    [[nodiscard]] bool showsControls() const { return m_controls; }
    [[nodiscard]] TakeScrubBar* scrubBar() const { return m_scrub; }

private:
    PunchPlayerView* m_surface;
    TakeScrubBar* m_scrub;
    bool m_controls = false;
};

// The small icon button that puts the player's view into full screen (Escape leaves it).
class TakeFullscreenButton final : public QWidget {
    Q_OBJECT
public:
    explicit TakeFullscreenButton(MediaPlayer& player, QWidget* parent = nullptr);
    void setPlayer(MediaPlayer& player) { m_player = &player; }
    [[nodiscard]] KitButton* button() const { return m_button; }

private:
    MediaPlayer* m_player;
    KitButton* m_button;
};

} // namespace ostrel
