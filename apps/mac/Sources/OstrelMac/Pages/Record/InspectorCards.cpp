/*
 * Holds two inspector cards and a small drawn thumbnail. The output card joins a summary line,
 * rebuilt on each studio change, with free space that is measured only when the card is shown;
 * both meet in refresh, which also decides the low space warning. The look card shows a title
 * beside the thumbnail and hands a press on its button to the callback it was given.
 */
#include "Pages/Record/InspectorCards.hpp"

#include "App/InspectorTexts.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/Paper.hpp"
#include "Controllers/OutputController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace ostrel {

namespace {

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* line = new QLabel(text, parent);
    line->setFont(font);
    // QLabel draws plain text in the palette's WindowText colour, so the palette is copied,
    // changed and set back on this label alone.
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

} // namespace

OutputSummaryCard::OutputSummaryCard(std::shared_ptr<DisplayPreview> preview, const OutputController& output,
    const StudioChanges& studio, QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_output(&output)
    , m_summary(label({}, ZephylTheme::monoFont(12), ZephylTheme::text(), this))
    , m_free(label({}, ZephylTheme::font(12), ZephylTheme::muted(), this))
    , m_warning(label({}, ZephylTheme::font(12), ZephylTheme::amber(), this))
{
    setObjectName("outputSummaryCard");
    m_summary->setObjectName("outputSummary");
    m_free->setObjectName("outputFree");
    m_warning->setObjectName("outputSpaceWarning");
    m_warning->setWordWrap(true);
    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(Space::large, Space::mediumWide, Space::large, Space::mediumWide);
    card->setSpacing(Space::small);
    auto* row = new QHBoxLayout;
    card->addLayout(row);
    card->addWidget(m_warning);
    // The warning and the free space start hidden. The first is shown by refresh when there is a
    // text for it, the second once a measurement has succeeded.
    m_warning->hide();
    auto* column = new QVBoxLayout;
    column->setSpacing(Space::hair);
    column->addWidget(label("Output", ZephylTheme::font(12), ZephylTheme::muted(), this));
    column->addWidget(m_summary);
    row->addLayout(column);
    row->addSpacing(Space::regular);
    row->addStretch(1);
    row->addWidget(m_free);
    m_free->hide();
    connect(&studio, &StudioChanges::changed, this, &OutputSummaryCard::refresh);
    refresh();
}

// Recomputes the texts from the compositor's current output and pace. The free bytes are those of
// the last showing, so a change of rate or quality is weighed against that measurement without
// reading the disk again.
void OutputSummaryCard::refresh()
{
    if (!m_output)
        return;
    const Compositor& compositor = m_preview->compositor();
    const RecordPace pace = compositor.recordPace();
    m_summary->setText(QString::fromStdString(
        InspectorTexts::outputLine(compositor.outputPick(), pace.rate, m_output->recordCodec())));
    const QString warning = QString::fromStdString(InspectorTexts::lowSpaceWarning(m_freeBytes,
        InspectorTexts::minuteOfRecording(compositor.outputPick(), pace.rate, pace.quality == RecordQuality::high)));
    m_warning->setText(warning);
    m_warning->setVisible(!warning.isEmpty());
    // The name is put together from the labels, so their texts must be set first. Empty parts
    // bring no extra space: without free space or a warning it is just Output and the summary.
    setAccessibleName("Output " + m_summary->text() + (m_free->text().isEmpty() ? "" : " " + m_free->text())
        + (warning.isEmpty() ? "" : " " + warning));
}

QString OutputSummaryCard::summary() const
{
    return m_summary->text();
}

QString OutputSummaryCard::freeText() const
{
    return m_free->text();
}

QString OutputSummaryCard::warningText() const
{
    return m_warning->text();
}

// The zero timer runs once control is back in the event loop, which keeps the measurement out of
// the show event. With the card as its context, the call is dropped if the card is deleted first.
void OutputSummaryCard::showEvent(QShowEvent*)
{
    // Measured once each time the card is shown, after it has drawn.
    QTimer::singleShot(0, this, [this] {
        m_freeBytes = InspectorTexts::recordingFreeBytes(SourceBoard::defaultHome());
        // A failed measurement gives an empty text, which hides the label instead of showing a
        // wrong figure.
        const QString free = m_freeBytes ? QString::fromStdString(InspectorTexts::freeSpace(*m_freeBytes)) : QString();
        m_free->setText(free);
        m_free->setVisible(!free.isEmpty());
        // Run after the free label is set, because refresh reads that label for the accessible
        // name and the new byte count for the warning.
        refresh();
    });
}

void OutputSummaryCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::roundedCard(painter, QRectF(rect()), 10, ZephylTheme::bg(), ZephylTheme::line());
}

LookThumb::LookThumb(QWidget* parent)
    : QWidget(parent)
{
    // Mouse events pass through to the card beneath, so the picture does not take clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LookThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, 4, 4);
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Paper::wallpaper(box));
    painter.drawRoundedRect(box, 0.17 * box.height(), 0.17 * box.height());
    painter.setBrush(QColor(244, 244, 242));
    painter.drawRoundedRect(QRectF(0.11 * box.width(), 0.14 * box.height(), 0.78 * box.width(), 0.72 * box.height()), 2, 2);
}

LookCard::LookCard(const QString& name, std::function<void()> onStudio, QWidget* parent)
    : QWidget(parent)
    , m_title(label({}, ZephylTheme::font(13, ZephylTheme::Weight::semibold), ZephylTheme::text(), this))
    , m_studio(new KitButton("Studio \u203A", TextButtonStyle {ZephylTheme::text(), 12, ZephylTheme::Weight::regular, 24, 0}, this))
{
    setObjectName("lookCard");
    m_title->setObjectName("lookTitle");
    m_studio->setObjectName("openStudio");
    m_studio->setAccessibleName("Open Studio");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::mediumWide, Space::medium, Space::mediumWide, Space::medium);
    row->setSpacing(Space::medium);
    auto* thumb = new LookThumb(this);
    thumb->setFixedSize(40, 23);
    row->addWidget(thumb);
    auto* column = new QVBoxLayout;
    column->setSpacing(Space::hairline);
    // With the width ignored, a long title does not force the card wider; it gets the room the
    // column has.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_title);
    auto* note = label("Studio look \u00B7 changes here are for this take", ZephylTheme::font(11), ZephylTheme::muted(), this);
    note->setWordWrap(true);
    // Caps the wrapped note at two lines plus 2 pixels: a line spacing of 14 gives 30.
    note->setMaximumHeight(QFontMetrics(note->font()).lineSpacing() * 2 + 2);
    column->addWidget(note);
    row->addLayout(column, 1);
    row->addWidget(m_studio);
    // The handler owns the callback after the move, and an empty one makes the button do nothing.
    connect(m_studio, &QAbstractButton::clicked, this, [onStudio = std::move(onStudio)] {
        if (onStudio)
            onStudio();
    });
    setName(name);
}

void LookCard::setName(const QString& name)
{
    // The whole title is kept as a property, so title() does not depend on the text the label
    // draws.
    m_title->setProperty("fullText", QString::fromStdString(InspectorTexts::lookTitle(name.toStdString())));
    m_title->setText(m_title->property("fullText").toString());
}

QString LookCard::title() const
{
    return m_title->property("fullText").toString();
}

void LookCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::roundedCard(painter, QRectF(rect()), 10, ZephylTheme::bg(), ZephylTheme::line());
}

} // namespace ostrel
