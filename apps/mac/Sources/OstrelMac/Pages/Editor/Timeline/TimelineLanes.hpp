// The timeline's lane stack: the ruler with its time labels (a drag on it scrubs), the take lane,
// a lane per track of the stage picture, the camera, zoom and caption lanes, and the scroll bar
// while zoomed; each row a 112-point gutter cell naming it and a drawing area where its items lie
// along program time through the timeline's viewport. Items are child widgets built only while
// they reach into view, rebuilt whenever the inputs, the viewport or the width change. Over it
// all lie the take boundaries and the playhead line, which alone follows the clock, so the 30 Hz
// clock repaints a strip two points wide. Scrolls and pinches over the lanes are taken here (Ctrl
// stands for Command); the ones the lanes do not use travel on to what encloses them.
// Main thread.
#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

class EditorTimeline;

namespace TimelineLaneKit {
struct Geometry;
}

struct LaneRow {
    enum class Kind { ruler, takes, track, camera, zooms, captions, scrollBar };
    Kind kind;
    int top = 0;
    int height = 0;
    std::size_t track = 0; // the lane's index for a track row
};

class PlayheadLine final : public QWidget {
    Q_OBJECT
public:
    // Points across, centred on the playhead's x.
    static constexpr double width = 2;

    explicit PlayheadLine(EditorTimeline& timeline, QWidget* parent = nullptr);
    // The line's x in the stack, or none while it is more than a point off the drawing area.
    [[nodiscard]] std::optional<double> lineX() const;
    void follow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void moved();

    EditorTimeline& m_timeline;
    std::optional<double> m_shownX;
};

class TimelineLanes final : public QWidget {
    Q_OBJECT
public:
    explicit TimelineLanes(EditorTimeline& timeline, QWidget* parent = nullptr);

    // Builds the rows and the items in view again.
    void rebuild();
    [[nodiscard]] const std::vector<LaneRow>& rows() const { return m_rows; }
    [[nodiscard]] std::optional<LaneRow> row(LaneRow::Kind kind) const;
    [[nodiscard]] PlayheadLine* playheadLine() const { return m_line; }
    [[nodiscard]] QWidget* scrollBar() const { return m_bar; }
    // The ruler's marks and their labels as drawn now.
    [[nodiscard]] std::vector<std::pair<std::uint64_t, QString>> rulerLabels() const;
    // Where each of those labels is drawn, in the stack: just past its time's x, so that the
    // playhead standing on a mark leaves the label whole.
    [[nodiscard]] std::vector<QRectF> rulerLabelBoxes() const;
    // The x in the stack of each take boundary drawn.
    [[nodiscard]] std::vector<double> boundaries() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void layoutRows();
    void buildItems();
    // The items of one lane, each placed by the timeline's geometry `kit`.
    void addTakeChips(const LaneRow& entry, const TimelineLaneKit::Geometry& kit);
    void addClipBars(const LaneRow& entry, const TimelineLaneKit::Geometry& kit);
    void addBubbleSpans(const LaneRow& entry, const TimelineLaneKit::Geometry& kit);
    void addZoomsAndMarkers(const LaneRow& entry, const TimelineLaneKit::Geometry& kit);
    void addCaptionBoxes(const LaneRow& entry, const TimelineLaneKit::Geometry& kit);
    QWidget* area(const LaneRow& row);
    void scrub(double x, bool settled);
    [[nodiscard]] int totalHeight() const;

    EditorTimeline& m_timeline;
    std::vector<LaneRow> m_rows;
    std::vector<QWidget*> m_areas;
    PlayheadLine* m_line;
    QWidget* m_bar;
    bool m_scrubbing = false;
};

} // namespace ostrel
