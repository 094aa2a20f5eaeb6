// The play button and speed menu under every take player. The button shows whether the take
// really plays, by watching the player at 30 Hz (and at once when it comes on screen or the
// host's reversing flag changes); presses only report to the host, which decides what they do
// (normally through its TakeTransport). The menu lists the four speed choices, and the host's
// rate last when it is none of them. Main thread; the player must outlive the controls.
#pragma once

// The media and edit headers hold C++20 library parts that moc cannot parse; moc needs none of them.
#ifndef Q_MOC_RUN
#include "Platform/Media/MediaPlayer.hpp"
#endif

#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;
class QMenu;

namespace ostrel {

class KitButton;

class TakeSpeedControls final : public QWidget {
    Q_OBJECT
public:
    TakeSpeedControls(float menuRate, bool reversing, MediaPlayer& player, QWidget* parent = nullptr);
    ~TakeSpeedControls() override;

    void setMenuRate(float rate);
    // Reversing shows "pause" whatever the player's status; a change is noted at once.
    void setReversing(bool reversing);
    void setPlayer(MediaPlayer& player);

    [[nodiscard]] bool playing() const { return m_playing; }
    [[nodiscard]] float menuRate() const { return m_menuRate; }
    [[nodiscard]] QMenu* menu() const { return m_menu; }
    [[nodiscard]] QAbstractButton* playButton() const { return m_play; }
    // The rates the menu offers: the choices, then `menuRate` when it is not within 0.001 of one.
    [[nodiscard]] static std::vector<float> menuList(float menuRate);

signals:
    void playPressed(bool playing);
    void ratePicked(float rate, bool playing);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void note();
    void watch();
    void unwatch();
    void rebuildMenu();

    float m_menuRate;
    bool m_reversing;
    MediaPlayer* m_player;
    std::optional<MediaPlayer::ObserverId> m_watch;
    bool m_playing = false;
    QAbstractButton* m_play;
    KitButton* m_speed;
    QMenu* m_menu;
};

} // namespace ostrel
