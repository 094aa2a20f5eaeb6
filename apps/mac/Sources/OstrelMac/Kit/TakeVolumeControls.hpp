// The volume row beside the take players' speed controls: a speaker symbol (struck through at 0)
// and a short slider on the twentieths scale. Coming on screen it sets the player to the host's
// level; every move is reported to the host, which snaps it (TakeVolume::level), stores it and
// applies it. Main thread; the player must outlive the row.
#pragma once

// The media and edit headers hold C++20 library parts that moc cannot parse; moc needs none of them.
#ifndef Q_MOC_RUN
#include "Platform/Media/MediaPlayer.hpp"
#endif

#include <QWidget>

namespace ostrel {

class PaperSlider;
class SymbolView;

class TakeVolumeControls final : public QWidget {
    Q_OBJECT
public:
    TakeVolumeControls(float level, MediaPlayer& player, QWidget* parent = nullptr);

    void setLevel(float level);
    // Makes the row at most `width` wide, the slider giving way down to a third of its length; the
    // whole length where there is room.
    void fitWidth(int width);
    void setPlayer(MediaPlayer& player) { m_player = &player; }
    [[nodiscard]] float level() const { return m_level; }
    [[nodiscard]] PaperSlider* slider() const { return m_slider; }
    [[nodiscard]] SymbolView* speaker() const { return m_speaker; }

signals:
    void picked(float level);

protected:
    void showEvent(QShowEvent* event) override;

private:
    float m_level;
    MediaPlayer* m_player;
    SymbolView* m_speaker;
    PaperSlider* m_slider;
};

} // namespace ostrel
