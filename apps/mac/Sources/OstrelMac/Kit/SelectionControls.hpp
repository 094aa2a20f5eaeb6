// The kit's two selection controls: the strip of text tabs across an inspector column and the
// segmented control in four sizes. Neither keeps the selection: the caller sets it and hears a
// click through `picked` (also on the already selected entry). Entries are addressed by their
// position in the list the caller gave. Main thread; nothing throws.
#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <optional>

class QHBoxLayout;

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
    void setSelection(std::optional<int> index);
    [[nodiscard]] std::optional<int> selection() const { return m_selection; }
    [[nodiscard]] QWidget* segment(int index) const;

signals:
    void picked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SegmentSize m_size;
    QColor m_fill;
    std::optional<int> m_selection;
    std::vector<QWidget*> m_segments;
};

} // namespace ostrel
