#include "Pages/Record/SourceStrip.hpp"

#include "App/SourceCards.hpp"
#include "App/StudioChrome.hpp"
#include "Capture/CameraMicFeed.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/Paper.hpp"
#include "Kit/PopoverPlace.hpp"
#include "Pages/ActiveWindowTimer.hpp"
#include "Pages/PageText.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <array>

namespace ostrel {

namespace {

constexpr std::array<double, 5> barHeights {8, 14, 22, 17, 11};
constexpr double barWidth = 3;
constexpr double barGap = 2;
constexpr double barBox = 26;
constexpr double cardHeight = 72;
// Two rows of cards in the strip's height, where the strip is too narrow for one.
constexpr double compactCardHeight = 52;
constexpr double stripHeight = 124;
constexpr int framesPerSecond = 30;
// The system-sound card's least width in one row.
constexpr int systemAudioWidth = 176;

QLabel* label(const QFont& font, QWidget* parent)
{
    auto* text = new QLabel(parent);
    text->setFont(font);
    return text;
}

void setInk(QLabel& label, const QColor& color)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

QFont kindFont()
{
    QFont font = ZephylTheme::font(11, ZephylTheme::Weight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.88);
    font.setCapitalization(QFont::AllUppercase);
    return font;
}

// The narrowest width that holds `text` on two lines broken between words.
int twoLineWidth(const QFontMetrics& metrics, const QString& text)
{
    const QStringList words = text.split(' ');
    int narrowest = metrics.horizontalAdvance(text);
    for (qsizetype split = 1; split < words.size(); ++split)
        narrowest = std::min(narrowest,
            std::max(metrics.horizontalAdvance(words.mid(0, split).join(' ')),
                metrics.horizontalAdvance(words.mid(split).join(' '))));
    return narrowest + 2;
}

QFont nameFont()
{
    return ZephylTheme::font(14, ZephylTheme::Weight::medium);
}

// A picker's popover: built when it opens, gone when it closes.
QWidget* openPopover(QWidget& card, const PickerFactory& picker)
{
    auto* popover = new QWidget(&card, Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setObjectName("sourcePopover");
    popover->setAutoFillBackground(true);
    QPalette palette = popover->palette();
    palette.setColor(QPalette::Window, ZephylTheme::surface());
    palette.setColor(QPalette::Highlight, ZephylTheme::cyan());
    popover->setPalette(palette);
    auto* frame = new QVBoxLayout(popover);
    frame->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(popover);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setFixedWidth(300 + 32);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Space::largeWide, Space::largeWide, Space::largeWide, Space::largeWide);
    column->setSpacing(Space::regular);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    if (picker)
        column->addWidget(picker(content));
    scroll->setWidget(content);
    frame->addWidget(scroll);
    content->adjustSize();
    const int height = std::min(460, content->sizeHint().height());
    popover->resize(content->width() + scroll->verticalScrollBar()->sizeHint().width(), height);
    // Above the card: the strip sits at the bottom of the window.
    popover->move(PopoverPlace::beside(card, popover->size(), PopoverPlace::Side::above, 6));
    popover->show();
    return popover;
}

} // namespace

LevelBars::LevelBars(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("levelBars");
    setFixedSize(static_cast<int>(barWidth * 5 + barGap * 4), static_cast<int>(barBox));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LevelBars::setLevel(double level)
{
    const int lit = static_cast<int>(LevelMeters::litBars(level, 5));
    if (lit == m_lit)
        return;
    m_lit = lit;
    update();
}

void LevelBars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int bar = 0; bar < 5; ++bar) {
        const double height = barHeights[static_cast<std::size_t>(bar)];
        painter.setBrush(bar < m_lit ? ZephylTheme::signal() : Paper::track());
        painter.drawRoundedRect(QRectF(bar * (barWidth + barGap), barBox - height, barWidth, height), 2, 2);
    }
}

SourceGlyph::SourceGlyph(KitSymbol symbol, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
{
    setFixedSize(34, 34);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SourceGlyph::setState(KitSymbol symbol, bool on)
{
    if (symbol == m_symbol && on == m_on)
        return;
    m_symbol = symbol;
    m_on = on;
    update();
}

void SourceGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_on ? ZephylTheme::withOpacity(ZephylTheme::signal(), 0.14) : ZephylTheme::surface());
    painter.drawRoundedRect(QRectF(rect()), 9, 9);
    KitSymbols::draw(painter, m_symbol, QRectF(rect()), 15, m_on ? ZephylTheme::signal() : ZephylTheme::faint(),
        ZephylTheme::Weight::medium);
}

SourceCard::SourceCard(KitSymbol symbol, PickerFactory picker, QWidget* parent)
    : QAbstractButton(parent)
    , m_picker(std::move(picker))
    , m_glyph(new SourceGlyph(symbol, this))
    , m_kind(label(kindFont(), this))
    , m_name(label(nameFont(), this))
    , m_bars(new LevelBars(this))
{
    setFixedHeight(static_cast<int>(cardHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::large, 0, Space::large, 0);
    row->setSpacing(Space::mediumWide);
    row->addWidget(m_glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::lines);
    texts->addStretch(1);
    texts->addWidget(m_kind);
    texts->addWidget(m_name);
    texts->addStretch(1);
    setInk(*m_kind, ZephylTheme::muted());
    m_name->setMinimumWidth(20);
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* inner = new QHBoxLayout;
    inner->setSpacing(Space::small);
    inner->addLayout(texts, 1);
    inner->addWidget(m_bars);
    row->addLayout(inner, 1);
    connect(this, &QAbstractButton::clicked, this, &SourceCard::togglePopover);
}

// Worked out from the parts rather than read from the layout, which holds a compact card's smaller
// parts while the strip asks whether one row would hold them again.
int SourceCard::rowWidth() const
{
    const int texts = std::max(m_kind->minimumSizeHint().width(), m_name->minimumWidth());
    const int bars = m_bars->isHidden() ? 0 : Space::small + m_bars->width();
    return 2 * Space::large + m_glyph->width() + Space::mediumWide + texts + bars;
}

void SourceCard::setCompact(bool compact)
{
    setFixedHeight(static_cast<int>(compact ? compactCardHeight : cardHeight));
    m_glyph->setVisible(!compact);
}

void SourceCard::setState(const QString& kind, const QString& name, bool on, std::optional<double> level, int nameLines)
{
    Shown shown {kind, name, on, level, m_name->width(), nameLines};
    if (m_shown == shown)
        return;
    m_shown = std::move(shown);
    m_glyph->setState(m_glyph->symbol(), on);
    m_kind->setText(kind);
    m_name->setProperty("fullText", name);
    // Shortened to the room the card has now and again whenever the card is resized.
    // A sentence of two lines takes the room it needs to be read whole; a name takes what is left.
    m_name->setMinimumWidth(nameLines > 1 ? twoLineWidth(m_name->fontMetrics(), name) : 20);
    setElidedText(*m_name, name, Qt::ElideRight, nameLines);
    setInk(*m_name, on ? ZephylTheme::text() : ZephylTheme::muted());
    m_bars->setVisible(level.has_value());
    if (level)
        m_bars->setLevel(*level);
    setAccessibleName(QString::fromStdString(SourceCards::accessibleLabel(kind.toStdString(), name.toStdString())));
    setAccessibleDescription(QString::fromStdString(SourceCards::accessibleHint(kind.toStdString())));
    setProperty("accessibleValue", QString::fromStdString(SourceCards::accessibleValue(level)));
}

QString SourceCard::kind() const
{
    return m_kind->text();
}

QString SourceCard::name() const
{
    return m_name->property("fullText").toString();
}

void SourceCard::togglePopover()
{
    if (m_popover) {
        m_popover->close();
        return;
    }
    m_popover = openPopover(*this, m_picker);
}

void SourceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::roundedCard(painter, QRectF(rect()), 12, m_hovering ? ZephylTheme::raised() : ZephylTheme::surface(),
        ZephylTheme::line());
}

void SourceCard::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    update();
}

void SourceCard::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

SystemAudioCard::SystemAudioCard(QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(new SourceGlyph(KitSymbol::speakerSlash, this))
    , m_kind(label(kindFont(), this))
    , m_stateLine(label(nameFont(), this))
    , m_bars(new LevelBars(this))
{
    setObjectName("systemAudioCard");
    // At least 176 wide, and wider when its level bars show, so its kind is never cut.
    setFixedHeight(static_cast<int>(cardHeight));
    setMinimumWidth(systemAudioWidth);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName("System audio");
    m_kind->setText("System audio");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::large, 0, Space::section, 0);
    row->setSpacing(Space::mediumWide);
    row->addWidget(m_glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::lines);
    texts->addStretch(1);
    texts->addWidget(m_kind);
    texts->addWidget(m_stateLine);
    texts->addStretch(1);
    row->addLayout(texts);
    row->addWidget(m_bars);
    row->addStretch(1);
    setState(State::off, std::nullopt);
}

void SystemAudioCard::setCompact(bool compact)
{
    setFixedHeight(static_cast<int>(compact ? compactCardHeight : cardHeight));
    setMinimumWidth(compact ? 0 : systemAudioWidth);
    m_glyph->setVisible(!compact);
}

void SystemAudioCard::setState(State state, std::optional<double> level)
{
    m_bars->setVisible(level.has_value());
    if (level)
        m_bars->setLevel(*level);
    // Called at every meter tick: the card itself is drawn again only when its state changes.
    if (m_state == state)
        return;
    m_state = state;
    const bool on = state == State::on;
    m_glyph->setState(on ? KitSymbol::speakerWave : KitSymbol::speakerSlash, on);
    setInk(*m_kind, on ? ZephylTheme::muted() : ZephylTheme::faint());
    m_stateLine->setText(stateText());
    setInk(*m_stateLine, on ? ZephylTheme::text() : ZephylTheme::muted());
    setAccessibleDescription(state == State::waiting ? "The system sound went away. Waiting for it to come back."
                                                     : stateText());
    update();
}

QString SystemAudioCard::stateText() const
{
    switch (m_state.value_or(State::off)) {
    case State::off: return "Off";
    case State::on: return "On";
    case State::waiting: return "Waiting";
    }
    return {};
}

void SystemAudioCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(isOn() ? ZephylTheme::surface() : QColor(Qt::transparent));
    QPen edge(ZephylTheme::line(), 1);
    if (!isOn())
        edge.setDashPattern({4, 3});
    painter.setPen(edge);
    painter.drawRoundedRect(card, 12, 12);
}

SourceStrip::SourceStrip(std::shared_ptr<DisplayPreview> preview, std::shared_ptr<CameraMicFeed> devices,
    const CaptureController& captures, const StudioChanges& studio, Pickers pickers, std::function<void()> onSystemAudio,
    QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_devices(std::move(devices))
    , m_studio(&studio)
    , m_screen(new SourceCard(KitSymbol::display, std::move(pickers.screen), this))
    , m_camera(new SourceCard(KitSymbol::video, std::move(pickers.camera), this))
    , m_microphone(new SourceCard(KitSymbol::mic, std::move(pickers.microphone), this))
    , m_systemAudio(new SystemAudioCard(this))
    , m_record(new RecordControl(m_preview, captures, this))
    , m_timeline(new ActiveWindowTimer(*this, 1000 / framesPerSecond, [this] { redraw(std::chrono::steady_clock::now()); }))
{
    setObjectName("sourceStrip");
    m_screen->setObjectName("screenCard");
    m_camera->setObjectName("cameraCard");
    m_microphone->setObjectName("microphoneCard");
    setFixedHeight(static_cast<int>(stripHeight));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::page, 0, Space::page, 0);
    row->setSpacing(Space::sectionWide);
    m_cards = new QGridLayout;
    m_cards->setSpacing(Space::medium);
    // Where the side columns leave less room than the four cards take in a row, they stand two by
    // two, lower and without their glyphs; narrower still, they keep their minimum widths and
    // scroll, and the record control keeps its place.
    // Below the hairline along the top, which the scroll area would cover.
    auto* cardsBox = new QVBoxLayout;
    cardsBox->setContentsMargins(0, Space::hairline, 0, 0);
    placeCards(false);
    cardsBox->addWidget(sidewaysScroll(m_cards, this));
    row->addLayout(cardsBox, 1);
    row->addWidget(m_record);
    connect(m_systemAudio, &QAbstractButton::clicked, this, [onSystemAudio = std::move(onSystemAudio)] {
        if (onSystemAudio)
            onSystemAudio();
    });
    connect(&studio, &StudioChanges::changed, this, [this] { redraw(std::chrono::steady_clock::now()); });
    redraw(std::chrono::steady_clock::now());
}

void SourceStrip::placeCards(bool compact)
{
    if (m_cards->count() > 0 && compact == m_compact)
        return;
    m_compact = compact;
    const std::array<QWidget*, 4> cards {m_screen, m_camera, m_microphone, m_systemAudio};
    for (QWidget* card : cards)
        m_cards->removeWidget(card);
    for (int index = 0; index < 4; ++index) {
        const int row = compact ? index / 2 : 0;
        const int column = compact ? index % 2 : index;
        m_cards->addWidget(cards[static_cast<std::size_t>(index)], row, column);
    }
    for (int column = 0; column < 4; ++column)
        m_cards->setColumnStretch(column, compact ? (column < 2 ? 1 : 0) : (column < 3 ? 1 : 0));
    m_screen->setCompact(compact);
    m_camera->setCompact(compact);
    m_microphone->setCompact(compact);
    m_systemAudio->setCompact(compact);
}

void SourceStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitCards();
}

void SourceStrip::fitCards()
{
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right() - layout()->spacing() - m_record->narrowWidth();
    int oneRow = 3 * m_cards->horizontalSpacing();
    for (const SourceCard* card : {m_screen, m_camera, m_microphone})
        oneRow += card->rowWidth();
    oneRow += systemAudioWidth;
    placeCards(room < oneRow);
    // The status sentence under the clock takes what the four cards leave at the system-sound
    // card's width each, or at their own where a sentence widens one; two by two they need all
    // there is, and it breaks onto a second line.
    const int roomy = std::max(3 * m_cards->horizontalSpacing() + 4 * systemAudioWidth, oneRow);
    m_record->setStatusRoom(m_compact ? 0 : room - roomy);
}

void SourceStrip::setScreenName(const QString& name)
{
    m_screenName = name;
}

void SourceStrip::setRecordAction(RecordAction action)
{
    m_record->setAction(std::move(action));
}

bool SourceStrip::ticking() const
{
    return m_timeline->isRunning();
}

void SourceStrip::redraw(std::chrono::steady_clock::time_point now)
{
    if (!m_studio)
        return;
    Compositor& compositor = m_preview->compositor();
    // On only while a camera picture is there to draw: with no camera found, the card says "Off".
    const bool cameraOn = SourceCards::cameraDrawn(compositor.isCameraEnabled(), compositor.cameraExtent().width);
    // The camera's bars show its frame rate, full at 30 frames a second.
    const LevelMeterReading meters = LevelMeters::reading(compositor.recentMicrophoneLevel(now),
        compositor.recentSystemAudioLevel(now), m_devices->cameraFramesPerSecond(), cameraOn);
    // For a stream that failed or that the desktop took away, the card goes dim and says why, whole
    // on two lines, instead of naming the screen; so does one that waits for the desktop, and a
    // screen with no capture to open.
    const std::string& status = m_preview->status();
    const bool stopped = status.starts_with(DisplayPreview::stoppedPrefix);
    const std::optional<std::string>& waiting
        = m_preview->screenUnavailable() ? m_preview->screenUnavailable() : m_preview->streamWaiting();
    const QString shown = stopped ? QString::fromStdString(status.substr(DisplayPreview::stoppedPrefix.size()))
        : waiting                 ? QString::fromStdString(*waiting)
                                  : m_screenName;
    m_screen->setState("Screen", shown, m_preview->image() != nullptr && !stopped, std::nullopt,
        stopped || waiting ? 2 : 1);
    m_camera->setState("Camera", QString::fromStdString(SourceCards::cameraName(cameraOn, m_devices->cameraName())),
        cameraOn, cameraOn ? std::optional<double>(meters.cameraLevel) : std::nullopt);
    // A microphone that went away says so on the card, whole on two lines, until it is back.
    const std::optional<std::string>& micLoss = m_devices->microphoneLoss();
    m_microphone->setState(QString::fromStdString(SourceCards::micKind(compositor.micNoiseReduction())),
        QString::fromStdString(SourceCards::micName(m_devices->microphoneName(), micLoss)),
        m_devices->microphoneName().has_value(), meters.micLevel, !m_devices->microphoneName() && micLoss ? 2 : 1);
    // System sound that went away with its server says so until it is heard again.
    const bool systemOn = m_preview->systemAudioOn();
    const SystemAudioCard::State system = !systemOn ? SystemAudioCard::State::off
        : m_preview->systemAudioAway()             ? SystemAudioCard::State::waiting
                                                   : SystemAudioCard::State::on;
    m_systemAudio->setState(system,
        system == SystemAudioCard::State::on ? std::optional<double>(meters.systemLevel) : std::nullopt);
    m_record->redraw(now);
    // A sentence in place of a name (a screen lost, a microphone gone) may need the room of two rows.
    fitCards();
}

void SourceStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), ZephylTheme::hairline), ZephylTheme::line());
}

} // namespace ostrel
