/*
 * Shows the takes as a scrolled column of buttons that LazyItems makes on demand, and turns a
 * click or a key into a call of the picked callback. open() remembers the control, lists the
 * takes, shows the popup and gives it the focus. list() swaps the takes, switches between the
 * empty line and the scroll area, and ends in place(), which sizes and positions the popup. The
 * rows share one height, measured once in the constructor, and both the popup's height and the
 * step from a pixel position to a row index rest on it.
 */
#include "Pages/Editor/EditorTakeMenu.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/LazyItems.hpp"
#include "Kit/PopoverPlace.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Pages/PageText.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

constexpr int menuWidth = 320;
constexpr int inset = 4;
constexpr int rowsShown = 12;

// Shared by the empty line, the measured sample and the items, so the height measured from the
// sample holds for the rows.
TextButtonStyle itemLook()
{
    return {ZephylTheme::text(), 13, ZephylTheme::Weight::regular, 30, 12};
}

} // namespace

EditorTakeMenu::EditorTakeMenu(std::function<void(const TakeFile&)> picked, QWidget* parent)
    : QWidget(parent, Qt::Popup)
    , m_picked(std::move(picked))
    , m_empty(new KitButton(QString(), itemLook(), this))
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("editorTakeList"));
    setAccessibleName(QStringLiteral("Take"));
    setAutoFillBackground(true);
    QPalette surface = palette();
    surface.setColor(QPalette::Window, ZephylTheme::surface());
    setPalette(surface);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
    m_empty->setEnabled(false);
    m_empty->setElision(Qt::ElideRight);
    column->addWidget(m_empty);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As short as one item: the menu sets its own height.
    m_scroll->setMinimumSize(1, 1);
    clearBackground(*m_scroll);
    auto* list = new QWidget(m_scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // A throwaway button gives the row height before any item exists. LazyItems gets the same
    // number for each row below.
    m_itemHeight = KitButton(QStringLiteral("Take"), itemLook()).sizeHint().height();
    auto make = [this](std::size_t index, QWidget* parent) -> QWidget* {
        // A copy, which the click handler keeps, so a button does not reach back into the caller's
        // vector when it is pressed.
        const TakeFile take = (*m_takes)[index];
        auto* item = new KitButton(pageText(take.name()), itemLook(), parent);
        item->setObjectName(QStringLiteral("editorTakeItem"));
        item->setElision(Qt::ElideRight);
        item->setFocusPolicy(Qt::StrongFocus);
        connect(item, &QAbstractButton::clicked, this, [this, take] { pick(take); });
        return item;
    };
    m_items = new LazyItems({0, 0, 0}, {make, {}, [this](std::size_t, int) { return m_itemHeight; }}, list);
    rows->addWidget(m_items);
    // Takes up spare height below the items, which keeps the first row at the top.
    rows->addStretch(1);
    m_scroll->setWidget(list);
    column->addWidget(m_scroll, 1);
}

void EditorTakeMenu::open(const QWidget& control, const std::vector<TakeFile>& takes, const QString& none)
{
    // Has to be set before list(), whose last step places the menu against this control.
    m_control = &control;
    list(takes, none);
    m_scroll->verticalScrollBar()->setValue(0);
    show();
    // With no item to focus, the popup itself takes the focus, so Escape still reaches
    // keyPressEvent().
    if (listsNoTake())
        setFocus(Qt::PopupFocusReason);
    else
        moveFocus(0);
}

void EditorTakeMenu::list(const std::vector<TakeFile>& takes, const QString& none)
{
    // Stored before setKeys(), because the function that makes the items reads the takes through
    // this pointer.
    m_takes = &takes;
    m_empty->setText(none);
    m_empty->setVisible(takes.empty());
    m_scroll->setVisible(!takes.empty());
    // A row's key is the take's path, returned as a reference into the caller's vector, so listing
    // copies no strings.
    m_items->setKeys(takes.size(), [&takes](std::size_t index) -> const std::string& { return takes[index].url.native(); });
    place();
}

bool EditorTakeMenu::listsNoTake() const
{
    return !m_takes || m_takes->empty();
}

// Holds the made rows alone, so a position in this vector is not a row number. moveFocus() works
// the row out from the item's y instead.
std::vector<KitButton*> EditorTakeMenu::items() const
{
    std::vector<KitButton*> made;
    for (QWidget* widget : m_items->made()) {
        if (auto* item = qobject_cast<KitButton*>(widget))
            made.push_back(item);
    }
    return made;
}

// As tall as its takes up to a dozen of them, and never taller than the room the window has
// under or over the control.
void EditorTakeMenu::place()
{
    // The control is held by a QPointer and may be gone by now; the menu then stays where it is.
    if (!m_control)
        return;
    const int rows = listsNoTake() ? 1 : static_cast<int>(std::min<std::size_t>(m_takes->size(), rowsShown));
    int height = rows * m_itemHeight + 2 * inset;
    const QWidget* window = m_control->window();
    const QRect anchor(m_control->mapToGlobal(QPoint()), m_control->size());
    const QRect shown(window->mapToGlobal(QPoint()), window->size());
    // The larger of the free heights under and over the control, measured inside its window in
    // global coordinates.
    const int room = std::max(shown.bottom() - anchor.bottom(), anchor.top() - shown.top());
    // With 30 high rows, 40 takes ask for 12 * 30 + 8 = 368. A room of 200 cuts that to 200, and a
    // room of 20 still leaves 38, enough for one row.
    height = std::max(m_itemHeight + 2 * inset, std::min(height, room));
    const int width = std::min(std::max(menuWidth, m_control->width()), shown.width());
    resize(width, height);
    // Reads size(), so the resize has to come first.
    move(PopoverPlace::beside(*m_control, size(), PopoverPlace::Side::below, 0));
}

void EditorTakeMenu::pick(const TakeFile& take)
{
    close();
    if (m_picked)
        m_picked(take);
}

// Focus to the item `step` rows from the focused one (the first when none has it), scrolled into view.
void EditorTakeMenu::moveFocus(int step)
{
    if (listsNoTake())
        return;
    const int count = static_cast<int>(m_takes->size());
    const int atTop = m_scroll->verticalScrollBar()->value() / std::max(1, m_itemHeight);
    // With no item focused the step is not used, and the row at the top of the view is taken.
    int row = atTop;
    const std::vector<KitButton*> made = items();
    const auto focused = std::find(made.begin(), made.end(), focusWidget());
    if (focused != made.end())
        row = (*focused)->y() / std::max(1, m_itemHeight) + step;
    // Stops at both ends without wrapping round. The early return above guarantees at least one
    // row, so the range is valid.
    row = std::clamp(row, 0, count - 1);
    // Aims at the middle of the row with a margin of half a row and one more. Row 5 at height 30
    // gives 165 with a margin of 16, which covers the row's 150 to 180.
    m_scroll->ensureVisible(0, row * m_itemHeight + m_itemHeight / 2, 0, m_itemHeight / 2 + 1);
    // The row is made once it is in view; focus goes to it then.
    QMetaObject::invokeMethod(this, [this, row] {
        // Asks for the items afresh, since scrolling may have changed which rows exist. If the row
        // was not made, the focus stays where it is.
        for (KitButton* item : items()) {
            if (item->y() / std::max(1, m_itemHeight) == row) {
                item->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }, Qt::QueuedConnection);
}

void EditorTakeMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Down:
        moveFocus(1);
        return;
    case Qt::Key_Up:
        moveFocus(-1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Space needs no case here, as a focused QAbstractButton handles it itself.
        if (auto* item = qobject_cast<KitButton*>(focusWidget()); item && item != m_empty) {
            item->click();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// A press outside closes the menu; one on the control that opened it is not passed on to it, or
// the control would open the menu again at once.
void EditorTakeMenu::mousePressEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint())) {
        const QPoint global = event->globalPosition().toPoint();
        // Set to true or false on each press outside, so the answer for an earlier press does not
        // linger.
        setAttribute(Qt::WA_NoMouseReplay,
            m_control && QRect(m_control->mapToGlobal(QPoint()), m_control->size()).contains(global));
    }
    // QWidget closes a popup on a press outside it, so the attribute has to be in place before
    // this call.
    QWidget::mousePressEvent(event);
}

} // namespace ostrel
