// The caption line at the playhead, shown over the editor's preview: white semibold text (at most
// two lines, the second cut with "…") on a black box at 68 % with rounded corners, sized by the
// preview's height (5 %, from 11 to 30 points) and standing 6 % of the height above its bottom
// edge. It follows the playhead clock, so it changes as the take plays, is scrubbed or stepped.
// It never takes the mouse. Main thread.
#pragma once

#include "Takes/CaptionLine.hpp"

#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

namespace ostrel {

class PlayheadClock;

class CaptionOverlay final : public QWidget {
    Q_OBJECT
public:
    CaptionOverlay(PlayheadClock& clock, QWidget* parent = nullptr);

    void setLines(std::vector<CaptionLine> lines);

    // The line shown now, if any.
    [[nodiscard]] std::optional<CaptionLine> shown() const;

    struct Layout {
        double size = 11;   // type size
        QRectF box;         // the dark box
        QRectF text;        // where the text goes
        QString words;      // at most two lines, elided
    };
    // The caption laid out in an area of `area`; none when no line is current.
    [[nodiscard]] std::optional<Layout> layout(QSizeF area) const;
    [[nodiscard]] static double captionSize(double height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    PlayheadClock& m_clock;
    std::vector<CaptionLine> m_lines;
};

} // namespace ostrel
