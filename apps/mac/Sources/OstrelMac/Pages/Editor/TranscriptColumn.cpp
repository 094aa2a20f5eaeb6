/*
 * Builds a column of fixed width once in the constructor, then brings it into line with the
 * EditorPageModel each time refresh() runs. refresh() starts or stops the clock, then calls
 * refreshCard() and refreshLines(); while a transcription runs, the clock calls refreshCard()
 * alone. The result card and the lines are each guarded by a string key and are left alone while
 * that key stays the same. Presses go to the model, and the widgets catch up on the next refresh.
 * The model is held by reference and must outlive the column.
 */
#include "Pages/Editor/TranscriptColumn.hpp"

#include "Kit/BusyIndicator.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/WrappedNote.hpp"
#include "Pages/Editor/EditorPageModel.hpp"
#include "Pages/PageText.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace ostrel {

namespace {

// The colour goes in through the palette's WindowText role, which is the one a QLabel draws its
// text in.
QLabel* textLabel(const QString& text, double size, ZephylTheme::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(ZephylTheme::font(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A caption line's text as a button: 14 pt, wrapped over the column's width, from the leading edge.
class LineButton final : public QAbstractButton {
public:
    LineButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setFont(ZephylTheme::font(14));
        setCursor(Qt::PointingHandCursor);
        // How tall the text is depends on the width it wraps in, so a layout has to ask
        // heightForWidth() instead of settling for the size hint's height.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        // The measuring rectangle is 100000 high so that it never limits the wrapped text, and at
        // least 1 wide because a layout may ask with a width of 0 or less. The word-wrap flag has
        // to match the one in paintEvent(), or the text would be measured with other line breaks
        // than it is drawn with.
        return fontMetrics().boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, text()).height();
    }
    [[nodiscard]] QSize sizeHint() const override { return {264, heightForWidth(264)}; }

protected:
    // QAbstractButton draws nothing itself, so the words are all that shows; there is no pressed
    // or focused look.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(ZephylTheme::text());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
    }
};

// Parts of a second are cut and minutes do not roll over into hours: 125000 ms gives 125000 /
// 60000 = 2 and 125 % 60 = 5, so "2:05", while 3725000 ms gives "62:05".
QString minutesSeconds(std::uint64_t ms)
{
    return QString::fromStdString(fmt::format("{}:{:02}", ms / 60000, ms / 1000 % 60));
}

} // namespace

// No signal of the model is connected here, so the owner has to call refresh() after a change in
// the model. The refresh() at the end needs the widgets, the clock and the question box, and so
// has to stay after them.
TranscriptColumn::TranscriptColumn(EditorPageModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_clock(new QTimer(this))
{
    setObjectName(QStringLiteral("transcriptColumn"));
    setFixedWidth(300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(44);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(Space::roomy, 0, Space::roomy, 0);
    headerRow->setSpacing(Space::small);
    headerRow->addWidget(new Kicker(QStringLiteral("Transcript"), ZephylTheme::muted(), header));
    headerRow->addStretch(1);
    headerRow->addWidget(new SymbolView(KitSymbol::sparkle, 10, ZephylTheme::signal(), ZephylTheme::Weight::bold, header));
    m_addCaptions = new KitButton(QStringLiteral("Add captions"), TagChipStyle{false, 24, 9, 6}, header);
    m_addCaptions->setObjectName(QStringLiteral("addCaptions"));
    m_addCaptions->setAccessibleName(QStringLiteral("Add captions"));
    m_addCaptions->setToolTip(QStringLiteral("Put captions from the transcript on the caption track"));
    connect(m_addCaptions, &QAbstractButton::clicked, &m_model, &EditorPageModel::addCaptions);
    headerRow->addWidget(m_addCaptions);
    column->addWidget(header);

    // Holds both cards: m_running stays in it for good and is shown or hidden, while refreshCard()
    // adds a fresh m_result below it when there is a result to tell.
    m_cardSlot = new QVBoxLayout();
    m_cardSlot->setContentsMargins(Space::roomy, 0, Space::roomy, Space::medium);
    column->addLayout(m_cardSlot);
    m_running = new PaperCard(ZephylTheme::bg(), 10, ZephylTheme::line(), this);
    m_running->setObjectName(QStringLiteral("transcribeCard"));
    m_running->setAccessibleName(saidText("Transcribing on this Mac"));
    m_running->content()->setContentsMargins(Space::mediumWide, Space::mediumWide, Space::mediumWide, Space::mediumWide);
    auto* runningRow = new QHBoxLayout();
    runningRow->setSpacing(Space::regular);
    runningRow->addWidget(new BusyIndicator(14, m_running), 0, Qt::AlignTop);
    auto* runningLines = new QVBoxLayout();
    runningLines->setSpacing(Space::tight);
    // Wraps in the narrow column rather than losing the end of "on this computer".
    m_elapsed = new WrappedNote(ZephylTheme::font(13, ZephylTheme::Weight::medium), ZephylTheme::text(), m_running);
    m_elapsed->setObjectName(QStringLiteral("transcribeElapsed"));
    runningLines->addWidget(m_elapsed);
    auto* local = textLabel(QStringLiteral("Parakeet reads the words here. Nothing is uploaded."), 12, ZephylTheme::Weight::regular,
        ZephylTheme::muted(), m_running);
    local->setWordWrap(true);
    runningLines->addWidget(local);
    runningRow->addLayout(runningLines, 1);
    m_running->content()->addLayout(runningRow);
    m_cardSlot->addWidget(m_running);

    auto* scroll = new QScrollArea(this);
    // The list takes the viewport's width, so with the horizontal bar off long lines wrap instead
    // of running out sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is there all the time keeps the width for the lines the same whether or not they
    // overflow, so their wrapping does not shift as lines come and go.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    clearBackground(*scroll);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("transcriptLines"));
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(Space::roomy, Space::tight, Space::roomy, Space::roomy);
    listColumn->setSpacing(Space::roomy);
    // The lines have a layout of their own inside the list's, so refreshLines() can clear them
    // without touching the note and the stretch that follow.
    m_lines = new QVBoxLayout();
    m_lines->setSpacing(Space::roomy);
    listColumn->addLayout(m_lines);
    m_note = new NoteLine(QString(), ZephylTheme::muted(), list);
    m_note->setObjectName(QStringLiteral("captionNote"));
    listColumn->addWidget(m_note);
    listColumn->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    // The column's line on its trailing edge.
    new EdgeLine(EdgeLine::Edge::trailing, this);

    // One box is made here and opened again for each question. open() returns at once, so the
    // answer arrives through the finished signal below.
    m_ask = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("This take has no transcript yet"),
        saidText("Captions come from the transcript. Ostrel can transcribe this take on this Mac first, then put the "
                 "captions on the track."),
        QMessageBox::NoButton, this);
    m_ask->setObjectName(QStringLiteral("transcribeQuestion"));
    QPushButton* transcribe = m_ask->addButton(QStringLiteral("Transcribe and add captions"), QMessageBox::AcceptRole);
    transcribe->setObjectName(QStringLiteral("transcribeAndAdd"));
    m_ask->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    connect(m_ask, &QMessageBox::finished, this, [this, transcribe] {
        const bool chosen = m_ask->clickedButton() == transcribe;
        // The flag is lowered whichever way the box was closed. Left raised, it would make the
        // next refresh() open the box again.
        m_model.setAskTranscribeForCaptions(false);
        if (chosen) {
            // The callback holds the model and not this column, so running it once the
            // transcription is done does not depend on the column still being there.
            EditorPageModel* model = &m_model;
            m_model.transcribeTake([model] { model->addCaptionsNow(); });
        }
    });

    // The elapsed time shows seconds, so the card ticks every second.
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TranscriptColumn::refreshCard);
    refresh();
}

// Safe to call as often as the page likes: each step compares with what is already shown or sets
// the same value again. The card is refreshed here as well as by the clock, so a transcription
// that has just started shows its sentence without waiting a second for the first tick.
void TranscriptColumn::refresh()
{
    const auto& s = m_model.state();
    m_addCaptions->setEnabled(!s.transcribing);
    // Starting a running QTimer begins its interval anew. Without the isActive() test, refreshes
    // that come less than a second apart would keep pushing the next tick away.
    if (s.transcribing && !m_clock->isActive())
        m_clock->start();
    else if (!s.transcribing)
        m_clock->stop();
    refreshCard();
    refreshLines();
    const QString note = pageText(m_model.captionNote());
    m_note->setNote(note);
    m_note->setVisible(!note.isEmpty());
    // Both branches look at whether the box is visible, so repeated refreshes neither reopen nor
    // hide it twice. hide() does not send finished, so a question the model takes back does not
    // run the answer's handler.
    if (s.askTranscribeForCaptions && !m_ask->isVisible())
        m_ask->open();
    else if (!s.askTranscribeForCaptions && m_ask->isVisible())
        m_ask->hide();
}

// Runs from refresh() and on each tick of the clock. The elapsed sentence is written anew each
// time; the result card is touched only when its key differs from the one last shown.
void TranscriptColumn::refreshCard()
{
    const auto& s = m_model.state();
    m_running->setVisible(s.transcribing);
    if (s.transcribing)
        m_elapsed->setSentence(pageText(m_model.transcribeCardText(std::chrono::system_clock::now())));

    // An empty key means no result card, which is the case while a transcription runs, so starting
    // a new one takes the last result away. Otherwise the key joins the problem's number and the
    // note: a problem numbered 2 with the note "No words" gives "2\nNo words". The same note with
    // another problem is therefore a new card, with its own edge and symbol.
    const std::string key = s.transcribing || s.transcribeNote.empty()
        ? std::string()
        : std::to_string(static_cast<int>(s.transcribeProblem)) + '\n' + s.transcribeNote;
    // Leaving the card as it is also keeps any text the user has selected in it.
    if (key == m_resultKey)
        return;
    m_resultKey = key;
    if (m_result) {
        // Dismiss is pressed inside the card: it goes once the press has returned.
        m_result->hide();
        m_result->deleteLater();
        m_result = nullptr;
    }
    if (key.empty())
        return;
    const bool problem = s.transcribeProblem != SpeechDesk::Problem::none;
    m_result = new PaperCard(ZephylTheme::bg(), 10, problem ? ZephylTheme::withOpacity(ZephylTheme::amber(), 0.5) : ZephylTheme::line(), this);
    m_result->setObjectName(QStringLiteral("transcribeResult"));
    m_result->content()->setContentsMargins(Space::mediumWide, Space::mediumWide, Space::mediumWide, Space::mediumWide);
    m_result->content()->setSpacing(Space::regular);
    auto* row = new QHBoxLayout();
    row->setSpacing(Space::regular);
    row->addWidget(new SymbolView(problem ? KitSymbol::warningFill : KitSymbol::checkmark, 13,
                       problem ? ZephylTheme::amber() : ZephylTheme::signal(), ZephylTheme::Weight::semibold, m_result),
        0, Qt::AlignTop);
    auto* text = new WrappedNote(ZephylTheme::font(12), ZephylTheme::text(), m_result);
    text->setSentence(pageText(s.transcribeNote));
    text->setObjectName(QStringLiteral("transcribeNote"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text, 1);
    auto* dismiss = new KitButton(QStringLiteral("×"), TextButtonStyle{ZephylTheme::faint(), 12, ZephylTheme::Weight::bold, 20, 4}, m_result);
    dismiss->setObjectName(QStringLiteral("transcribeDismiss"));
    dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    // The press goes to the model alone. The card is taken away by a later refreshCard() that
    // finds transcribeNote empty.
    connect(dismiss, &QAbstractButton::clicked, &m_model, &EditorPageModel::dismissTranscribeNote);
    row->addWidget(dismiss, 0, Qt::AlignTop);
    m_result->content()->addLayout(row);
    // Of the problems, this one alone gets a second button. The column does not open the settings
    // itself but passes the press on as its own openSettings signal.
    if (s.transcribeProblem == SpeechDesk::Problem::model) {
        auto* settings = new KitButton(QStringLiteral("Open Settings"), TagChipStyle{true, 24, 9, 6}, m_result);
        settings->setAccessibleName(QStringLiteral("Open Settings to download the model"));
        connect(settings, &QAbstractButton::clicked, this, &TranscriptColumn::openSettings);
        m_result->content()->addWidget(settings, 0, Qt::AlignLeft);
    }
    m_cardSlot->addWidget(m_result);
}

void TranscriptColumn::refreshLines()
{
    const auto& s = m_model.state();
    // A sequence with a single take is shown like a take on its own, without numbered headers.
    const bool several = s.sequence && s.sequence->takes.size() >= 2;
    std::string key = linesKey(several);
    if (key == m_linesKey)
        return;
    // The key is stored before the rebuild, and a later call with the same state returns above,
    // leaving an open caption field and its cursor in place.
    m_linesKey = std::move(key);
    // The line being saved may be the one whose Return is still being handled: old lines go once
    // that has returned.
    clearLayout(*m_lines);
    // The constructor keeps no pointer to the list widget; the note is its child, so the list is
    // reached through it.
    QWidget* list = m_note->parentWidget();
    const bool anyLine = std::any_of(s.takeLines.begin(), s.takeLines.end(), [](const auto& lines) { return !lines.empty(); });
    if (!anyLine) {
        auto* empty = textLabel(saidText(several ? "No transcript on these takes yet. Transcribe reads the words on this Mac."
                                                 : SpeechDesk::noTranscriptYet),
            14, ZephylTheme::Weight::regular, ZephylTheme::muted(), list);
        empty->setObjectName(QStringLiteral("noTranscript"));
        empty->setWordWrap(true);
        m_lines->addWidget(empty);
    }
    for (std::size_t i = 0; i < s.takeLines.size(); ++i)
        m_lines->addWidget(takeGroup(i, several, list));
}

// Joins what the lines show into one string. With take 0 in focus, several takes, no open caption
// and a first take "Intro" with "Hello" at 1500 ms, it begins "0+\nIntro\n1500 Hello\n\f". The
// draft in captionText is left out, so typing, which goes through setCaptionText(), does not
// rebuild the field under the cursor. Anything new that the lines come to show has to be added
// here, or it will not be redrawn when it changes.
std::string TranscriptColumn::linesKey(bool several) const
{
    const auto& s = m_model.state();
    std::string key = std::to_string(s.focusIndex) + (several ? "+" : "-");
    // Opening or closing a caption swaps a line's button for the editor or back, so the pick has
    // to change the key.
    if (s.captionPick)
        key += s.captionPick->take.string() + "#" + std::to_string(s.captionPick->line);
    key += '\n';
    for (std::size_t i = 0; i < s.takeLines.size(); ++i) {
        key += m_model.takeName(i) + '\n';
        // The time on the programme goes in, not the line's startMs, so an edit that moves a take
        // also renews the times shown and the places the buttons seek to.
        for (const auto& line : s.takeLines[i])
            key += std::to_string(m_model.programMs(line.startMs, i)) + ' ' + line.text + '\n';
        key += '\f';
    }
    return key;
}

// The index must be below takeLines.size(), as it is read without a check. The widgets inside are
// children of the group and go when it goes.
QWidget* TranscriptColumn::takeGroup(std::size_t i, bool several, QWidget* list)
{
    const auto& s = m_model.state();
    auto* group = new QWidget(list);
    auto* groupColumn = new QVBoxLayout(group);
    // The extra space on top parts a take from the one above it, so the first take and a take on
    // its own go without.
    groupColumn->setContentsMargins(0, several && i > 0 ? Space::small : 0, 0, 0);
    groupColumn->setSpacing(Space::roomy);
    if (several) {
        auto* header = new QHBoxLayout();
        header->setSpacing(Space::small);
        auto* number = new QLabel(QString::number(i + 1), group);
        number->setFont(ZephylTheme::monoFont(10));
        QPalette palette = number->palette();
        palette.setColor(QPalette::WindowText, ZephylTheme::faint());
        number->setPalette(palette);
        header->addWidget(number);
        // A long take name gives way in its middle rather than widen the column past its edge.
        QLabel* name = textLabel(QString(), 12, ZephylTheme::Weight::semibold,
            i == s.focusIndex ? ZephylTheme::signal() : ZephylTheme::muted(), group);
        setElidedText(*name, pageText(m_model.takeName(i)));
        header->addWidget(name, 1);
        groupColumn->addLayout(header);
    }
    if (s.takeLines[i].empty())
        groupColumn->addWidget(textLabel(QStringLiteral("No transcript yet."), 13, ZephylTheme::Weight::regular, ZephylTheme::faint(), group));
    for (std::size_t j = 0; j < s.takeLines[i].size(); ++j)
        groupColumn->addLayout(lineRow(i, j, group));
    return group;
}

// The layout returned has no parent yet; takeGroup() adds it to the group's column, which then
// owns it. The labels and buttons are children of the group from the start.
QVBoxLayout* TranscriptColumn::lineRow(std::size_t i, std::size_t j, QWidget* group)
{
    const auto& s = m_model.state();
    const auto take = m_model.takeURL(i);
    const CaptionLine& line = s.takeLines[i][j];
    const std::uint64_t at = m_model.programMs(line.startMs, i);
    auto* row = new QVBoxLayout();
    row->setSpacing(Space::small);
    auto* time = new QLabel(minutesSeconds(at), group);
    time->setFont(ZephylTheme::monoFont(11));
    QPalette palette = time->palette();
    palette.setColor(QPalette::WindowText, ZephylTheme::faint());
    time->setPalette(palette);
    row->addWidget(time);
    // Without a URL for the take there is no pick, and the line's press then hands the model an
    // empty one.
    const std::optional<LinePick> pick = take ? std::optional(LinePick{*take, static_cast<int>(j)}) : std::nullopt;
    // The pick itself is tested first because two empty optionals compare equal. Without that,
    // each line of a take with no URL would open as an editor while no caption is picked.
    if (pick && s.captionPick == pick) {
        addCaptionEditor(*row, group);
        return row;
    }
    auto* text = new LineButton(pageText(line.text), group);
    text->setObjectName(QStringLiteral("transcriptLine"));
    text->setAccessibleName(QStringLiteral("Transcript line %1").arg(j + 1));
    // The text is copied since line refers into the model's state, which may have been replaced by
    // the time the button is pressed. The time held in the handler stays right because a change in
    // it alters linesKey() and makes a new button.
    const std::string words = line.text;
    connect(text, &QAbstractButton::clicked, this, [this, pick, words, at] {
        m_model.pickCaption(pick, words);
        m_model.seekTo(at);
    });
    row->addWidget(text);
    return row;
}

// Adds the field and its buttons to the row of the picked line. Return and "Save caption" both
// call saveCaption(), which is handed no text, so the draft has to be in the model before either
// is pressed.
void TranscriptColumn::addCaptionEditor(QVBoxLayout& row, QWidget* group)
{
    auto* field = new KitField(KitField::Kind::paper, QStringLiteral("Caption"), /*mono=*/false, group);
    field->setObjectName(QStringLiteral("captionField"));
    field->setText(pageText(m_model.state().captionText));
    // textEdited is sent for the user's typing and not for setText(), so filling the field above
    // does not write back to the model.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setCaptionText(text.toStdString()); });
    connect(field, &KitField::submitted, &m_model, &EditorPageModel::saveCaption);
    row.addWidget(field);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(Space::small);
    auto* save = new KitButton(QStringLiteral("Save caption"), TagChipStyle{true, 24, 9, 6}, group);
    save->setObjectName(QStringLiteral("saveCaption"));
    connect(save, &QAbstractButton::clicked, &m_model, &EditorPageModel::saveCaption);
    auto* cancel = new KitButton(QStringLiteral("Cancel"), TagChipStyle{false, 24, 9, 6}, group);
    cancel->setObjectName(QStringLiteral("cancelCaption"));
    // An empty pick closes the editor: on the next refresh() the key differs and the line comes
    // back as a button.
    connect(cancel, &QAbstractButton::clicked, this, [this] { m_model.pickCaption(std::nullopt, {}); });
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    row.addLayout(buttons);
    field->setFocus();
}

} // namespace ostrel
