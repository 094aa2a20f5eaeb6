/*
 * Joins the player, the picture, the transport row and the lanes into one timeline that the page
 * steers through present() and hears from through the callbacks. present() compares the new inputs
 * with the old ones and, while on screen, touches the player only for what changed. A new item is
 * either a plain file, opened at once, or a composition, which the loader builds and install()
 * puts in if its ticket is still current. The playhead clock, the viewport and the menu rate are
 * shared by the controls, the lanes and the keys, and viewportChanged brings the zoom controls up
 * to date. Leaving the screen removes the item, and coming back loads it again.
 */
#include "Pages/Editor/Timeline/EditorTimeline.hpp"

#include "Editor/EditorPlayhead.hpp"
#include "Editor/EditorPreview.hpp"
#include "Kit/EditorPlaybackSkips.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/PlaybackView.hpp"
#include "Kit/TakeSpeedControls.hpp"
#include "Kit/TakeTransport.hpp"
#include "Kit/TakeVolumeControls.hpp"
#include "Kit/ValueControls.hpp"
#include "Pages/Editor/Timeline/CaptionOverlay.hpp"
#include "Pages/Editor/Timeline/PlayheadClock.hpp"
#include "Pages/Editor/Timeline/TimelineLanes.hpp"
#include "Pages/PageText.hpp"
#include "Platform/UserDefaults/UserDefaults.hpp"
#include "Playback/PlayheadText.hpp"
#include "Playback/SequencePlayer.hpp"
#include "Playback/TakeVolume.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace ostrel {

namespace {

// A hair above 1, so a zoom that rounding left just over 1 still counts as the whole edit and
// keeps "Zoom out" and "Fit" disabled.
constexpr double zoomedLimit = 1.000001;
constexpr double zoomOutFactor = 2.0 / 3.0;
constexpr double previewRadius = 10;
constexpr int handleStep = 16;

QString textColour(const QColor& colour)
{
    return colour.name(QColor::HexRgb);
}

KitButton* iconButton(KitSymbol symbol, double side, double size, const QString& label, const QString& tip, QWidget* parent)
{
    auto* button = new KitButton(QString(), IconButtonStyle{side, 6, Qt::transparent}, parent);
    button->setIcon(KitSymbols::icon(symbol, size, ZephylTheme::Weight::medium));
    button->setIconSize(QSize(static_cast<int>(size), static_cast<int>(size)));
    button->setAccessibleName(label);
    button->setToolTip(tip);
    return button;
}

} // namespace

// The result is markup with a colour for each half, so the label that shows it must be set to rich
// text.
QString playheadClockText(std::uint64_t ms, std::uint64_t durationMs)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3\"> / %4</span>")
        .arg(textColour(ZephylTheme::text()), pageText(PlayheadText::tenths(ms)), textColour(ZephylTheme::faint()),
            pageText(PlayheadText::tenths(durationMs)));
}

// The picture: a 16:9 frame fitted into the space the column gives (at most the preview height),
// black behind the player's view, the caption over it, rounded at 10 points with a hairline edge.
// "This edit has nothing to play" stands over the black when an edit gave no item.
class TimelinePreview final : public QWidget {
public:
    TimelinePreview(MediaPlayer& player, PlayheadClock& clock, QWidget* parent)
        : QWidget(parent)
        , m_view(new PlaybackView(player, this))
        , m_caption(new CaptionOverlay(clock, this))
        , m_note(new QLabel(QStringLiteral("This edit has nothing to play"), this))
        , m_edge(new Edge(this))
    {
        setObjectName(QStringLiteral("timelinePreview"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_note->setObjectName(QStringLiteral("previewNote"));
        m_note->setFont(ZephylTheme::font(13));
        QPalette palette = m_note->palette();
        palette.setColor(QPalette::WindowText, ZephylTheme::muted());
        m_note->setPalette(palette);
        m_note->setAlignment(Qt::AlignCenter);
        m_note->hide();
    }

    [[nodiscard]] PlaybackView* view() const { return m_view; }
    [[nodiscard]] CaptionOverlay* caption() const { return m_caption; }
    [[nodiscard]] QLabel* note() const { return m_note; }
    [[nodiscard]] QRect frame() const
    {
        // The height is the smaller of what there is and what the width allows. In 800 by 600 the
        // picture is 800 by 450, 75 down from the top; in 1600 by 450 it is 800 by 450, 400 in
        // from the left.
        const double height = std::min<double>(this->height(), width() * 9.0 / 16.0);
        const double width = height * 16.0 / 9.0;
        return QRectF((this->width() - width) / 2, (this->height() - height) / 2, width, height).toRect();
    }
    void setNothingToPlay(bool nothing)
    {
        // With the view hidden, the black that paintEvent lays under it shows behind the note.
        m_note->setVisible(nothing);
        m_view->setVisible(!nothing);
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        // A maximum height of 360 gives a hint of 640 by 360. Until a maximum is set the hint
        // starts from 420, which integer division makes 746 by 420.
        const int height = std::max(maximumHeight() < QWIDGETSIZE_MAX ? maximumHeight() : 420, 1);
        return {height * 16 / 9, height};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const QRect fitted = frame();
        // All four layers share the fitted frame. The edge must lie on top, since it hides the
        // square corners of the picture by painting over them.
        for (QWidget* layer : std::initializer_list<QWidget*>{m_view, m_caption, m_note, m_edge})
            layer->setGeometry(fitted);
        m_edge->raise();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(frame(), Qt::black);
    }

private:
    // Rounds the picture's corners (the page's background laid over them) and draws the edge.
    class Edge final : public QWidget {
    public:
        explicit Edge(QWidget* parent) : QWidget(parent)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_NoSystemBackground);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath outside;
            outside.addRect(QRectF(rect()));
            QPainterPath inside;
            inside.addRoundedRect(QRectF(rect()), previewRadius, previewRadius);
            painter.fillPath(outside.subtracted(inside), ZephylTheme::bg());
            painter.setPen(QPen(ZephylTheme::line(), 1));
            // Half a point in on each side puts the whole one-point stroke inside the widget,
            // where it would otherwise be cut in half.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), previewRadius, previewRadius);
        }
    };

    PlaybackView* m_view;
    CaptionOverlay* m_caption;
    QLabel* m_note;
    Edge* m_edge;
};

// The 7-point bar between the picture and the lanes: dragged, or moved with the arrow keys, it
// sets the preview's height.
class PreviewHandle final : public QWidget {
public:
    PreviewHandle(EditorTimeline& timeline, QWidget* parent) : QWidget(parent), m_timeline(timeline)
    {
        setObjectName(QStringLiteral("previewHandle"));
        setAccessibleName(QStringLiteral("Resize preview"));
        setFixedHeight(7);
        setCursor(Qt::SizeVerCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(0, 3, width(), 1), ZephylTheme::line());
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZephylTheme::faint());
        painter.drawRoundedRect(QRectF((width() - 36) / 2.0, 2, 36, 3), 1.5, 1.5);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Measured in global coordinates because the bar itself moves as the preview changes
        // height; positions local to the bar would shift with it and disturb the drag.
        m_from = event->globalPosition().y();
        // A drag of zero makes the timeline note the height the drag starts from, before the first
        // move arrives.
        m_timeline.dragPreview(0);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_from)
            m_timeline.dragPreview(event->globalPosition().y() - *m_from);
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        m_from.reset();
        m_timeline.endPreviewDrag();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Down && event->key() != Qt::Key_Up) {
            QWidget::keyPressEvent(event);
            return;
        }
        m_timeline.nudgePreview(event->key() == Qt::Key_Down, event->modifiers().testFlag(Qt::ShiftModifier));
        event->accept();
    }

private:
    EditorTimeline& m_timeline;
    std::optional<double> m_from;
};

EditorTimeline::EditorTimeline(PlayheadClock& clock, EditorPlaybackSkips* skips, Services services, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_skips(skips)
    , m_player(std::move(services.player))
    , m_notifications(std::move(services.notifications))
    , m_defaults(services.defaults ? services.defaults : &UserDefaults::standard())
    , m_transport(new TakeTransport(this))
    , m_loader(new SequenceLoader(this, std::move(services.build)))
{
    // The preview, the speed and volume controls and the full-screen button are all built on
    // *m_player below, so a missing player cannot be tolerated.
    assert(m_player && "the timeline needs its player");
    setObjectName(QStringLiteral("editorTimeline"));
    m_skipCuts = m_defaults->boolValue(EditorPlaybackSkips::skipCutsKey, true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* stage = new QWidget(this);
    auto* stageRow = new QHBoxLayout(stage);
    stageRow->setContentsMargins(0, 0, 0, 0);
    stageRow->setSpacing(0);
    auto* previewColumn = new QWidget(stage);
    auto* previewLayout = new QVBoxLayout(previewColumn);
    previewLayout->setContentsMargins(Space::sectionWide, Space::roomy, Space::sectionWide, Space::roomy);
    previewLayout->setSpacing(Space::large);
    m_preview = new TimelinePreview(*m_player, m_clock, previewColumn);
    previewLayout->addWidget(m_preview, 1);
    m_transportRow = buildTransportRow();
    previewLayout->addWidget(m_transportRow, 0, Qt::AlignHCenter);
    stageRow->addWidget(previewColumn, 1);
    column->addWidget(stage, 1);

    m_handle = new PreviewHandle(*this, this);
    column->addWidget(m_handle);

    auto* panel = new PaperCard(ZephylTheme::surface(), 0, Qt::transparent, this);
    panel->setObjectName(QStringLiteral("timelinePanel"));
    panel->content()->setContentsMargins(0, 0, 0, 0);
    panel->content()->setSpacing(0);
    panel->content()->addWidget(buildTools());
    panel->content()->addWidget(new HairLine(false, panel));
    m_lanes = new TimelineLanes(*this, panel);
    panel->content()->addWidget(m_lanes);
    column->addWidget(panel);

    connect(&m_clock, &PlayheadClock::msChanged, this, [this](std::uint64_t ms) {
        m_clockText->setText(playheadClockText(ms, m_in.durationMs));
    });
    // Reversing shows in the speed controls and is also part of the effects given to the view, so
    // a change of shuttle renews both.
    connect(m_transport, &TakeTransport::shuttleChanged, this, [this] {
        refreshControls();
        refreshPicture();
    });
    connect(this, &EditorTimeline::viewportChanged, this, &EditorTimeline::refreshControls);

    if (m_notifications) {
        const QPointer<EditorTimeline> self(this);
        // The callback holds a guarded pointer, not this, and ignores a note whose userInfo is not
        // an object with a string under "id".
        m_shortcuts = m_notifications->addObserver("ostrel.shortcut", [self](const Notification& note) {
            if (!self || !note.userInfo.is_object())
                return;
            const auto id = note.userInfo.find("id");
            if (id != note.userInfo.end() && id->is_string())
                self->command(id->get<std::string>());
        });
    }
    // These two reach into the preview, the speed controls and the zoom tools, so they can run
    // only when all of those are built.
    refreshPicture();
    refreshControls();
}

EditorTimeline::~EditorTimeline()
{
    // The observer goes first, so no shortcut arrives during the teardown. leaveScreen() still
    // uses the transport and the player and so has to come before the deletions.
    if (m_notifications)
        m_notifications->removeObserver(m_shortcuts);
    if (m_onScreen)
        leaveScreen();
    // Everything that holds the player goes before it does (the player is a member; children
    // would otherwise outlive it).
    delete m_loader;
    delete m_transport;
    // Guarded pointers turn null when their widget dies, and deleting null does nothing, so a
    // child that went along with an earlier one is not deleted twice.
    std::vector<QPointer<QWidget>> children;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        children.emplace_back(child);
    for (const auto& child : children)
        delete child.data(); // one may take another with it
}

QWidget* EditorTimeline::buildTransportRow()
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("transportRow"));
    m_transportGrid = new QGridLayout(row);
    m_transportGrid->setContentsMargins(0, 0, 0, 0);
    m_transportGrid->setHorizontalSpacing(Space::large);
    m_transportGrid->setVerticalSpacing(Space::small);
    m_clockText = new QLabel(row);
    m_clockText->setObjectName(QStringLiteral("playheadClock"));
    m_clockText->setTextFormat(Qt::RichText);
    m_clockText->setFont(ZephylTheme::monoFont(13));
    fitClock();
    m_clockText->setText(playheadClockText(m_clock.ms(), 0));
    m_buttons = new QWidget(row);
    auto* layout = new QHBoxLayout(m_buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::large);
    auto* back = iconButton(KitSymbol::backwardEnd, 30, 15, QStringLiteral("Back to the start"), QStringLiteral("Back to the start"), row);
    back->setObjectName(QStringLiteral("backToStart"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        seek(0);
        // seek() moves the player and the clock but does not call onPlayhead itself, so the button
        // tells the page.
        if (callbacks.onPlayhead)
            callbacks.onPlayhead(0, true);
    });
    layout->addWidget(back);
    m_speed = new TakeSpeedControls(m_menuRate, false, *m_player, row);
    connect(m_speed, &TakeSpeedControls::playPressed, this, &EditorTimeline::pressPlay);
    connect(m_speed, &TakeSpeedControls::ratePicked, this, &EditorTimeline::pickSpeed);
    layout->addWidget(m_speed);
    auto* end = iconButton(KitSymbol::forwardEnd, 30, 15, QStringLiteral("To the end"), QStringLiteral("To the end"), row);
    end->setObjectName(QStringLiteral("toTheEnd"));
    connect(end, &QAbstractButton::clicked, this, [this] {
        const auto length = m_in.durationMs;
        seek(length);
        if (callbacks.onPlayhead)
            callbacks.onPlayhead(length, true);
    });
    layout->addWidget(end);
    m_volumeBox = new QWidget(row);
    QWidget* volume = m_volumeBox;
    auto* volumeLayout = new QHBoxLayout(volume);
    volumeLayout->setContentsMargins(0, 0, 0, 0);
    volumeLayout->setSpacing(Space::medium);
    volumeLayout->addStretch(1);
    m_volume = new TakeVolumeControls(m_loudness, *m_player, volume);
    connect(m_volume, &TakeVolumeControls::picked, this, &EditorTimeline::pickVolume);
    volumeLayout->addWidget(m_volume);
    // Only a starting width; fitTransport() sets it again from the volume controls' size once the
    // room is known.
    volume->setFixedWidth(volume->minimumSizeHint().width());
    m_fullscreen = new TakeFullscreenButton(*m_player, row);
    placeTransport(true);
    return row;
}

void EditorTimeline::placeTransport(bool oneLine)
{
    // The empty grid lets the first call through whatever m_transportOneLine holds. Later the
    // parts are moved only when the shape changes, while the column widths below are renewed on
    // each call, because the clock and the volume can change width without a change of shape.
    if (m_transportGrid->count() == 0 || oneLine != m_transportOneLine) {
        m_transportOneLine = oneLine;
        for (QWidget* part : {static_cast<QWidget*>(m_clockText), m_buttons, m_volumeBox, static_cast<QWidget*>(m_fullscreen)})
            m_transportGrid->removeWidget(part);
        // One line: the clock, the buttons centred between it and the volume with the full-screen
        // button. Short of room: the buttons centred on a line of their own with the full-screen
        // button at its end, above the clock and the volume.
        if (oneLine) {
            m_transportGrid->addWidget(m_clockText, 0, 0);
            m_transportGrid->addWidget(m_buttons, 0, 1, Qt::AlignHCenter);
            m_transportGrid->addWidget(m_volumeBox, 0, 2, Qt::AlignRight);
            m_transportGrid->addWidget(m_fullscreen, 0, 3);
        } else {
            m_transportGrid->addWidget(m_buttons, 0, 0, 1, 2, Qt::AlignHCenter);
            m_transportGrid->addWidget(m_fullscreen, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
            m_transportGrid->addWidget(m_clockText, 1, 0);
            m_transportGrid->addWidget(m_volumeBox, 1, 1, Qt::AlignRight);
        }
    }
    // The sides follow the clock's width, which grows for a take of an hour or more.
    const int spacing = m_transportGrid->horizontalSpacing();
    const int corner = spacing + m_fullscreen->sizeHint().width();
    // With a clock of 140, a volume box of 100, a full-screen button of 30 and a spacing of 12,
    // the corner is 42 and the side max(140, 142) = 142. Column 0 gets 142 and column 2 gets 100,
    // which with the corner makes 142 again.
    const int side = std::max(m_clockText->width(), m_volumeBox->width() + corner);
    m_transportGrid->setColumnStretch(1, oneLine ? 1 : 0);
    // On one line the sides are as wide as each other, so the buttons between them stand centred.
    m_transportGrid->setColumnMinimumWidth(0, oneLine ? side : 0);
    m_transportGrid->setColumnMinimumWidth(2, oneLine ? side - corner : 0);
}

void EditorTimeline::fitClock()
{
    // Room for any time up to the length on both sides, and at least for a take under an hour, so the
    // clock keeps its width while it runs; from the hour on it reads "1:00:00.0".
    QString longest = pageText(PlayheadText::tenths(m_in.durationMs));
    // Every digit is measured as a zero, so the width depends on the form of the time and not on
    // its digits: "1:23:45.6" is measured as "0:00:00.0".
    for (QChar& character : longest) {
        if (character.isDigit())
            character = QLatin1Char('0');
    }
    const QFontMetricsF metrics(m_clockText->font());
    const double width = std::max(metrics.horizontalAdvance(QStringLiteral("00:00.0 / 00:00.0")),
        metrics.horizontalAdvance(longest + QStringLiteral(" / ") + longest));
    m_clockText->setFixedWidth(static_cast<int>(std::ceil(width)));
}

// Works from the outside in: the room in the column, then the volume's width within it, then what
// each arrangement needs, and last the choice between them. It relies on the clock's width, so
// present() calls fitClock() first.
void EditorTimeline::fitTransport()
{
    const int room = m_transportRow->parentWidget()->contentsRect().width()
        - m_transportRow->parentWidget()->layout()->contentsMargins().left()
        - m_transportRow->parentWidget()->layout()->contentsMargins().right();
    const int spacing = m_transportGrid->horizontalSpacing();
    const int corner = m_fullscreen->sizeHint().width() + spacing;
    // Short of room for the clock at its widest and the volume side by side, the volume's slider
    // gives way, so no digit of the clock lies under it.
    m_volume->fitWidth(room - m_clockText->width() - spacing);
    // The box takes the new width here because the sums below read m_volumeBox->width().
    m_volumeBox->setFixedWidth(m_volume->sizeHint().width());
    const int oneLine
        = 2 * std::max(m_clockText->width(), m_volumeBox->width() + corner) + m_buttons->sizeHint().width() + 2 * spacing;
    // The corner counts twice because the buttons are centred: the full-screen button needs its
    // space on the right, and the same must stay free on the left.
    const int twoLines = std::max(m_clockText->width() + spacing + m_volumeBox->width(), m_buttons->sizeHint().width() + 2 * corner);
    // No narrower than its parts: a row held to the picture's width laid its buttons over the clock.
    const int cap = static_cast<int>(std::floor(m_in.previewPx * 16.0 / 9.0));
    // Take a clock of 140, a volume of 100, a corner of 42, buttons of 200 and a spacing of 12:
    // one line needs 284 + 200 + 24 = 508, two lines need 284. At a preview height of 360 the cap
    // is 640, so a room of 700 gives 640 and one line, and a room of 400 gives two lines.
    const int width = std::min(room, std::max(cap, twoLines));
    placeTransport(width >= oneLine);
    // The limit never falls below what the chosen arrangement needs, even where the room is
    // smaller.
    m_transportRow->setMaximumWidth(std::max(width, width >= oneLine ? oneLine : twoLines));
}

void EditorTimeline::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTransport();
}

QWidget* EditorTimeline::buildTools()
{
    auto* tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("timelineTools"));
    tools->setFixedHeight(40);
    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(Space::largeWide, 0, Space::largeWide, 0);
    row->setSpacing(Space::tight);
    m_skipToggle = new KitToggle(KitToggle::Kind::checkBox, QStringLiteral("Skip cut parts"), tools);
    m_skipToggle->setObjectName(QStringLiteral("skipCuts"));
    m_skipToggle->setFont(ZephylTheme::font(12));
    m_skipToggle->setToolTip(QStringLiteral("Skip removed ranges during forward playback. Turn off to hear cut parts."));
    m_skipToggle->setOn(m_skipCuts);
    connect(m_skipToggle, &KitToggle::toggleRequested, this, &EditorTimeline::setSkipCuts);
    row->addWidget(m_skipToggle);
    row->addStretch(1);

    auto* zoom = new QWidget(tools);
    auto* zoomRow = new QHBoxLayout(zoom);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    zoomRow->setSpacing(Space::small);
    const QString outTip = saidText("Zoom out (Command-scroll or pinch on the lanes)");
    m_zoomOut = iconButton(KitSymbol::magnifyMinus, 26, 12, QStringLiteral("Zoom out"), outTip, zoom);
    m_zoomOut->setObjectName(QStringLiteral("zoomOut"));
    connect(m_zoomOut, &QAbstractButton::clicked, this, [this] { zoomBy(zoomOutFactor); });
    zoomRow->addWidget(m_zoomOut);
    m_zoomSlider = new PaperSlider(0, 0, 1, 0, ZephylTheme::signal(), QStringLiteral("Timeline zoom"), zoom);
    m_zoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    // Shorter where the room is short, so the zoom buttons and the readout keep theirs.
    m_zoomSlider->setMinimumWidth(32);
    m_zoomSlider->setMaximumWidth(110);
    // The slider only asks. zoomToSlider() changes the viewport, and refreshControls() then sets
    // the slider from the zoom that came of it.
    connect(m_zoomSlider, &PaperSlider::valueRequested, this, &EditorTimeline::zoomToSlider);
    zoomRow->addWidget(m_zoomSlider);
    const QString inTip = saidText("Zoom in (Command-scroll or pinch on the lanes)");
    m_zoomIn = iconButton(KitSymbol::magnifyPlus, 26, 12, QStringLiteral("Zoom in"), inTip, zoom);
    m_zoomIn->setObjectName(QStringLiteral("zoomIn"));
    connect(m_zoomIn, &QAbstractButton::clicked, this, [this] { zoomBy(TimelineViewport::buttonStep); });
    zoomRow->addWidget(m_zoomIn);
    m_fit = new KitButton(QStringLiteral("Fit"), TagChipStyle{false, 24, 9, 6}, zoom);
    m_fit->setObjectName(QStringLiteral("zoomFit"));
    m_fit->setAccessibleName(QStringLiteral("Fit timeline"));
    m_fit->setToolTip(QStringLiteral("Show the whole edit"));
    connect(m_fit, &QAbstractButton::clicked, this, [this] { setViewport(TimelineViewport::fit()); });
    zoomRow->addWidget(m_fit);
    m_readout = new QLabel(zoom);
    m_readout->setObjectName(QStringLiteral("zoomReadout"));
    m_readout->setFont(ZephylTheme::monoFont(11));
    QPalette palette = m_readout->palette();
    palette.setColor(QPalette::WindowText, ZephylTheme::faint());
    m_readout->setPalette(palette);
    m_readout->setFixedWidth(44);
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    zoomRow->addWidget(m_readout);
    row->addWidget(zoom);
    return tools;
}

bool EditorTimeline::layered() const
{
    return m_in.sequence && SequencePlayer::needsLayeredPlayback(*m_in.sequence);
}

void EditorTimeline::present(Inputs inputs)
{
    // The new inputs must be in place first, since the helpers called below read m_in; the old
    // ones are kept only to find what changed.
    const Inputs before = std::exchange(m_in, std::move(inputs));
    m_preview->setMaximumHeight(m_in.previewPx);
    fitClock();
    fitTransport();
    m_handle->setAccessibleDescription(QString::number(m_in.previewPx));
    m_preview->caption()->setLines(m_in.captions);
    // Off screen the inputs are merely stored. comeOnScreen() takes the length, the playhead and
    // the item from them later.
    if (m_onScreen) {
        // A layered item has the clicks and motion drawn into its frames, so a change to them
        // needs a new item. Otherwise the view draws them, and refreshPicture() below is enough
        // without a reload.
        const bool effectsChanged = before.clicks != m_in.clicks || before.motion != m_in.motion;
        if (before.video != m_in.video || !(before.sequence == m_in.sequence) || (effectsChanged && layered()))
            showItem(m_in.video);
        // The serial asks for the seek, not a changed time: asking twice for the same moment seeks
        // twice, and a playhead that merely moved along does not make the player jump.
        if (before.seekSerial != m_in.seekSerial)
            seek(m_in.playheadMs);
        if (before.durationMs != m_in.durationMs) {
            m_clock.durationMs = m_in.durationMs;
            m_viewport = m_viewport.clamped(m_in.durationMs, m_laneWidth);
        }
        // Only a change in the page's wish acts on the player, so presenting the same value again
        // does not undo a play or pause made with the keys or the buttons.
        if (before.playing != m_in.playing) {
            if (m_in.playing)
                m_transport->play(m_menuRate, *m_player);
            else
                m_transport->pause(*m_player);
        }
    }
    m_clockText->setText(playheadClockText(m_clock.ms(), m_in.durationMs));
    refreshPicture();
    refreshControls();
    m_lanes->rebuild();
}

void EditorTimeline::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After a minimised window returns, m_onScreen is still true, because hideEvent() leaves it
    // alone then, and the item is not loaded a second time.
    if (!m_onScreen)
        comeOnScreen();
}

void EditorTimeline::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A window that is only minimised keeps its timeline attached.
    if (!event->spontaneous() && m_onScreen)
        leaveScreen();
}

void EditorTimeline::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Keeps the focus right between two calls of present(); command() reads it to decide whether a
    // shortcut is meant for this timeline.
    if (event->type() == QEvent::ActivationChange)
        m_in.focused = isActiveWindow();
}

void EditorTimeline::comeOnScreen()
{
    m_onScreen = true;
    if (m_skips)
        m_skips->enabled = m_skipCuts;
    // The clock gets its length before it starts to follow the player, and the item comes last,
    // when the clock is already listening.
    m_clock.durationMs = m_in.durationMs;
    const QPointer<EditorTimeline> self(this);
    m_clock.follow(*m_player, [self](std::uint64_t ms) {
        if (self && self->callbacks.onPlayhead)
            self->callbacks.onPlayhead(ms, true);
    });
    showItem(m_in.video);
}

void EditorTimeline::leaveScreen()
{
    // Beginning a new load without starting one makes the tickets given out before stale, so a
    // composition that is still being built is dropped by install() and not put into a player that
    // is off screen. The clock's time goes along as the wanted playhead.
    m_onScreen = false;
    if (m_skips)
        m_skips->stop();
    (void)m_loads.begin(m_clock.ms());
    m_transport->pause(*m_player);
    m_clock.stop();
    // The item's decoders, their threads and pictures go while the timeline is away; coming back
    // opens it again at the playhead.
    m_player->removeItem();
}

void EditorTimeline::showItem(const std::optional<std::filesystem::path>& url)
{
    // Skipping stops before the item changes and follows the player again only after the new item
    // is in and the seek has been asked for, so it does not act on the old item's playback
    // meanwhile.
    if (m_skips)
        m_skips->stop();
    m_transport->forgetStep();
    // The ticket is taken for plain files too. Otherwise a composition asked for earlier could
    // finish late and replace the file.
    const int ticket = m_loads.begin(m_in.playheadMs);
    if (m_in.sequence && m_in.sequence->playsAsComposition()) {
        m_transport->pause(*m_player);
        const QPointer<EditorTimeline> self(this);
        // The loader answers through the callback, and the player keeps what it has until then,
        // paused. The ticket comes back with the item, so install() can tell an answer that was
        // overtaken.
        m_loader->load(ticket, *m_in.sequence, [self](int done, std::optional<SequenceItem> item) {
            if (self)
                self->install(done, std::move(item));
        });
        return;
    }
    m_preview->setNothingToPlay(false);
    if (!url) {
        m_transport->pause(*m_player);
        m_player->removeItem();
        return;
    }
    // A compositor set for an earlier item is cleared before the file goes in, since a plain file
    // is played without one.
    m_player->setCompositor({});
    m_player->replace(*url);
    // Paused before the seek because seek() looks at the rate: a moving player would be set going
    // again.
    m_transport->pause(*m_player);
    seek(m_in.playheadMs);
    if (m_skips)
        m_skips->follow(*m_player);
}

void EditorTimeline::install(int ticket, std::optional<SequenceItem> item)
{
    // Answers can come after a newer load has begun or the timeline has left the screen; those are
    // dropped before they touch the player or the note.
    if (!m_loads.isCurrent(ticket))
        return;
    if (!item) {
        // Nothing to play at all: black and a note, never the picture of what was shown before.
        m_transport->pause(*m_player);
        m_player->removeItem();
        m_preview->setNothingToPlay(true);
        return;
    }
    m_preview->setNothingToPlay(false);
    SequenceLoader::install(*m_player, *item);
    m_transport->pause(*m_player);
    // Uses the playhead kept with the load, which seek() updates. If loading began at 2000 ms and
    // the user went to 5000 ms meanwhile, the item opens at 5000.
    seek(m_loads.playheadMs());
    if (m_skips)
        m_skips->follow(*m_player);
}

void EditorTimeline::beginNavigation(std::int64_t& serial)
{
    if (!m_skips)
        return;
    // Each seek or step takes the next serial, and endNavigation() clears the flag only for the
    // newest. With seeks 4 and 5 under way, the end of 4 changes nothing and the end of 5 clears
    // it. Without skips the caller's serial stays as it was.
    serial = ++m_skips->navigationSerial;
    m_skips->navigating = true;
}

void EditorTimeline::endNavigation(std::int64_t serial)
{
    if (m_skips && m_skips->navigationSerial == serial)
        m_skips->navigating = false;
}

void EditorTimeline::seek(std::uint64_t ms)
{
    // Noted first, so that a composition still loading opens at this time and not at the one it
    // was asked for with.
    m_loads.want(ms);
    m_transport->forgetStep();
    const float rate = m_player->rate();
    if (rate == 0)
        m_transport->pause(*m_player);
    // The clock and the lanes go to the target now; the player's own seek reports its end later,
    // through the callback.
    m_clock.pin(ms);
    setViewport(m_viewport.revealing(ms, m_in.durationMs, m_laneWidth));
    std::int64_t serial = 0;
    beginNavigation(serial);
    const QPointer<EditorTimeline> self(this);
    m_player->seek(EditorPlayhead::seconds(ms), [self, serial](MediaPlayer::ItemId, bool) {
        if (self)
            self->endNavigation(serial);
    });
    // A player that was moving goes on at the menu rate, not at the rate read above. A seek during
    // reverse play therefore does not continue in reverse.
    if (rate != 0)
        m_player->setRate(m_menuRate);
}

void EditorTimeline::pressSpace()
{
    const TakeSpeedStep step = m_transport->pressSpace(m_menuRate, *m_player);
    // A press that stops playback leaves the menu rate alone, so the next play uses the same
    // speed.
    if (!step.playing)
        return;
    m_menuRate = step.speed.value;
    refreshControls();
}

void EditorTimeline::pressPlay(bool playing)
{
    // The flag is the state before the press, so true means that the press should pause.
    if (playing)
        m_transport->pause(*m_player);
    else
        m_transport->play(m_menuRate, *m_player);
}

void EditorTimeline::stepFrame(bool forward)
{
    // Read before the step, because the step may change the shuttle and its answer arrives later.
    const bool reversing = m_transport->shuttle().value < 0;
    std::int64_t serial = 0;
    beginNavigation(serial);
    const QPointer<EditorTimeline> self(this);
    m_transport->step(forward, *m_player, [self, reversing, serial](std::optional<double> seconds) {
        if (!self)
            return;
        // The page hears of the new frame only when the step gave a time and did not start from
        // reverse play. The navigation is ended in either case, or skipping would stay held back.
        if (seconds && !reversing && self->callbacks.onPlayhead)
            self->callbacks.onPlayhead(EditorPlayhead::ms(*seconds, self->m_in.durationMs), false);
        self->endNavigation(serial);
    });
}

void EditorTimeline::shuttle(const std::string& command)
{
    if (command == "shuttle-forward") {
        // The speed reached by shuttling forward becomes the menu rate, so the controls show it
        // and the next play uses it. Reverse leaves the menu rate as it is, ready for forward
        // play.
        m_menuRate = m_transport->shuttleForward(*m_player);
        refreshControls();
    } else if (command == "shuttle-reverse") {
        m_transport->reverse(*m_player);
    } else if (command == "shuttle-pause") {
        m_transport->pause(*m_player);
    }
}

void EditorTimeline::pickSpeed(float rate, bool playing)
{
    // The rate is kept even when nothing plays; pressPlay() uses it the next time.
    m_menuRate = rate;
    if (playing)
        m_transport->play(rate, *m_player);
    refreshControls();
}

void EditorTimeline::pickVolume(float level)
{
    // The player and the slider both get the adjusted level, so what is shown agrees with what is
    // set.
    m_loudness = TakeVolume::level(level);
    m_player->setVolume(m_loudness);
    m_volume->setLevel(m_loudness);
}

void EditorTimeline::setSkipCuts(bool on)
{
    m_skipCuts = on;
    // Stored under the key that the constructor reads, where a value that was never stored counts
    // as on.
    m_defaults->setValue(EditorPlaybackSkips::skipCutsKey, on);
    if (m_skips)
        m_skips->enabled = on;
    m_skipToggle->setOn(on);
}

void EditorTimeline::command(const std::string& id)
{
    // Shortcuts arrive as notifications and not as key events for this widget, so a timeline in an
    // inactive window or off screen has to turn them away itself. An id that is not listed below
    // does nothing.
    if (!m_in.focused || !m_onScreen)
        return;
    if (id == "player-play")
        pressSpace();
    else if (id == "shuttle-forward" || id == "shuttle-reverse" || id == "shuttle-pause")
        shuttle(id);
    else if (id == "frame-back")
        stepFrame(false);
    else if (id == "frame-forward")
        stepFrame(true);
}

std::vector<TakeSpans::Span> EditorTimeline::takeSpans() const
{
    std::vector<TakeSpans::Span> spans;
    // An edit without a sequence, or with a single take, gives no spans; otherwise there is one
    // for each take, in the sequence's order.
    if (!m_in.sequence || m_in.sequence->isSingle())
        return spans;
    for (const auto& take : m_in.sequence->takes)
        spans.push_back({take.startMs, take.endMs()});
    return spans;
}

void EditorTimeline::setViewport(const TimelineViewport& viewport)
{
    // Calls that change nothing send no signal, so the controls are not refreshed for them. Seeks
    // come through here often without moving the viewport.
    if (viewport.zoom == m_viewport.zoom && viewport.offset == m_viewport.offset)
        return;
    m_viewport = viewport;
    emit viewportChanged();
}

void EditorTimeline::noteLaneWidth(double stackWidth)
{
    const double width = TimelineLaneKit::laneWidth(stackWidth);
    if (width == m_laneWidth)
        return;
    m_laneWidth = width;
    m_viewport = m_viewport.clamped(m_in.durationMs, width);
    // Sent even when the clamped viewport is the same as before, because the highest zoom and the
    // slider's position depend on the lane width as well.
    emit viewportChanged();
}

double EditorTimeline::zoomAnchor() const
{
    return TimelineLaneKit::zoomAnchor(m_viewport, m_clock.ms(), m_in.durationMs, m_laneWidth);
}

void EditorTimeline::zoomBy(double factor)
{
    // The zoom is made around the anchor that the lane kit works out from the viewport and the
    // playhead, and the slider uses the same one.
    setViewport(m_viewport.zoomedBy(factor, zoomAnchor(), m_in.durationMs, m_laneWidth));
}

void EditorTimeline::zoomToSlider(double value)
{
    const double zoom = TimelineViewport::zoomForSlider(value, m_in.durationMs, m_laneWidth);
    setViewport(m_viewport.zoomed(zoom, zoomAnchor(), m_in.durationMs, m_laneWidth));
}

bool EditorTimeline::laneEvent(const TimelineLaneKit::LaneInput& input, double laneX)
{
    const auto next = TimelineLaneKit::laneEvent(input, laneX, m_viewport, m_in.durationMs, m_laneWidth);
    // False tells the caller that the input changed nothing here; a returned viewport counts as
    // handled even if it equals the present one.
    if (!next)
        return false;
    setViewport(*next);
    return true;
}

void EditorTimeline::dragBar(double translation)
{
    // The translation is counted from the start of the drag, so the offset at that moment is kept
    // and added to. Adding to the present offset would count the earlier movement again with each
    // event.
    if (!m_barStart)
        m_barStart = m_viewport.offset;
    // A width under 1, as before the lanes have been laid out, counts as 1, so the division below
    // stays defined.
    const double width = m_laneWidth < 1 ? 1 : m_laneWidth;
    const double content = m_viewport.contentWidth(m_laneWidth);
    // The bar stands for the whole content, so its movement is scaled up: with lanes of 600 and
    // content of 1800, dragging it by 50 moves the offset by 150.
    setViewport(TimelineViewport{m_viewport.zoom, *m_barStart + content / width * translation}.clamped(m_in.durationMs, m_laneWidth));
}

void EditorTimeline::endBarDrag()
{
    // Without this the next drag would start from the offset of the last one.
    m_barStart.reset();
}

void EditorTimeline::dragPreview(double dy)
{
    // The height is noted once per drag, because present() brings new values of previewPx while
    // the drag goes on and dy is counted from its start.
    if (!m_draggingPreview) {
        m_draggingPreview = true;
        m_dragStart = m_in.previewPx;
    }
    // The timeline does not resize the preview itself. It proposes a height to the page, and the
    // change takes effect when present() brings it back.
    if (callbacks.onPreview)
        callbacks.onPreview(EditorStage::draggedPreview(m_dragStart, dy));
}

void EditorTimeline::endPreviewDrag()
{
    m_draggingPreview = false;
}

void EditorTimeline::nudgePreview(bool down, bool shift)
{
    if (callbacks.onPreview)
        callbacks.onPreview(EditorStage::nudgedPreview(m_in.previewPx, down, shift));
}

void EditorTimeline::refreshPicture()
{
    PlaybackView::Effects effects;
    effects.manualRate = m_menuRate;
    effects.reversing = m_transport->shuttle().value < 0;
    if (layered()) {
        // The layered item draws the zooms, looks and captions into its own frames; only speed
        // ramps are left for the view.
        for (const auto& instance : m_in.motion) {
            if (instance.preset == "speed-ramp")
                effects.motion.push_back(instance);
        }
    } else {
        // Without a layered item the view draws everything itself, so it gets the clicks, all the
        // motion and the spans of the takes.
        effects.events = m_in.clicks;
        effects.motion = m_in.motion;
        effects.spans = takeSpans();
    }
    m_preview->view()->present(*m_player, std::move(effects));
}

void EditorTimeline::refreshControls()
{
    const bool reversing = m_transport->shuttle().value < 0;
    m_speed->setMenuRate(m_menuRate);
    m_speed->setReversing(reversing);
    const double most = TimelineViewport::maxZoom(m_in.durationMs, m_laneWidth);
    // Until there are a length and a lane width, the limit for zooming in below is 0.999, so at
    // zoom 1 the button is disabled.
    const bool usable = m_in.durationMs > 0 && std::isfinite(m_laneWidth) && m_laneWidth > 0;
    const double zoom = m_viewport.zoom;
    m_zoomOut->setEnabled(zoom > zoomedLimit);
    m_fit->setEnabled(zoom > zoomedLimit);
    // The small margin lets a zoom that rounding left just under the highest count as having
    // reached it: with a highest zoom of 8 the button is disabled from 7.999 on.
    m_zoomIn->setEnabled(zoom < (usable ? most - 0.001 : 0.999));
    m_zoomSlider->setEnabled(most > 1);
    m_zoomSlider->setValue(TimelineViewport::sliderValue(zoom, m_in.durationMs, m_laneWidth));
    m_zoomSlider->setAccessibleDescription(pageText(fmt::format("{:.1f} times", zoom)));
    m_readout->setText(pageText(fmt::format("{:.1f}×", zoom)));
}

} // namespace ostrel
