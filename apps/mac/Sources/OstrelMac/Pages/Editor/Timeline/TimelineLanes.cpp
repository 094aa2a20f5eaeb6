/*
 * Lays the timeline out as a column of rows, fills each row with child widgets, paints the gutter
 * and the ruler, and turns mouse, wheel and pinch input into calls on the EditorTimeline. The
 * timeline owns the inputs, viewport, clock and callbacks; what is kept here is derived from them,
 * apart from the state of a running drag. A change of viewport or width leads to rebuild(), which
 * lays out the rows first, because the total height, the items and the painting all read m_rows.
 * Clock ticks go to PlayheadLine alone, which moves its line without a rebuild unless the view has
 * to follow.
 */
#include "Pages/Editor/Timeline/TimelineLanes.hpp"

#include "Editor/CleanCutActions.hpp"
#include "Kit/EditorPlaybackSkips.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Pages/Editor/Timeline/EditorTimeline.hpp"
#include "Pages/Editor/Timeline/PlayheadClock.hpp"
#include "Pages/Editor/Timeline/TimelineItems.hpp"
#include "Pages/PageText.hpp"
#include "Support/FileManager.hpp"
#include "Takes/StageWaveform.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace ostrel {

namespace {

using Kit = TimelineLaneKit::Geometry;
using ZephylTheme::withOpacity;

// Heights of the rows in points. Track rows have no constant here: layoutRows() gives them 36 for
// audio and 40 for the rest.
constexpr int rulerHeight = 24;
constexpr int takeHeight = 30;
constexpr int spanHeight = 36;
constexpr int zoomHeight = 34;
constexpr int captionHeight = 34;
constexpr int barHeight = 14;
constexpr int bottomInset = 6;
constexpr double markSpacing = 72;
// Two left edges are in use. `gutter` is where the gutter ends, and the ruler's clip and presses
// start there; `leading` is where x = 0 of the drawing areas lies, so an x from the viewport needs
// it added before it is used in the stack.
constexpr auto gutter = static_cast<int>(TimelineLaneKit::gutterWidth);
constexpr auto leading = TimelineLaneKit::leading;

// The ruler's labels: 10 points, monospaced.
QFont rulerFont()
{
    return ZephylTheme::monoFont(10);
}

// Places `item` in a lane's drawing area: its leading edge at `x`, centred in the lane's height.
void place(QWidget& item, double x, QSizeF size, int laneHeight)
{
    // The floor keeps an item that starts left of the area moving evenly: -0.4 becomes -1, where a
    // plain cast would give 0. Centring a 22 point chip in the 30 point take lane puts its top at
    // 4. The width is held to at least 1, so a very short item never gets an empty rectangle.
    item.setGeometry(static_cast<int>(std::floor(x)), static_cast<int>(std::round((laneHeight - size.height()) / 2)),
        std::max(1, static_cast<int>(std::round(size.width()))), static_cast<int>(std::round(size.height())));
    // A child added to a parent that is already visible stays hidden until it is shown.
    item.show();
}

// What a row's gutter cell shows. `dim` is set for a hidden track and draws its title in the faint
// colour.
struct Gutter {
    QString title;
    std::string symbol;
    bool dim = false;
};

// The scroll bar under the last lane while zoomed; a drag anywhere on its track moves the view.
class LaneScrollBar final : public QWidget {
public:
    explicit LaneScrollBar(EditorTimeline& timeline, QWidget* parent) : QWidget(parent), m_timeline(timeline)
    {
        setObjectName(QStringLiteral("timelineScroll"));
        setAccessibleName(QStringLiteral("Timeline scroll"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The thumb comes as fractions of the track: over 600 points, a start of 0.5 and a length
        // of 0.25 draw it 300 points in and 150 wide. A length of 0.02 would be 12 points, so the
        // drawn width is raised to 24 to stay visible.
        const double width = m_timeline.laneWidth();
        const auto thumb = m_timeline.viewport().thumb(width);
        const double middle = height() / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZephylTheme::line());
        painter.drawRoundedRect(QRectF(leading, middle - 2, width, 4), 2, 2);
        painter.setBrush(ZephylTheme::faint());
        painter.drawRoundedRect(QRectF(leading + thumb.start * width, middle - 3, std::max(thumb.length * width, 24.0), 6), 3, 3);
    }
    // Starts a drag when the press is on the track or within the inset at either end. A press
    // further out is ignored, which leaves m_from empty and hands the event to the lane stack.
    void mousePressEvent(QMouseEvent* event) override
    {
        const double x = event->position().x();
        if (x < leading - TimelineLaneKit::inset || x > leading + m_timeline.laneWidth() + TimelineLaneKit::inset) {
            event->ignore();
            return;
        }
        // Moves are reported as the whole distance from this x, not as steps between events, so
        // the timeline gets a 0 at the start and endBarDrag() at the end to know which drag the
        // distances belong to.
        m_from = x;
        m_timeline.dragBar(0);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_from)
            m_timeline.dragBar(event->position().x() - *m_from);
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        m_from.reset();
        m_timeline.endBarDrag();
    }

private:
    EditorTimeline& m_timeline;
    std::optional<double> m_from;
};

} // namespace

// The line's widget covers the entire stack, so it must let the mouse through to the items and the
// ruler below, and must not fill a background over them.
PlayheadLine::PlayheadLine(EditorTimeline& timeline, QWidget* parent) : QWidget(parent), m_timeline(timeline)
{
    setObjectName(QStringLiteral("playheadLine"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&timeline.clock(), &PlayheadClock::msChanged, this, &PlayheadLine::moved);
}

std::optional<double> PlayheadLine::lineX() const
{
    const auto& in = m_timeline.inputs();
    const double width = m_timeline.laneWidth();
    // The slack of one point is half the line's width: at x = -1 the line covers -2 to 0 and just
    // touches the area's edge. Written as a negated range, the test also turns away an x that is
    // not a number.
    const double x = m_timeline.viewport().x(m_timeline.clock().ms(), in.durationMs, width);
    if (!(x >= -1 && x <= width + 1))
        return std::nullopt;
    return x + leading;
}

// Runs on each change of the clock. The viewport is moved before follow(), so the line's new x is
// worked out in the view that will be on screen.
void PlayheadLine::moved()
{
    // Only while playing does the view follow the line; scrubs and seeks reveal it themselves.
    if (m_timeline.clock().playing()) {
        const auto& in = m_timeline.inputs();
        m_timeline.setViewport(m_timeline.viewport().following(m_timeline.clock().ms(), in.durationMs, m_timeline.laneWidth()));
    }
    follow();
}

// Repaints only where the line was and where it is now. The old strip has to be marked before
// m_shownX is overwritten, or the old line would stay on screen; an x of none marks nothing.
void PlayheadLine::follow()
{
    const auto strip = [this](std::optional<double> x) {
        // Five points from two left of the floored x cover the line at any fraction: for x = 300.4
        // the strip runs from 298 to 303 and the line from 299.4 to 301.4.
        if (x)
            update(QRect(static_cast<int>(std::floor(*x)) - 2, 0, 5, height()));
    };
    strip(m_shownX);
    m_shownX = lineX();
    strip(m_shownX);
}

void PlayheadLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The take boundaries: a hairline at the start of every take but the first, under the ruler.
    const auto* lanes = qobject_cast<const TimelineLanes*>(parentWidget());
    // The boundaries are given in the stack's coordinates, which fit here because rebuild() gives
    // this widget the stack's full rectangle.
    if (lanes) {
        for (const double x : lanes->boundaries())
            painter.fillRect(QRectF(x, rulerHeight, 1, height() - rulerHeight), withOpacity(ZephylTheme::faint(), 0.7));
    }
    // Worked out again and stored, since a repaint may come from rebuild() with a changed viewport
    // and without follow(). The next follow() must clear the line where it was really drawn.
    m_shownX = lineX();
    if (m_shownX)
        painter.fillRect(QRectF(*m_shownX - width / 2, 0, width, height()), ZephylTheme::text());
}

TimelineLanes::TimelineLanes(EditorTimeline& timeline, QWidget* parent)
    : QWidget(parent), m_timeline(timeline), m_line(new PlayheadLine(timeline, this)), m_bar(new LaneScrollBar(timeline, this))
{
    setObjectName(QStringLiteral("timelineLanes"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&timeline, &EditorTimeline::viewportChanged, this, &TimelineLanes::rebuild);
    // Reads the inputs, the viewport and the lane width at once, so the timeline must be able to
    // answer for them before it creates this widget.
    rebuild();
}

// The bottom edge of the last row plus the inset. With only the ruler and the zoom lane that is 24
// + 34 + 6 = 64. Before the first layoutRows() there are no rows and only the inset counts.
int TimelineLanes::totalHeight() const
{
    return m_rows.empty() ? bottomInset : m_rows.back().top + m_rows.back().height + bottomInset;
}

QSize TimelineLanes::sizeHint() const
{
    return {600, totalHeight()};
}

QSize TimelineLanes::minimumSizeHint() const
{
    return {gutter + 100, totalHeight()};
}

// Returns a copy of the first row of that kind, so for `track` it finds just the topmost track;
// the others have to be looked up in rows().
std::optional<LaneRow> TimelineLanes::row(LaneRow::Kind kind) const
{
    for (const auto& entry : m_rows) {
        if (entry.kind == kind)
            return entry;
    }
    return std::nullopt;
}

// Stacks the rows from the top down, each starting where the one before it ends. The ruler and the
// zoom lane are there even when they have nothing to show, and the zoom lane also carries the
// input markers; the other rows appear only with content, and the scroll bar only while the view
// is not fitted.
void TimelineLanes::layoutRows()
{
    const auto& in = m_timeline.inputs();
    const auto& picture = in.picture;
    m_rows.clear();
    int top = 0;
    const auto add = [&](LaneRow::Kind kind, int height, std::size_t track = 0) {
        m_rows.push_back({kind, top, height, track});
        top += height;
    };
    add(LaneRow::Kind::ruler, rulerHeight);
    if (!picture.takes.empty())
        add(LaneRow::Kind::takes, takeHeight);
    for (std::size_t i = 0; i < picture.lanes.size(); ++i)
        add(LaneRow::Kind::track, picture.lanes[i].kind == "audio" ? 36 : 40, i);
    if (!picture.bubbles.empty())
        add(LaneRow::Kind::camera, spanHeight);
    add(LaneRow::Kind::zooms, zoomHeight);
    if (!in.captions.empty())
        add(LaneRow::Kind::captions, captionHeight);
    if (!m_timeline.viewport().isFit())
        add(LaneRow::Kind::scrollBar, barHeight);
}

void TimelineLanes::rebuild()
{
    // Taken before the rows are laid out again, so the enclosing layout is asked to measure anew
    // only when the height has really changed, not at each scroll step.
    const int before = totalHeight();
    layoutRows();
    if (totalHeight() != before)
        updateGeometry();
    // Minimum and maximum together pin the height to the rows. Raising the minimum can resize the
    // widget on the spot and come back here through resizeEvent(); that inner pass finds the rows
    // already laid out at this height.
    setMinimumHeight(totalHeight());
    setMaximumHeight(totalHeight());
    buildItems();
    m_line->setGeometry(rect());
    // buildItems() has just created new children, which Qt stacks above the older ones, so the
    // line has to be raised again each time.
    m_line->raise();
    m_line->update();
    if (const auto bar = row(LaneRow::Kind::scrollBar)) {
        m_bar->setGeometry(0, bar->top, width(), bar->height);
        m_bar->show();
        m_bar->update();
    } else {
        m_bar->hide();
    }
    update();
}

// Makes a lane's drawing area and records it for the next buildItems() to remove. Items are
// children of the area, so their x counts from its left edge without `leading`, bars that reach
// out of view are clipped before the gutter, and deleting the area deletes them too.
QWidget* TimelineLanes::area(const LaneRow& row)
{
    auto* drawing = new QWidget(this);
    drawing->setObjectName(QStringLiteral("laneArea"));
    drawing->setGeometry(static_cast<int>(leading), row.top, std::max(1, static_cast<int>(std::round(m_timeline.laneWidth()))),
        row.height);
    drawing->show();
    m_areas.push_back(drawing);
    return drawing;
}

void TimelineLanes::buildItems()
{
    // Gone from the screen at once; deleted once the event that rebuilt them has returned, since a
    // click on one of them may be what led here.
    for (QWidget* old : m_areas) {
        old->hide();
        old->deleteLater();
    }
    m_areas.clear();
    // One geometry serves the whole pass, so an equal time falls on an equal x in every lane.
    const Kit kit = m_timeline.geometry();

    for (const auto& entry : m_rows) {
        switch (entry.kind) {
        case LaneRow::Kind::ruler:
        case LaneRow::Kind::scrollBar: break;
        case LaneRow::Kind::takes: addTakeChips(entry, kit); break;
        case LaneRow::Kind::track: addClipBars(entry, kit); break;
        case LaneRow::Kind::camera: addBubbleSpans(entry, kit); break;
        case LaneRow::Kind::zooms: addZoomsAndMarkers(entry, kit); break;
        case LaneRow::Kind::captions: addCaptionBoxes(entry, kit); break;
        }
    }
}

// The take chips of a sequence, one per take on screen.
void TimelineLanes::addTakeChips(const LaneRow& entry, const TimelineLaneKit::Geometry& kit)
{
    const auto& in = m_timeline.inputs();
    const auto& picture = in.picture;
    QWidget* lane = area(entry);
    for (const auto& mark : picture.takes) {
        // The same least width goes to onScreen() and to span(), so the test for being in view and
        // the width drawn rest on one number. The other lanes do likewise with their own.
        if (!kit.onScreen(mark.left, mark.width, 24))
            continue;
        auto* chip = new TakeChip(mark, mark.index == in.focusTake,
            TimelineLaneKit::takeMenu(mark, picture.takes.size(), in.sequence), lane);
        // The index is captured by value, because the mark belongs to inputs that may have been
        // replaced by the time the chip is used.
        connect(chip, &TakeChip::action, this, [this, index = mark.index](const std::string& word) {
            if (m_timeline.callbacks.onTake)
                m_timeline.callbacks.onTake(index, word);
        });
        // One point is left free on either side, which makes a gap of two points between
        // neighbouring chips.
        place(*chip, kit.x(mark.left) + 1, {kit.span(mark.width, 24) - 2, 22}, entry.height);
    }
}

// One bar per clip of a track: a placed clip's or a clip with its number, peaks and proposed cuts.
void TimelineLanes::addClipBars(const LaneRow& entry, const TimelineLaneKit::Geometry& kit)
{
    const auto& in = m_timeline.inputs();
    const auto& picture = in.picture;
    const std::uint64_t length = in.durationMs;
    QWidget* lane = area(entry);
    const auto& track = picture.lanes[entry.track];
    const bool audio = track.kind == "audio";
    for (std::size_t i = 0; i < track.clips.size(); ++i) {
        const auto& clip = track.clips[i];
        if (!kit.onScreen(clip.left, clip.width, 8))
            continue;
        const double width = kit.span(clip.width, 8);
        if (track.id == "placed") {
            auto* bar = new PlacedBar(clip, pageText(TimelineLaneKit::placedTitle(clip.id, in.sequence)), lane);
            connect(bar, &PlacedBar::removeRequested, this, [this](const std::string& id) {
                if (m_timeline.callbacks.onRemovePlaced)
                    m_timeline.callbacks.onRemovePlaced(id);
            });
            place(*bar, kit.x(clip.left), {width, 30}, entry.height);
            continue;
        }
        ClipBar::Look look;
        look.audio = audio;
        look.focused = !picture.takes.empty() && clip.take == in.focusTake;
        // Counted over the whole track, including clips skipped as out of view, so the third clip
        // is still number 3 after the first two have scrolled away.
        const int number = static_cast<int>(i) + 1;
        look.number = picture.takes.empty() ? number : TimelineLaneKit::clipNumber(clip, number);
        if (audio)
            look.peaks = !clip.peaks.empty() ? clip.peaks
                                             : EditorStage::clipPeaks(picture.waveform, length, clip.startMs, clip.endMs);
        // Proposals are read from the take's documents at every build, so a search or an
        // apply on the Clean Cut card shows at the next redraw without any notice.
        if (const auto movie = TimelineLaneKit::cutMovie(clip, in.sequence, in.video); movie && clip.startMs < clip.endMs)
            look.cuts = TimelineLaneKit::cutBlocks(TakeEditor::cleanCuts(*movie, FileManager::standard()), clip.startMs,
                clip.endMs, width);
        auto* bar = new ClipBar(clip, std::move(look), lane);
        // The clip is copied into the handler, so a later click does not depend on the inputs this
        // bar was built from.
        connect(bar, &QAbstractButton::clicked, this, [this, clip] {
            if (m_timeline.callbacks.onPickClip)
                m_timeline.callbacks.onPickClip(clip);
        });
        place(*bar, kit.x(clip.left), {width, audio ? 28.0 : 30.0}, entry.height);
    }
}

// The camera bubble's spans, named by their shape.
void TimelineLanes::addBubbleSpans(const LaneRow& entry, const TimelineLaneKit::Geometry& kit)
{
    const auto& picture = m_timeline.inputs().picture;
    QWidget* lane = area(entry);
    for (const auto& span : picture.bubbles) {
        if (!kit.onScreen(span.left, span.width, 12))
            continue;
        // A span without an entry in bubbleShapes is labelled "bubble".
        const auto shape = picture.bubbleShapes.find(span.id);
        auto* box = new LaneBox(LaneBox::Kind::span,
            pageText(shape == picture.bubbleShapes.end() ? std::string("bubble") : shape->second), lane);
        place(*box, kit.x(span.left), LaneBox::size(LaneBox::Kind::span, kit.span(span.width, 12)), entry.height);
    }
}

// The zooms, the chosen one marked, and a glyph for every click, drag and key.
void TimelineLanes::addZoomsAndMarkers(const LaneRow& entry, const TimelineLaneKit::Geometry& kit)
{
    const auto& in = m_timeline.inputs();
    const auto& picture = in.picture;
    QWidget* lane = area(entry);
    for (const auto& span : picture.zooms) {
        if (!kit.onScreen(span.left, span.width, 8))
            continue;
        const auto kind = span.id == in.chosenClick ? LaneBox::Kind::chosenZoom : LaneBox::Kind::zoom;
        auto* box = new LaneBox(kind, pageText(span.id), lane);
        place(*box, kit.x(span.left), LaneBox::size(kind, kit.span(span.width, 8)), entry.height);
    }
    // Markers are created after the zooms and so lie above them where the two overlap. A marker
    // has no length, hence the width of 0 in the test.
    for (const auto& pin : picture.markers) {
        if (!kit.onScreen(pin.left, 0, 10))
            continue;
        const auto kind = pin.kind == EditorStage::MarkerKind::click ? LaneBox::Kind::click
            : pin.kind == EditorStage::MarkerKind::drag             ? LaneBox::Kind::drag
                                                                    : LaneBox::Kind::key;
        auto* glyph = new LaneBox(kind, pageText(TimelineLaneKit::markerLabel(pin)), lane);
        const QSizeF size = LaneBox::size(kind, 0);
        // Dots and diamonds sit centred on the event's time; the drag bar starts 3 points before it.
        const double x = kit.x(pin.left) - (kind == LaneBox::Kind::drag ? 3 : size.width() / 2);
        place(*glyph, x, size, entry.height);
    }
}

// One box per caption line on screen.
void TimelineLanes::addCaptionBoxes(const LaneRow& entry, const TimelineLaneKit::Geometry& kit)
{
    const auto& in = m_timeline.inputs();
    const std::uint64_t length = in.durationMs;
    QWidget* lane = area(entry);
    for (const auto& line : in.captions) {
        // Captions carry times, not the ready-made fractions the other spans have, so their place
        // is worked out here from the programme's duration.
        const auto [left, width] = TimelineLaneKit::captionFraction(line, length);
        if (!kit.onScreen(left, width, 8))
            continue;
        auto* box = new LaneBox(LaneBox::Kind::caption, pageText(line.text), lane);
        place(*box, kit.x(left), LaneBox::size(LaneBox::Kind::caption, kit.span(width, 8)), entry.height);
    }
}

std::vector<std::pair<std::uint64_t, QString>> TimelineLanes::rulerLabels() const
{
    const auto& in = m_timeline.inputs();
    const auto marks = m_timeline.viewport().marks(in.durationMs, m_timeline.laneWidth(), markSpacing);
    // The distance between the first two marks tells label() how fine the ruler is: marks at 0 and
    // 5000 give a step of 5000. With a single mark there is no distance to take, and 1000 stands
    // in.
    const std::uint64_t step = marks.size() >= 2 ? marks[1] - marks[0] : 1000;
    std::vector<std::pair<std::uint64_t, QString>> labels;
    for (const auto mark : marks)
        labels.emplace_back(mark, pageText(TimelineViewport::label(mark, step)));
    return labels;
}

// Gives one box per entry of rulerLabels(), in the same order; paintEvent() pairs the two lists by
// index. The widths are right only while both use rulerFont().
std::vector<QRectF> TimelineLanes::rulerLabelBoxes() const
{
    const QFontMetricsF metrics(rulerFont());
    std::vector<QRectF> boxes;
    for (const auto& [mark, label] : rulerLabels()) {
        const double x = m_timeline.viewport().x(mark, m_timeline.inputs().durationMs, m_timeline.laneWidth()) + leading
            + PlayheadLine::width / 2 + Space::hair;
        boxes.emplace_back(x, 5, metrics.horizontalAdvance(label), metrics.height());
    }
    return boxes;
}

std::vector<double> TimelineLanes::boundaries() const
{
    const auto& takes = m_timeline.inputs().picture.takes;
    std::vector<double> xs;
    // A boundary lies between two takes, so a single take has none, and the loop below starts at
    // the second.
    if (takes.size() < 2)
        return xs;
    const Kit kit = m_timeline.geometry();
    for (std::size_t i = 1; i < takes.size(); ++i) {
        const double x = kit.x(takes[i].left);
        if (x >= 0 && x <= kit.width)
            xs.push_back(x + leading);
    }
    return xs;
}

void TimelineLanes::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& in = m_timeline.inputs();
    const auto& picture = in.picture;
    for (const auto& entry : m_rows) {
        if (entry.kind == LaneRow::Kind::scrollBar)
            continue;
        std::optional<Gutter> cell;
        switch (entry.kind) {
        case LaneRow::Kind::ruler: break;
        case LaneRow::Kind::scrollBar: break;
        case LaneRow::Kind::takes: cell = Gutter{QStringLiteral("Takes"), "film.stack"}; break;
        case LaneRow::Kind::track: {
            const auto& track = picture.lanes[entry.track];
            cell = Gutter{pageText(TimelineLaneKit::trackTitle(track)), TimelineLaneKit::trackSymbol(track), track.hidden};
            break;
        }
        case LaneRow::Kind::camera: cell = Gutter{QStringLiteral("Camera"), "circle"}; break;
        case LaneRow::Kind::zooms: cell = Gutter{QStringLiteral("Zooms"), "plus.magnifyingglass"}; break;
        case LaneRow::Kind::captions: cell = Gutter{QStringLiteral("Captions"), "captions.bubble"}; break;
        }
        // Drawn before the check for a cell, so the gutter's edge also runs past the ruler, which
        // has no title.
        painter.fillRect(QRectF(gutter - 1, entry.top, 1, entry.height), ZephylTheme::line());
        if (!cell)
            continue;
        const QRectF symbol(14, entry.top, 14, entry.height);
        KitSymbols::draw(painter, KitSymbols::named(cell->symbol).value_or(KitSymbol::dot), symbol, 11, ZephylTheme::muted(),
            ZephylTheme::Weight::medium);
        painter.setPen(cell->dim ? ZephylTheme::faint() : ZephylTheme::text());
        // The title starts 8 points after the symbol's box, at 36, and ends 14 points before the
        // gutter does: 112 - 14 - 36 leaves it 62 points.
        const QRectF title(14 + 14 + 8, entry.top, gutter - 14 - (14 + 14 + 8), entry.height);
        // A title a little too long for the gutter ("Mixed audio") is set down to 10 points rather
        // than cut; only a longer one is shortened.
        double size = 12;
        painter.setFont(ZephylTheme::font(size, ZephylTheme::Weight::medium));
        // Goes down from 12 in halves, at most four times, and ends exactly on 10. A title that
        // fits by then passes through elidedText() unchanged.
        while (size > 10 && QFontMetricsF(painter.font()).horizontalAdvance(cell->title) > title.width()) {
            size -= 0.5;
            painter.setFont(ZephylTheme::font(size, ZephylTheme::Weight::medium));
        }
        painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(painter.font()).elidedText(cell->title, Qt::ElideRight, title.width()));
    }
    // The ruler: labels only, each at its time's x plus the inset, so it lines up with the lanes.
    painter.save();
    // Keeps a label whose mark lies near or beyond the left edge from running into the gutter.
    painter.setClipRect(QRectF(gutter, 0, width() - gutter, rulerHeight));
    painter.setFont(rulerFont());
    painter.setPen(ZephylTheme::faint());
    const QFontMetricsF metrics(painter.font());
    const auto labels = rulerLabels();
    const auto boxes = rulerLabelBoxes();
    // drawText() with a point takes the baseline, so the font's ascent is added to the top of the
    // box.
    for (std::size_t index = 0; index < labels.size(); ++index)
        painter.drawText(QPointF(boxes[index].left(), boxes[index].top() + metrics.ascent()), labels[index].second);
    painter.restore();
}

void TimelineLanes::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The timeline must learn the new width first, since rebuild() places everything by its
    // laneWidth().
    m_timeline.noteLaneWidth(width());
    rebuild();
}

// Moves the playhead to the time under `x`, given in the stack's coordinates. `settled` is false
// for the press and the moves and true for the release, and the callback passes it on.
void TimelineLanes::scrub(double x, bool settled)
{
    const auto& in = m_timeline.inputs();
    EditorPlaybackSkips* skips = m_timeline.playbackSkips();
    // The ruler starts after the gutter; its labels stand the inset further in.
    const std::uint64_t ms = m_timeline.viewport().ms(x - gutter - TimelineLaneKit::inset, in.durationMs, m_timeline.laneWidth());
    // The flag is raised before the seek and lowered only after the last one, so every seek of a
    // drag, the settling one included, runs with it set.
    if (!settled && skips)
        skips->scrubbing = true;
    m_timeline.seek(ms);
    if (settled && skips)
        skips->scrubbing = false;
    if (m_timeline.callbacks.onPlayhead)
        m_timeline.callbacks.onPlayhead(ms, settled);
}

void TimelineLanes::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // Only a left press on the ruler, right of the gutter, starts a scrub; others are ignored and
    // go on to the parent widget. The press itself already seeks, so a plain click moves the
    // playhead too.
    if (event->button() != Qt::LeftButton || at.y() >= rulerHeight || at.x() < gutter) {
        event->ignore();
        return;
    }
    m_scrubbing = true;
    scrub(at.x(), false);
}

void TimelineLanes::mouseMoveEvent(QMouseEvent* event)
{
    // No check of the position here: Qt keeps sending moves to the widget that took the press, so
    // a scrub goes on when the pointer slips below the ruler.
    if (m_scrubbing)
        scrub(event->position().x(), false);
}

void TimelineLanes::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_scrubbing)
        return;
    m_scrubbing = false;
    scrub(event->position().x(), true);
}

void TimelineLanes::wheelEvent(QWheelEvent* event)
{
    TimelineLaneKit::LaneInput input;
    // Devices that scroll smoothly report a pixel distance, which is used as it is. Without one
    // the angle counts, in notches: an angle of 240 gives 2.
    input.precise = !event->pixelDelta().isNull();
    // A wheel notch is 120 eighths of a degree: one line.
    const QPointF delta = input.precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 120.0;
    input.dx = delta.x();
    input.dy = delta.y();
    // On macOS Qt reports the Command key as ControlModifier by default.
    input.command = event->modifiers().testFlag(Qt::ControlModifier);
    // The x is passed relative to the drawing area and is negative over the gutter. An event the
    // timeline does not use is ignored, so that an enclosing scroll area can take it.
    if (!m_timeline.laneEvent(input, event->position().x() - leading))
        event->ignore();
    else
        event->accept();
}

bool TimelineLanes::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            TimelineLaneKit::LaneInput input;
            input.magnify = true;
            // The gesture's value is the change in scale since the last event of the pinch, not
            // its total.
            input.magnification = gesture->value();
            m_timeline.laneEvent(input, gesture->position().x() - leading);
            // A pinch is taken as handled whatever laneEvent() returns, unlike a wheel event;
            // other native gestures go to QWidget.
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace ostrel
