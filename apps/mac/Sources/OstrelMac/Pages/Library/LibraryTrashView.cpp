/*
 * Builds a fixed frame once, made of the header, the empty note, a scrolling card and a message
 * line, and refills the card from the page model each time the model says it changed. Nothing is
 * edited in the view itself: both kinds of button pass a request to the model, and what the view
 * shows next comes from the model's library and message. The model is held by a guarded pointer,
 * so the handlers and the refresh do nothing once it has been destroyed.
 */
#include "Pages/Library/LibraryTrashView.hpp"

#include "Support/TimeZone.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Library/LibraryPageTexts.hpp"
#include "Library/LibraryTrash.hpp"
#include "Pages/Library/LibraryLabel.hpp"
#include "Pages/Library/LibraryPageModel.hpp"
#include "Pages/PageText.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ostrel {

LibraryTrashView::LibraryTrashView(LibraryPageModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::pageSide, Space::pageTop, Space::pageSide, 0);
    column->setSpacing(Space::section);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(Space::small);
    QFont titleFont = ZephylTheme::font(32, ZephylTheme::Weight::bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    titles->addWidget(libraryLabel(QStringLiteral("Trash"), titleFont, ZephylTheme::text(), this));
    QLabel* sentence = libraryLabel(
        QStringLiteral("Restore puts an item back. Empty Trash drops the rows and leaves every movie on disk."),
        ZephylTheme::font(13), ZephylTheme::muted(), this);
    // Beside Empty Trash in a narrow window the sentence takes a second line rather than being cut.
    sentence->setWordWrap(true);
    titles->addWidget(sentence);
    header->addLayout(titles, 1);
    m_empty = new KitButton(QStringLiteral("Empty Trash"), OutlineButtonStyle {32, 8, 13}, this);
    m_empty->setObjectName(QStringLiteral("emptyTrash"));
    // The click only raises the model's confirming state. No item is dropped from here.
    connect(m_empty, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->setConfirmingTrash(true);
    });
    header->addWidget(m_empty, 0, Qt::AlignBottom);
    column->addLayout(header);
    m_emptyNote = libraryLabel(QStringLiteral("Trash is empty"), ZephylTheme::font(14), ZephylTheme::muted(), this);
    m_emptyNote->setObjectName(QStringLiteral("trashIsEmpty"));
    column->addWidget(m_emptyNote);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The card follows the viewport's size, so it fills the column even with few rows; the stretch
    // added at the end of refresh() relies on this.
    scroll->setWidgetResizable(true);
    clearBackground(*scroll);
    auto* card = new PaperCard(ZephylTheme::surface(), 12, ZephylTheme::line(), scroll);
    // The card is kept as a plain QWidget, and refresh() casts it back to PaperCard. Whatever is
    // stored here has to stay a PaperCard for that cast to hold.
    m_rows = card;
    m_rows->setObjectName(QStringLiteral("trashRows"));
    card->content()->setSpacing(0);
    scroll->setWidget(card);
    column->addWidget(scroll, 1);
    m_message = new NoteLine({}, ZephylTheme::muted(), this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setObjectName(QStringLiteral("trashMessage"));
    column->addWidget(m_message);
    // The signal reports later changes only, so the direct call below gives the view its first
    // content.
    connect(&model, &LibraryPageModel::changed, this, &LibraryTrashView::refresh);
    refresh();
}

// Rebuilds every row from the current trash instead of matching old rows to new items, so no state
// may be kept in a row widget between changes. The frame around the rows stays and only has its
// enabled state, visibility and text set.
void LibraryTrashView::refresh()
{
    if (!m_model)
        return;
    const std::vector<LibraryTrash>& trash = m_model->library().trash;
    // An empty trash disables the button and shows the note; with one item or more it is the other
    // way round.
    m_empty->setEnabled(!trash.empty());
    m_emptyNote->setVisible(trash.empty());
    QVBoxLayout* rows = static_cast<PaperCard*>(m_rows)->content();
    // The old rows have to go before the loop, which only appends; without this each change would
    // list the items again below the earlier ones.
    clearLayout(*rows);
    for (const LibraryTrash& item : trash) {
        auto* row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("trashRow"));
        row->setFixedHeight(52);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(Space::largeWide, 0, Space::largeWide, 0);
        layout->setSpacing(Space::mediumWide);
        layout->addWidget(new SymbolView(item.kind == "project" ? KitSymbol::squareGrid : KitSymbol::video, 13,
            ZephylTheme::muted(), ZephylTheme::Weight::regular, row));
        QLabel* line = libraryLabel(pageText(LibraryPageTexts::trashLine(item, TimeZone::current())), ZephylTheme::font(13),
            ZephylTheme::text(), row);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(line, 1);
        const QString title = pageText(LibraryTrashRestore::label(item.kind));
        auto* restore = new KitButton(title, OutlineButtonStyle {26, 6, 12, ZephylTheme::Weight::medium, 12}, row);
        restore->setObjectName(QStringLiteral("restoreTrash"));
        restore->setAccessibleName(title + QLatin1Char(' ') + pageText(item.path));
        // An item that can't be restored keeps its row and its button, but the button is disabled.
        restore->setEnabled(LibraryTrashRestore::canRestore(item.id));
        // The item is captured by value because the list it comes from belongs to the model's
        // library and may be replaced while the row still stands.
        connect(restore, &QAbstractButton::clicked, this, [this, item] {
            if (m_model)
                m_model->restoreTrash(item);
        });
        layout->addWidget(restore);
        rows->addWidget(row);
        rows->addWidget(new HairLine(false, m_rows));
    }
    // Takes up the height left over, so a short list stays at the top of the card with its fixed
    // 52-point rows together.
    rows->addStretch(1);
    m_message->setNote(pageText(m_model->message()));
    // With no message the line is hidden and takes no room in the column.
    m_message->setVisible(!m_model->message().empty());
}

} // namespace ostrel
