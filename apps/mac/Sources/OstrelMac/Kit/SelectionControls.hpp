// The kit's two selection controls: the strip of text tabs across an inspector column and the
// segmented control in four sizes. Neither keeps the selection: the caller sets it and hears a
// click through `picked` (also on the already selected entry). Entries are addressed by their
// position in the list the caller gave. The tabs switch at once; the segment's pill and label
// colours ease over 0.12 s, and a new selection during the motion carries on from where the pill
// is towards the latest choice. The arrow keys walk among the entries and Space picks one; a
// disabled control draws at 40 % as one layer. Main thread; nothing throws.
#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVariantAnimation;

namespace ostrel {

class InspectorTabs final : public QWidget {
    Q_OBJECT
public:
    explicit InspectorTabs(const QStringList& tabs, QWidget* parent = nullptr);
    // None, or a position outside the list, shows every tab unselected.
    void setSelection(std::optional<int> index);
    [[nodiscard]] std::optional<int> selection() const { return m_selection; }

signals:
    void picked(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::optional<int> m_selection;
};

enum class SegmentSize { bar, medium, small, wide };

struct SegmentMetrics {
    double font;
    bool mediumWhenUnselected;
    double inset;
    double height;
    double trackRadius;
    double pillRadius;
};

[[nodiscard]] SegmentMetrics segmentMetrics(SegmentSize size);

class PaperSegment final : public QWidget {
    Q_OBJECT
public:
    // With `stretch` the segments share out the width offered; otherwise each takes its label's.
    PaperSegment(const QStringList& values, SegmentSize size, const QColor& fill, bool stretch,
        QWidget* parent = nullptr);
    // While hidden the pill moves at once; once shown it eases there.
    void setSelection(std::optional<int> index);
    [[nodiscard]] std::optional<int> selection() const { return m_selection; }
    [[nodiscard]] QWidget* segment(int index) const;
    // Where the pill is drawn now, in the control's coordinates; none while no pill shows.
    [[nodiscard]] std::optional<QRectF> pillRect() const;
    // The part of their size every label is drawn at: below 1 while the tightest label does not
    // fit its segment, never below 0.8.
    [[nodiscard]] double labelScale() const;

signals:
    void picked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Pill {
        QRectF rect;
        double opacity = 0;
    };
    // Where the pill rests for the current selection; with none it fades out where it was.
    [[nodiscard]] Pill restingPill() const;
    [[nodiscard]] Pill currentPill() const;

    SegmentSize m_size;
    QColor m_fill;
    std::optional<int> m_selection;
    std::vector<QWidget*> m_segments;
    QVariantAnimation* m_motion;
    Pill m_from;
    double m_progress = 1;
};

} // namespace ostrel
