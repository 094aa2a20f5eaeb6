/*
 * Paints spin boxes and non-editable combo boxes as the kit's fields and leaves every other
 * complex control to the Fusion base. Two predicates make that choice and are used for both
 * painting and geometry, so a control is never drawn by one style and measured by the other.
 * subControlRect() is the single source for where the parts lie: drawComplexControl() asks it for
 * its rectangles, and Qt's widgets use it to place the text and to find the part under the mouse.
 * Size is changed for the combo boxes only.
 */
#include "Kit/ZephylStyle.hpp"

#include "Kit/KitPainting.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAbstractSpinBox>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>

namespace ostrel {

namespace {

// The paper field's measures: 32 pt high, 8 pt corners, 10 pt inset; the chevron takes 28 pt.
constexpr int fieldHeight = 32;
constexpr double fieldRadius = 8;
constexpr int inset = 10;
constexpr int arrowWidth = 28;
constexpr double chevronSize = 10;
// A spin box's steps: a column 18 pt wide at the field's right, up over down, chevrons 8 pt; the
// value 6 pt in. Together they take what the stock size gives the frame and the arrows, so the
// value keeps the width it is measured with.
constexpr int stepWidth = 18;
constexpr int spinInset = 6;
constexpr double stepChevronSize = 8;

bool isPlainComboBox(QStyle::ComplexControl control, const QStyleOptionComplex* option)
{
    // The cast gives null for an option of another type, so such a call falls through to the base
    // style.
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    return control == QStyle::CC_ComboBox && combo && !combo->editable;
}

bool isSpinBox(QStyle::ComplexControl control, const QStyleOptionComplex* option)
{
    return control == QStyle::CC_SpinBox && qstyleoption_cast<const QStyleOptionSpinBox*>(option);
}

// The kit field's look: green border while the keyboard gave the focus, a lighter fill on hover.
void drawField(QPainter& painter, const QStyleOptionComplex& option, bool hover)
{
    using namespace ZephylTheme;
    const bool enabled = option.state & QStyle::State_Enabled;
    // Keyboard focus only, as the kit's ring: Qt sets the keyboard flag while Tab moved the focus.
    const bool keyboardFocus =
        (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
    // Keyboard focus wins over the enabled state, and a disabled field takes the fill's raised
    // tone for its border.
    const QColor edge = keyboardFocus ? withOpacity(signal(), 0.8) : enabled ? line() : raised();
    KitPainting::roundedCard(painter, QRectF(option.rect), fieldRadius, hover ? raised() : bg(), edge,
        keyboardFocus ? 2 : 1);
}

} // namespace

// QProxyStyle takes ownership of the base style it is given.
ZephylStyle::ZephylStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void ZephylStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
    const QWidget* widget) const
{
    using namespace ZephylTheme;
    const bool enabled = option->state & State_Enabled;
    if (isSpinBox(control, option)) {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        drawField(*painter, *option, false);
        // The two step buttons together make up the column, whose left edge carries the dividing
        // line.
        const QRect column = subControlRect(control, option, SC_SpinBoxUp, widget)
                                 .united(subControlRect(control, option, SC_SpinBoxDown, widget));
        painter->save();
        painter->setPen(QPen(enabled ? line() : raised(), hairline));
        // The half puts the line on the middle of a pixel column. bottom() is the last row inside
        // the rectangle, so 3 off it matches 4 at the top: a field 32 high gets a line from 4 to
        // 28.
        painter->drawLine(QPointF(column.left() + 0.5, column.top() + 4), QPointF(column.left() + 0.5, column.bottom() - 3));
        painter->restore();
        const auto step = [&](SubControl part, KitSymbol symbol, QAbstractSpinBox::StepEnabledFlag flag) {
            const QRect place = subControlRect(control, option, part, widget);
            // At the end of its range the spin box clears the flag for that direction, and the
            // chevron then turns faint and shows neither hover nor press.
            const bool can = enabled && (spin->stepEnabled & flag);
            // Sunken and MouseOver describe the whole control; activeSubControls tells which of
            // the two buttons is meant.
            const bool pressed = can && (option->activeSubControls & part) && (option->state & State_Sunken);
            const bool hovered = can && (option->activeSubControls & part) && (option->state & State_MouseOver);
            if (pressed || hovered) {
                KitPainting::roundedCard(*painter, QRectF(place).adjusted(2, 2, -2, -2), 4,
                    pressed ? line() : raised(), Qt::transparent, 0);
            }
            KitSymbols::draw(*painter, symbol, QRectF(place), stepChevronSize, can ? text2() : faint(), Weight::semibold);
        };
        step(SC_SpinBoxUp, KitSymbol::chevronUp, QAbstractSpinBox::StepUpEnabled);
        step(SC_SpinBoxDown, KitSymbol::chevronDown, QAbstractSpinBox::StepDownEnabled);
        return;
    }
    if (!isPlainComboBox(control, option)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // State_On is set while the combo box's list is open, so the field keeps its lighter fill
    // then.
    const bool hover = enabled && (option->state & (State_MouseOver | State_On));
    // Only the field and the chevron are drawn here; Qt draws the current item's text as a
    // separate element.
    drawField(*painter, *option, hover);
    const QRect arrow = subControlRect(control, option, SC_ComboBoxArrow, widget);
    KitSymbols::draw(*painter, KitSymbol::chevronDown, QRectF(arrow), chevronSize, enabled ? muted() : faint(),
        Weight::semibold);
}

QRect ZephylStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
    const QWidget* widget) const
{
    const QRect box = option->rect;
    if (isSpinBox(control, option)) {
        // The lower button takes the odd pixel: a height of 33 is split into 16 and 17, with no
        // gap between them.
        const int half = box.height() / 2;
        switch (part) {
        case SC_SpinBoxFrame: return box;
        case SC_SpinBoxEditField: return box.adjusted(spinInset, 1, -stepWidth, -1);
        // QRect::right() is the last column inside the rectangle, hence the + 1: in a box from 0
        // to 99 the buttons cover 82 to 99, and the edit field ends at 81.
        case SC_SpinBoxUp: return QRect(box.right() - stepWidth + 1, box.top(), stepWidth, half);
        case SC_SpinBoxDown: return QRect(box.right() - stepWidth + 1, box.top() + half, stepWidth, box.height() - half);
        default: return QProxyStyle::subControlRect(control, option, part, widget);
        }
    }
    if (!isPlainComboBox(control, option))
        return QProxyStyle::subControlRect(control, option, part, widget);
    switch (part) {
    case SC_ComboBoxFrame: return box;
    // In a box 100 wide the text gets 10 to 71 and the arrow 72 to 99. The pixel taken off at top
    // and bottom keeps the text clear of the border.
    case SC_ComboBoxEditField: return box.adjusted(inset, 1, -arrowWidth, -1);
    case SC_ComboBoxArrow: return QRect(box.right() - arrowWidth + 1, box.top(), arrowWidth, box.height());
    default: return QProxyStyle::subControlRect(control, option, part, widget);
    }
}

QSize ZephylStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
    const QWidget* widget) const
{
    // Spin boxes keep the base style's size; the widths of their parts are chosen to fit it.
    if (type != CT_ComboBox)
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (!combo || combo->editable)
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    // Adds just what subControlRect() takes away at the sides, so the text keeps its measured
    // width: contents of 80 by 17 become 118 by 32. Taller contents raise the height above 32.
    return QSize(contents.width() + inset + arrowWidth, std::max(fieldHeight, contents.height()));
}

} // namespace ostrel
