/*
 * Shows a caption row above a text that it hides and reveals. Clicks and keys arrive at
 * NotesHeader, which flips the state through PageNotes::setOpen, and that one method keeps the
 * flag, the indicator's symbol and the text's visibility in step. The constructor ends with a call
 * to it, so all three agree from the start.
 */
#include "Kit/PageNotes.hpp"

#include "Kit/KitFocus.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr double headerRingRadius = 4;

// The caption row answers a click anywhere on it, and Space or Return while it has the focus.
class NotesHeader final : public QWidget {
public:
    NotesHeader(PageNotes* notes, QWidget* parent)
        : QWidget(parent)
        , m_notes(notes)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The shape is taken from the row's rectangle at each call, so it fits the row after a
        // resize.
        KitFocus::ring(*this, [this] { return FocusShape{QRectF(rect()), headerRingRadius}; });
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release and only with the pointer still inside, so dragging out of the row calls
        // the click off.
        if (rect().contains(event->position().toPoint()))
            m_notes->setOpen(!m_notes->isOpen());
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Other keys go to the base class, which ignores them so that they can travel on to the
        // parent.
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            m_notes->setOpen(!m_notes->isOpen());
        else
            QWidget::keyPressEvent(event);
    }

private:
    PageNotes* m_notes;
};

constexpr int maxTextWidth = 760;
constexpr double indicatorSize = 10;

} // namespace

// Members are initialised in the order of their declaration, so m_header must stay declared before
// m_indicator, which takes it as its parent.
PageNotes::PageNotes(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_header(new NotesHeader(this, this))
    , m_indicator(new SymbolView(KitSymbol::disclosureClosed, indicatorSize, ZephylTheme::dim(),
          ZephylTheme::Weight::regular, m_header))
    , m_text(new QLabel(text, this))
{
    setObjectName("pageNotes");
    m_header->setObjectName("pageNotesHeader");
    m_text->setObjectName("pageNotesText");
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(6);
    m_indicator->setObjectName("pageNotesIndicator");
    headerRow->addWidget(m_indicator, 0, Qt::AlignVCenter);
    headerRow->addWidget(new Kicker("How this page works", ZephylTheme::muted(), m_header));
    headerRow->addStretch(1);

    m_text->setWordWrap(true);
    m_text->setMaximumWidth(maxTextWidth);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setFont(ZephylTheme::font(12));
    QPalette dim = m_text->palette();
    dim.setColor(QPalette::WindowText, ZephylTheme::dim());
    m_text->setPalette(dim);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_header);
    column->addWidget(m_text);
    setOpen(false);
}

void PageNotes::setOpen(bool open)
{
    m_open = open;
    m_indicator->setSymbol(open ? KitSymbol::disclosureOpen : KitSymbol::disclosureClosed);
    // A hidden widget takes no room in a layout, so the closed block shrinks to its caption row.
    m_text->setVisible(open);
}

} // namespace ostrel
