/*
 * Shows the model's kept ranges as a row of chips over two text fields, an add button and a note.
 * The constructor builds the fixed widgets once, wires them to the model and calls present() for
 * the first fill. After that, control runs in a circle: a click or keystroke calls the model, the
 * model's changed signal calls present(), and present() rebuilds the chips and brings the fields
 * and note up to date. The card keeps no ranges of its own, so the accessors at the end read the
 * layout and widgets that the last present() left.
 */
#include "Pages/Quick/QuickReviewClips.hpp"

#include "Kit/FlowLayout.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Pages/PageText.hpp"
#include "Pages/Quick/QuickReviewModel.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// One span's chip: the select button and, while two or more spans are left, the remove button,
// on a rounded rectangle that is raised for the selected span.
class ClipChip final : public QWidget {
public:
    // The selected state is fixed for the life of the chip. A new selection shows because
    // present() makes new chips, not because an old one is repainted.
    ClipChip(bool selected, QWidget* parent) : QWidget(parent), m_selected(selected) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The one-wide pen is centred on the path, so the half-unit inset keeps the whole outline
        // inside the widget. A chip 100 wide gets a shape from 0.5 to 99.5, and its line covers 0
        // to 1 and 99 to 100.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        if (m_selected)
            painter.fillPath(shape, ZephylTheme::raised());
        painter.setPen(QPen(ZephylTheme::line(), 1));
        painter.drawPath(shape);
    }

private:
    bool m_selected;
};

} // namespace

QuickReviewClips::QuickReviewClips(QuickReviewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName("reviewClips");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new PaperCard(ZephylTheme::surface(), 12, ZephylTheme::line(), this);
    outer->addWidget(card);
    QVBoxLayout* content = card->content();
    content->setContentsMargins(Space::large, Space::large, Space::large, Space::large);
    content->setSpacing(Space::medium);
    auto* title = new Kicker("Clips", ZephylTheme::muted(), card);
    title->setAccessibleName("Clips");
    content->addWidget(title);
    m_chips = new QWidget(card);
    m_flow = new FlowLayout(6, m_chips);
    content->addWidget(m_chips);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(Space::regular);
    m_start = new KitField(KitField::Kind::paper, pageText(ReviewClips::startLabel), /*mono=*/true, card);
    m_start->setObjectName("clipStart");
    m_start->setMaximumWidth(160);
    m_end = new KitField(KitField::Kind::paper, pageText(ReviewClips::endLabel), /*mono=*/true, card);
    m_end->setObjectName("clipEnd");
    m_end->setMaximumWidth(160);
    m_add = new KitButton(pageText(ReviewClips::addLabel), OutlineButtonStyle {32, 8, 12, ZephylTheme::Weight::medium, 12}, card);
    m_add->setObjectName("addClip");
    m_add->setAccessibleName(pageText(ReviewClips::addLabel));
    fields->addWidget(m_start);
    fields->addWidget(m_end);
    fields->addWidget(m_add);
    fields->addStretch(1);
    content->addLayout(fields);
    m_note = new NoteLine({}, ZephylTheme::muted(), card);
    m_note->setObjectName("clipNote");
    content->addWidget(m_note);

    // textEdited is sent for the user's typing and not for setText(), so the writes present()
    // makes into these fields do not come back to the model as edits.
    connect(m_start, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setStartField(text.toStdString()); });
    connect(m_end, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setEndField(text.toStdString()); });
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_model.addRange(); });
    connect(&m_model, &QuickReviewModel::changed, this, &QuickReviewClips::present);
    // Needs the chip layout, both fields and the note, so it comes last.
    present();
}

void QuickReviewClips::present()
{
    const ReviewClips::Board& board = m_model.clipBoard();
    // The chips follow the board; they are rebuilt after the click that changed it has returned.
    clearLayout(*m_flow);
    const bool removable = board.spans.size() >= 2;
    for (std::size_t index = 0; index < board.spans.size(); ++index) {
        // The comparison is made as int, so a selected value that matches no index, such as a
        // negative one, leaves all chips unselected. With three spans and selected at 1, the
        // middle chip alone is raised and semibold.
        const bool selected = static_cast<int>(index) == board.selected;
        auto* chip = new ClipChip(selected, m_chips);
        chip->setObjectName(QString("clipChip%1").arg(index));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(0, 0, removable ? Space::hair : 0, 0);
        row->setSpacing(0);
        auto* pick = new KitButton(pageText(board.spans[index].title),
            TextButtonStyle {selected ? ZephylTheme::text() : ZephylTheme::muted(), 12,
                selected ? ZephylTheme::Weight::semibold : ZephylTheme::Weight::regular, 28, 10},
            chip);
        pick->setObjectName("clipTitle");
        // The handler keeps the index, not the span, so it holds good just for the board this chip
        // was built from. Rebuilding the chips on each change renews the indexes: after span 0 of
        // three is removed, the old span 1 gets a chip that sends 0.
        connect(pick, &QAbstractButton::clicked, this, [this, index] { m_model.selectClip(static_cast<int>(index)); });
        row->addWidget(pick);
        if (removable) {
            auto* remove = new KitButton("✕", IconButtonStyle {24, 5}, chip);
            remove->setObjectName("clipRemove");
            remove->setAccessibleName(pageText(ReviewClips::removeLabel));
            connect(remove, &QAbstractButton::clicked, this, [this, index] { m_model.removeClip(static_cast<int>(index)); });
            row->addWidget(remove);
        }
        m_flow->addWidget(chip);
    }
    // The typed text stays as typed; only a text the model changed is written into a field.
    const QString start = pageText(m_model.startField());
    // Setting equal text again would still move the cursor to the end of the line, in the middle
    // of the user's typing.
    if (m_start->text() != start)
        m_start->setText(start);
    const QString end = pageText(m_model.endField());
    if (m_end->text() != end)
        m_end->setText(end);
    m_note->setNote(pageText(m_model.clipNote()));
    m_note->setVisible(!m_model.clipNote().empty());
}

int QuickReviewClips::chipCount() const
{
    return m_flow->count();
}

KitButton* QuickReviewClips::chip(int index) const
{
    // Gives the title button inside the chip, not the chip itself. An index with no layout item
    // gives null.
    QLayoutItem* item = m_flow->itemAt(index);
    return item && item->widget() ? item->widget()->findChild<KitButton*>("clipTitle") : nullptr;
}

KitButton* QuickReviewClips::removeButton(int index) const
{
    // Also null for a chip that exists while a single span is left, because present() builds no
    // remove button then.
    QLayoutItem* item = m_flow->itemAt(index);
    return item && item->widget() ? item->widget()->findChild<KitButton*>("clipRemove") : nullptr;
}

QString QuickReviewClips::note() const
{
    // isHidden() tells whether the note itself was hidden, so its text is still returned when the
    // card's window is not on screen, where isVisible() would be false.
    return m_note->isHidden() ? QString() : m_note->text();
}

} // namespace ostrel
