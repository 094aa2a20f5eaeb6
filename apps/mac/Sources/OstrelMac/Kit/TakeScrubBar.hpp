// The scrub bar under a take player that asks for controls (the library's and the Quick review's):
// the time played, a slider over the take's length and the length itself. The slider follows the
// player ten times a second while the bar is on screen; dragging, clicking or the arrow keys (a
// twentieth of the take a press) seek the player exactly. Without a take the bar reads "0:00.0"
// twice and does nothing. Main thread; the player must outlive the bar.
#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace ostrel {

class MediaPlayer;
class PaperSlider;

class TakeScrubBar final : public QWidget {
    Q_OBJECT
public:
    explicit TakeScrubBar(MediaPlayer& player, QWidget* parent = nullptr);

    void setPlayer(MediaPlayer& player);
    // Reads the player's time and length again.
    void follow();

    [[nodiscard]] PaperSlider* slider() const { return m_slider; }
    [[nodiscard]] QString elapsedText() const;
    [[nodiscard]] QString totalText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void seek(double seconds);

    MediaPlayer* m_player;
    QLabel* m_elapsed;
    PaperSlider* m_slider;
    QLabel* m_total;
    QTimer* m_clock;
};

} // namespace ostrel
