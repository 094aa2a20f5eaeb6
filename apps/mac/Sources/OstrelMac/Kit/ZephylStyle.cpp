#include "Kit/ZephylStyle.hpp"

#include "Kit/KitPainting.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionComboBox>

namespace ostrel {

namespace {

// The paper field's measures: 32 pt high, 8 pt corners, 10 pt inset; the chevron takes 28 pt.
constexpr int fieldHeight = 32;
constexpr double fieldRadius = 8;
constexpr int inset = 10;
constexpr int arrowWidth = 28;
constexpr double chevronSize = 10;

bool isPlainComboBox(QStyle::ComplexControl control, const QStyleOptionComplex* option)
{
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    return control == QStyle::CC_ComboBox && combo && !combo->editable;
}

} // namespace

ZephylStyle::ZephylStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void ZephylStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
    const QWidget* widget) const
{
    if (!isPlainComboBox(control, option)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    using namespace ZephylTheme;
    const bool enabled = option->state & State_Enabled;
    const bool hover = enabled && (option->state & (State_MouseOver | State_On));
    // Keyboard focus only, as the kit's ring: Qt sets the keyboard flag while Tab moved the focus.
    const bool keyboardFocus = (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
    const QColor edge = keyboardFocus ? withOpacity(signal(), 0.8) : enabled ? line() : raised();
    KitPainting::roundedCard(*painter, QRectF(option->rect), fieldRadius, hover ? raised() : bg(), edge,
        keyboardFocus ? 2 : 1);
    const QRect arrow = subControlRect(control, option, SC_ComboBoxArrow, widget);
    KitSymbols::draw(*painter, KitSymbol::chevronDown, QRectF(arrow), chevronSize, enabled ? muted() : faint(),
        Weight::semibold);
}

QRect ZephylStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
    const QWidget* widget) const
{
    if (!isPlainComboBox(control, option))
        return QProxyStyle::subControlRect(control, option, part, widget);
    const QRect box = option->rect;
    switch (part) {
    case SC_ComboBoxFrame: return box;
    case SC_ComboBoxEditField: return box.adjusted(inset, 1, -arrowWidth, -1);
    case SC_ComboBoxArrow: return QRect(box.right() - arrowWidth + 1, box.top(), arrowWidth, box.height());
    default: return QProxyStyle::subControlRect(control, option, part, widget);
    }
}

QSize ZephylStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
    const QWidget* widget) const
{
    if (type != CT_ComboBox)
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (!combo || combo->editable)
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    return QSize(contents.width() + inset + arrowWidth, std::max(fieldHeight, contents.height()));
}

} // namespace ostrel
