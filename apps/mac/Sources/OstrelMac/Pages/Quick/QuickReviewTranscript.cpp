/*
 * Builds the whole column once and from then on follows the model: the constructor connects the
 * model's changed signal to present(), which brings the button, status line and cue rows up to
 * date. Clicks travel the other way, as transcribe() or seekToCue() on the model, and their
 * handlers touch no widget here. The cue layout doubles as the record of what is shown: present()
 * reads the rows' own text back to decide whether they still match the model. The model is held by
 * reference and must outlive the column.
 */
#include "Pages/Quick/QuickReviewTranscript.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/PageFrame.hpp"
#include "Pages/PageText.hpp"
#include "Pages/Quick/QuickReviewModel.hpp"
#include "Pages/Quick/QuickReviewRows.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <fmt/format.h>

namespace ostrel {

namespace {

constexpr int columnWidth = 300;

QLabel* textLine(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps any markup characters in a line visible as typed instead of letting the
    // label interpret them.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, color);
    label->setPalette(ink);
    return label;
}

} // namespace

// Both divisions drop the remainder, so times round down: 65432 ms gives 1 minute and 65 % 60 = 5
// seconds, "1:05", and 3725000 ms gives "62:05".
QString QuickReviewTranscript::cueTime(std::uint64_t startMs)
{
    return QString::fromStdString(fmt::format("{}:{:02}", startMs / 60000, (startMs / 1000) % 60));
}

QuickReviewTranscript::QuickReviewTranscript(QuickReviewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName("reviewTranscript");
    setFixedWidth(columnWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(44);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(Space::roomy, 0, Space::roomy, 0);
    headerRow->addWidget(new Kicker("Transcript", ZephylTheme::muted(), header));
    headerRow->addStretch(1);
    m_transcribe = new KitButton("✦ Transcribe", TagChipStyle {}, header);
    m_transcribe->setObjectName("transcribe");
    m_transcribe->setAccessibleName(saidText("Transcribe on this Mac"));
    headerRow->addWidget(m_transcribe);
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which makes the wrapping labels break there; with
    // the horizontal bar off, anything wider could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(Space::roomy, Space::tight, Space::roomy, Space::roomy);
    stack->setSpacing(Space::roomy);
    m_status = textLine({}, ZephylTheme::font(14), ZephylTheme::muted(), content);
    m_status->setObjectName("transcriptStatus");
    stack->addWidget(m_status);
    // The editor's button for the same sentence.
    m_settings = new KitButton("Open Settings", TagChipStyle {true, 24, 9, 6}, content);
    m_settings->setObjectName("transcribeSettings");
    m_settings->setAccessibleName("Open Settings to download the model");
    stack->addWidget(m_settings, 0, Qt::AlignLeft);
    m_cues = new QWidget(content);
    m_cueRows = new QVBoxLayout(m_cues);
    m_cueRows->setContentsMargins(0, 0, 0, 0);
    m_cueRows->setSpacing(Space::roomy);
    stack->addWidget(m_cues);
    stack->addWidget(textLine(pageText(QuickReviewModel::transcriptEnd), ZephylTheme::font(12), ZephylTheme::faint(), content));
    stack->addStretch(1);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    // The line between this column and the player, over the column's own last point column.
    new EdgeLine(EdgeLine::Edge::trailing, this);

    connect(m_transcribe, &QAbstractButton::clicked, this, [this] { m_model.transcribe(); });
    connect(m_settings, &QAbstractButton::clicked, this, &QuickReviewTranscript::openSettings);
    connect(&m_model, &QuickReviewModel::changed, this, &QuickReviewTranscript::present);
    // The signal reports later changes, so the first state has to be fetched here, after the
    // widgets present() uses have been made.
    present();
}

void QuickReviewTranscript::present()
{
    const bool busy = m_model.transcribing();
    m_transcribe->setText(busy ? "✦ Transcribing…" : "✦ Transcribe");
    m_transcribe->setEnabled(!busy);
    const std::string status = m_model.transcriptStatusText();
    m_status->setText(saidText(status));
    m_status->setVisible(m_model.transcript().cues.empty());
    // isHidden() tells whether the status line itself was hidden. isVisible() would also be false
    // while the column is not on screen yet, as in the constructor, and the settings button would
    // then stay hidden.
    m_settings->setVisible(!m_status->isHidden() && m_model.transcribeProblem() == SpeechDesk::Problem::model);

    const auto& cues = m_model.transcript().cues;
    // Rebuilt only when the cues changed, so a click on a row never deletes the row under it.
    bool same = cueCount() == static_cast<int>(cues.size());
    for (int index = 0; same && index < cueCount(); ++index)
        same = cueRow(index)->lineText(1) == pageText(cues[static_cast<std::size_t>(index)].text)
            && cueRow(index)->lineText(0) == cueTime(cues[static_cast<std::size_t>(index)].startMs);
    if (same)
        return;
    // cueCount() counts the layout's items, so the old rows must leave the layout before new ones
    // go in.
    clearLayout(*m_cueRows);
    for (std::size_t index = 0; index < cues.size(); ++index) {
        // The time comes first and the words second; the comparison above relies on this order.
        auto* row = new QuickReviewRow({{cueTime(cues[index].startMs), ZephylTheme::monoFont(11), ZephylTheme::faint()},
                                           {pageText(cues[index].text), ZephylTheme::font(14), ZephylTheme::text(), true}},
            6, 0, 0, m_cues);
        row->setObjectName(QString("cue%1").arg(index));
        // The row hands over its index, not a time, so a row kept across a change still seeks by
        // the cue the model holds now.
        connect(row, &QAbstractButton::clicked, this, [this, index] { m_model.seekToCue(index); });
        m_cueRows->addWidget(row);
    }
}

// An index outside the layout yields null, because itemAt() returns null there. The loop in
// present() stays below cueCount() and can use the result directly.
QuickReviewRow* QuickReviewTranscript::cueRow(int index) const
{
    QLayoutItem* item = m_cueRows->itemAt(index);
    return item ? qobject_cast<QuickReviewRow*>(item->widget()) : nullptr;
}

int QuickReviewTranscript::cueCount() const
{
    return m_cueRows->count();
}

// Goes by the label's own hidden flag, so the text is reported even before the column is shown.
QString QuickReviewTranscript::statusText() const
{
    return m_status->isHidden() ? QString() : m_status->text();
}

} // namespace ostrel
