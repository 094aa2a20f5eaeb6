/*
 * Paints a rounded box and lets QLineEdit draw the text, caret and selection over it, which works
 * because the constructor removes the frame and makes the palette's base transparent. The kind
 * decides the box's radius, its height and how focus shows: the theme kind eases its border
 * through a KitEase driven by the focus events, while the paper kind registers its outline with
 * KitFocus.
 */
#include "Kit/KitField.hpp"

#include "Kit/KitFocus.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace ostrel {

namespace {

constexpr double paperRadius = 8;
constexpr double themeRadius = 6;

} // namespace

void setThemeFieldColours(QWidget& field)
{
    QPalette colours = field.palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, ZephylTheme::text());
    colours.setColor(QPalette::PlaceholderText, ZephylTheme::muted());
    colours.setColor(QPalette::Highlight, ZephylTheme::withOpacity(ZephylTheme::signal(), 0.35));
    colours.setColor(QPalette::HighlightedText, ZephylTheme::text());
    field.setPalette(colours);
}

KitField::KitField(Kind kind, const QString& placeholder, bool mono, QWidget* parent)
    : QLineEdit(parent)
    , m_kind(kind)
    , m_focus(new KitEase(this, ZephylTheme::easeMilliseconds))
{
    setFrame(false);
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setFont(mono ? ZephylTheme::monoFont(12) : ZephylTheme::font(13));
    setThemeFieldColours(*this);
    setTextMargins(10, 0, 10, 0);
    // QLineEdit holds this signal back while a validator or input mask rejects the text, so
    // `submitted` is held back too.
    connect(this, &QLineEdit::returnPressed, this, &KitField::submitted);
    // The theme's field shows its focus in its own border; the paper field's border stays put, so
    // keyboard focus gets the kit's ring.
    if (kind == Kind::paper)
        KitFocus::ring(*this, [this] { return FocusShape{QRectF(rect()), paperRadius}; });
}

void KitField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        KitPainting::setFaded(*this, !isEnabled());
    QLineEdit::changeEvent(event);
}

QSize KitField::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double height = m_kind == Kind::paper ? 32 : std::ceil(metrics.height()) + 12;
    return QSize(200, static_cast<int>(height));
}

void KitField::focusInEvent(QFocusEvent* event)
{
    if (m_kind == Kind::theme)
        m_focus->setTarget(true);
    QLineEdit::focusInEvent(event);
}

void KitField::focusOutEvent(QFocusEvent* event)
{
    if (m_kind == Kind::theme)
        m_focus->setTarget(false);
    QLineEdit::focusOutEvent(event);
}

void KitField::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before the base class opens its own, since Qt allows
        // one active painter on a widget.
        QPainter painter(this);
        const QRectF box = QRectF(rect());
        if (m_kind == Kind::paper) {
            KitPainting::roundedCard(painter, box, paperRadius, ZephylTheme::bg(), ZephylTheme::line());
        } else {
            // The ease's value 0 gives the plain line colour and 1 the green at 70 %; a value
            // between them mixes the two.
            const QColor edge = KitPainting::blend(ZephylTheme::line(),
                ZephylTheme::withOpacity(ZephylTheme::signal(), 0.7), m_focus->value());
            KitPainting::roundedCard(painter, box, themeRadius, ZephylTheme::bg(), edge);
        }
    }
    QLineEdit::paintEvent(event);
}

} // namespace ostrel
