/*
 * Draws one button class in several looks, held as a variant in m_look. Font, corner radius,
 * inset, size and painting are each picked by visiting that variant, so a new look needs a case in
 * each visitor and a decision in fadesWhenDisabled. labelFont and inset feed both sizeHint and
 * shownText, which keeps the measured label and the painted one in step. Pointer and enabled
 * changes only record state or start an ease; paintEvent reads that state when it draws.
 */
#include "Kit/KitButton.hpp"

#include "Kit/KitFocus.hpp"
#include "Kit/KitPainting.hpp"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Joins several lambdas into one callable for std::visit, with overload resolution picking the one
// for the held look. The using line brings the call operators together; without it they would be
// ambiguous. A look that no lambda accepts fails to compile.
template<class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the lambda types be deduced from the braces, since they cannot be written out.
template<class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Adds the same amount to red, green and blue and caps them at 1, so 0.98 raised by 0.05 becomes
// 1.0 rather than an invalid colour. Alpha is kept.
QColor brightened(QColor color, double amount)
{
    const auto up = [amount](float c) { return static_cast<float>(std::min(1.0, c + amount)); };
    return QColor::fromRgbF(up(color.redF()), up(color.greenF()), up(color.blueF()), color.alphaF());
}

constexpr double chipFont = 12;
constexpr double chipPadY = 5;
constexpr double chipPadX = 10;
constexpr double chipRadius = 6;
// The text button has no shape of its own; its focus ring takes the chip's corners.
constexpr double textRingRadius = 6;

// The looks the Parts draw at the disabled opacity; the others change colour instead (fill,
// icon) or not at all (tag chip).
bool fadesWhenDisabled(const ButtonLook& look)
{
    // A look listed here must not also switch to disabled colours in paintEvent, or it would be
    // dimmed twice.
    return std::holds_alternative<OutlineButtonStyle>(look) || std::holds_alternative<TextButtonStyle>(look)
        || std::holds_alternative<ZephylChipStyle>(look);
}

} // namespace

FillButtonStyle FillButtonStyle::signal()
{
    return FillButtonStyle{ZephylTheme::signal(), ZephylTheme::onSignal()};
}

FillButtonStyle FillButtonStyle::light()
{
    return FillButtonStyle{ZephylTheme::text(), ZephylTheme::bg()};
}

TagChipStyle filterPillStyle(bool on)
{
    return TagChipStyle{on, 28, 12, 14};
}

KitButton::KitButton(const QString& title, ButtonLook look, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
    , m_hoverEase(new KitEase(this, ZephylTheme::easeMilliseconds))
{
    setText(title);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The shape is worked out from m_look and the current rect when the function is called, so it
    // follows later looks and sizes. It captures this, so it must not be called after the button
    // is gone.
    KitFocus::ring(*this, [this] {
        const bool text = std::holds_alternative<TextButtonStyle>(m_look);
        return FocusShape{QRectF(rect()), text ? textRingRadius : radius()};
    });
}

void KitButton::setLook(ButtonLook look)
{
    m_look = std::move(look);
    // The fade depends on the look as well as on the enabled state, so a disabled button that
    // changes look needs it set again. The size and the picture may both differ too, hence the two
    // calls below.
    KitPainting::setFaded(*this, !isEnabled() && fadesWhenDisabled(m_look));
    updateGeometry();
    update();
}

// The two chip looks use a heavier weight while on, so switching them can change the label's
// width; setLook asks for a new layout for that reason. The icon look's font serves a button that
// has a text glyph in place of an icon.
QFont KitButton::labelFont() const
{
    using ZephylTheme::Weight;
    return std::visit(Overloaded{
                          [](const OutlineButtonStyle& s) { return ZephylTheme::font(s.font, s.weight); },
                          [](const FillButtonStyle& s) { return ZephylTheme::font(s.font, s.weight); },
                          [](const TextButtonStyle& s) { return ZephylTheme::font(s.font, s.weight); },
                          [](const IconButtonStyle&) { return ZephylTheme::font(16); },
                          [](const TagChipStyle& s) {
                              return ZephylTheme::font(12, s.on ? Weight::semibold : Weight::regular);
                          },
                          [](const ZephylChipStyle& s) {
                              return ZephylTheme::font(chipFont, s.on ? Weight::medium : Weight::regular);
                          },
                      },
        m_look);
}

// The corner radius used for painting and for clicks. The text look has 0, which makes its whole
// rectangle clickable, while its focus ring takes textRingRadius instead.
double KitButton::radius() const
{
    return std::visit(Overloaded{
                          [](const OutlineButtonStyle& s) { return s.radius; },
                          [](const FillButtonStyle& s) { return s.radius; },
                          [](const TextButtonStyle&) { return 0.0; },
                          [](const IconButtonStyle& s) { return s.radius; },
                          [](const TagChipStyle& s) { return s.radius; },
                          [](const ZephylChipStyle&) { return chipRadius; },
                      },
        m_look);
}

// The room at one side of the label; callers take it twice. It must agree with the padding
// sizeHint adds for the same look, or a label would be shortened too early or too late.
double KitButton::inset() const
{
    return std::visit(Overloaded{
                          [](const OutlineButtonStyle& s) { return s.inset; },
                          [](const FillButtonStyle& s) { return s.inset; },
                          [](const TextButtonStyle& s) { return s.inset; },
                          [](const IconButtonStyle&) { return 0.0; },
                          [](const TagChipStyle& s) { return s.inset; },
                          [](const ZephylChipStyle&) { return chipPadX; },
                      },
        m_look);
}

void KitButton::setElision(Qt::TextElideMode mode)
{
    m_elision = mode;
    updateGeometry();
    update();
}

QSize KitButton::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    // Without an elide mode the label may not be cut, so the ideal size is also the least.
    if (!m_elision)
        return whole;
    const QFontMetricsF metrics(labelFont());
    // Room for the ellipsis and both insets: an ellipsis of 10.3 with insets of 14 gives 38.3,
    // rounded up to 39. A button whose whole label needs less than that keeps its smaller ideal
    // width.
    const int least = static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("\u2026")) + 2 * inset()));
    return {std::min(whole.width(), least), whole.height()};
}

QString KitButton::shownText() const
{
    if (!m_elision)
        return text();
    // Rounded down so that the shortened text stays inside the insets: a width of 100 with insets
    // of 14 leaves 72. In a button narrower than its insets this is negative, so at least 1 is
    // passed on below.
    const int room = static_cast<int>(std::floor(width() - 2 * inset()));
    // The whole label wherever it fits: the font's rounding never shortens one that has its width.
    if (width() >= sizeHint().width())
        return text();
    return QFontMetrics(labelFont()).elidedText(text(), *m_elision, std::max(room, 1));
}

QSize KitButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // Rounded up so that a fraction of a pixel does not cost the label its last letter.
    const double label = std::ceil(metrics.horizontalAdvance(text()));
    const auto size = std::visit(Overloaded{
                                     [label](const OutlineButtonStyle& s) { return QSizeF(label + 2 * s.inset, s.height); },
                                     [label](const FillButtonStyle& s) { return QSizeF(label + 2 * s.inset, s.height); },
                                     [label](const TextButtonStyle& s) { return QSizeF(label + 2 * s.inset, s.height); },
                                     [](const IconButtonStyle& s) { return QSizeF(s.side, s.side); },
                                     [label](const TagChipStyle& s) { return QSizeF(label + 2 * s.inset, s.height); },
                                     [label, &metrics](const ZephylChipStyle&) {
                                         // This look has no height of its own and takes it from
                                         // the font: a label of 41 and a font height of 14.5 give
                                         // 41 + 2 * 10 = 61 by 15 + 2 * 5 = 25.
                                         return QSizeF(label + 2 * chipPadX, std::ceil(metrics.height()) + 2 * chipPadY);
                                     },
                                 },
        m_look);
    return size.toSize();
}

bool KitButton::hitButton(const QPoint& pos) const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius(), radius());
    // Tests the centre of the pixel against the rounded shape, so a click in the cut-off corner
    // misses. With radius 6, the pixel at 0, 0 is tested at 0.5, 0.5, about 7.8 from the corner's
    // centre at 6, 6, and lies outside.
    return shape.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void KitButton::enterEvent(QEnterEvent* event)
{
    // The flag switches at once and serves the looks that change colour in one step; the ease
    // beside it serves the chip look, which blends.
    m_hovering = true;
    m_hoverEase->setTarget(true);
    QAbstractButton::enterEvent(event);
}

void KitButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    m_hoverEase->setTarget(false);
    QAbstractButton::leaveEvent(event);
}

void KitButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        KitPainting::setFaded(*this, !isEnabled() && fadesWhenDisabled(m_look));
        update();
    }
    QAbstractButton::changeEvent(event);
}

void KitButton::paintEvent(QPaintEvent*)
{
    using namespace ZephylTheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = QRectF(rect());
    const bool enabled = isEnabled();
    const bool pressed = isDown();
    // The pointer may rest on a disabled button, so m_hovering alone is not enough to show a
    // highlight.
    const bool hover = m_hovering && enabled;
    painter.setFont(labelFont());
    const auto label = [&](const QColor& color) {
        painter.setPen(color);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shownText());
    };

    std::visit(Overloaded{
                   [&](const OutlineButtonStyle& s) {
                       painter.setOpacity(enabled && pressed ? 0.75 : 1.0);
                       KitPainting::roundedCard(painter, box, s.radius, hover ? raised() : QColor(Qt::transparent), line());
                       label(ZephylTheme::text());
                   },
                   [&](const FillButtonStyle& s) {
                       if (pressed) {
                           painter.setOpacity(0.85);
                           // Scales about the centre: a box 100 wide shrinks to 98 with 1 free at
                           // either side. Without the moves before and after, it would shrink
                           // towards the top left corner. The label shrinks along, while hitButton
                           // still uses the full rect.
                           painter.translate(box.center());
                           painter.scale(0.98, 0.98);
                           painter.translate(-box.center());
                       }
                       // A disabled fill button shows its state by colour, raised under a faint
                       // label, and so is left out of fadesWhenDisabled.
                       const QColor fill = enabled ? (hover ? brightened(s.fill, 0.05) : s.fill) : raised();
                       KitPainting::roundedCard(painter, box, s.radius, fill, Qt::transparent);
                       label(enabled ? s.ink : faint());
                   },
                   [&](const TextButtonStyle& s) {
                       painter.setOpacity(enabled && pressed ? 0.7 : 1.0);
                       label(hover ? ZephylTheme::text() : s.color);
                   },
                   [&](const IconButtonStyle& s) {
                       painter.setOpacity(pressed ? 0.7 : 1.0);
                       KitPainting::roundedCard(painter, box, s.radius, hover ? raised() : s.fill, Qt::transparent);
                       const QColor ink = enabled ? muted() : faint();
                       // A button without an icon draws its text as the glyph, in the same ink.
                       if (icon().isNull()) {
                           label(ink);
                           return;
                       }
                       QPixmap glyph = icon().pixmap(iconSize(), devicePixelRatioF());
                       QPainter tint(&glyph);
                       // SourceIn keeps the glyph's alpha and replaces its colours, so an icon
                       // counts only as a shape and follows the theme's ink.
                       tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
                       tint.fillRect(glyph.rect(), ink);
                       // Painting on the pixmap has to end before the pixmap is drawn below.
                       tint.end();
                       // The pixmap's size is in device pixels and the box in logical ones: 32
                       // pixels at a ratio of 2 are drawn 16 wide, centred in the box.
                       const QSizeF glyphSize = QSizeF(glyph.size()) / glyph.devicePixelRatioF();
                       painter.drawPixmap(QRectF(box.center() - QPointF(glyphSize.width(), glyphSize.height()) / 2, glyphSize),
                           glyph, QRectF(glyph.rect()));
                   },
                   [&](const TagChipStyle& s) {
                       painter.setOpacity(pressed ? 0.8 : 1.0);
                       // While on, the chip inverts: the text colour fills it, the background
                       // colour writes the label, and the border goes.
                       KitPainting::roundedCard(painter, box, s.radius, s.on ? ZephylTheme::text() : QColor(Qt::transparent),
                           s.on ? QColor(Qt::transparent) : line());
                       label(s.on ? bg() : ZephylTheme::text());
                   },
                   [&](const ZephylChipStyle& s) {
                       painter.setOpacity(enabled && pressed ? 0.8 : 1.0);
                       if (pressed) {
                           painter.translate(box.center());
                           painter.scale(0.97, 0.97);
                           painter.translate(-box.center());
                       }
                       // A disabled chip takes the resting colour at once, even while the ease
                       // still holds a hover value. A chip that is on has a fixed fill and ignores
                       // the hover.
                       const double eased = enabled ? m_hoverEase->value() : 0.0;
                       const QColor fill = s.on ? line() : KitPainting::blend(raised(), withOpacity(line(), 0.7), eased);
                       KitPainting::roundedCard(painter, box, chipRadius, fill, s.on ? withOpacity(signal(), 0.6) : line());
                       label(s.on ? ZephylTheme::text() : text2());
                   },
               },
        m_look);
}

} // namespace ostrel
