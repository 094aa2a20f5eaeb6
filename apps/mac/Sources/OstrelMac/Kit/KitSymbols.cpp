/*
 * Draws the kit's symbols from lines, arcs and paths on a grid 20 units square, scaled to the size
 * asked for. KitSymbols::draw sets up the grid, a round pen in the given colour and an empty
 * brush, and then one switch case adds the shapes; a case may change pen and brush freely because
 * the painter's state is restored at the end. Both icon(), which renders into a pixmap, and
 * SymbolView, which paints a widget, go through draw, while named() turns a text name into the
 * symbol to pass.
 */
#include "Kit/KitSymbols.hpp"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <cmath>
#include <numbers>
#include <utility>

namespace ostrel {

namespace {

using ZephylTheme::Weight;

// The coordinates in the drawing cases are in these units. At size 15 a unit is 0.75 pt, so a
// regular stroke of 1.75 units comes out about 1.3 pt wide.
constexpr double gridUnits = 20;

// Stroke widths in grid units, as a symbol font's weights thicken their lines.
double strokeUnits(Weight weight)
{
    switch (weight) {
    case Weight::regular: return 1.75;
    case Weight::medium: return 1.95;
    case Weight::semibold: return 2.2;
    case Weight::bold: return 2.45;
    case Weight::heavy: return 2.9;
    }
    // Reached for a value outside the listed weights, which then draws as regular.
    return 1.75;
}

QPen roundPen(const QColor& color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A four-pointed star with curved sides, `reach` from its centre to each point.
QPainterPath sparklePath(QPointF centre, double reach)
{
    // The curves' control points lie this far from the centre on both axes, so a smaller factor
    // pinches the star thinner. A reach of 8.4 puts them about 0.8 units out.
    const double waist = reach * 0.095;
    const double x = centre.x(), y = centre.y();
    QPainterPath star;
    star.moveTo(x, y - reach);
    star.quadTo(x + waist, y - waist, x + reach, y);
    star.quadTo(x + waist, y + waist, x, y + reach);
    star.quadTo(x - waist, y + waist, x - reach, y);
    star.quadTo(x - waist, y - waist, x, y - reach);
    return star;
}

QPainterPath circle(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false)
{
    // The first point starts the path and the others add lines; an empty list gives an empty path.
    // Closing it joins the last corner properly, where merely returning to the first point would
    // leave two line caps.
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    if (closed)
        path.closeSubpath();
    return path;
}

// An arc round `centre` from `start` degrees through `sweep` degrees (positive turns
// counterclockwise on screen) with an arrowhead at its end pointing the way it turns.
QPainterPath arcArrow(QPointF centre, double radius, double start, double sweep, double head)
{
    const QRectF box(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    QPainterPath path;
    // Without this move arcTo would first draw a line from the path's origin to the start of the
    // arc.
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    // Qt's angles run counterclockwise while y grows downwards, hence the minus on the sine below.
    // For the clockwise arrow, 30 - 310 is -280 degrees, the same as 80, which puts the tip near
    // (11.3, 3.3).
    const double end = (start + sweep) * std::numbers::pi / 180;
    const QPointF tip = centre + QPointF(radius * std::cos(end), -radius * std::sin(end));
    const double turn = sweep > 0 ? 1 : -1;
    // A unit vector against the direction of travel at the tip; `turn` flips it for clockwise
    // arcs. The arrowhead's two sides are this vector turned 0.7 radians (about 40 degrees) either
    // way and made `head` long.
    const QPointF back(turn * std::sin(end), turn * std::cos(end));
    for (const double wing : {0.7, -0.7}) {
        const QPointF edge(back.x() * std::cos(wing) - back.y() * std::sin(wing),
            back.x() * std::sin(wing) + back.y() * std::cos(wing));
        path.moveTo(tip);
        path.lineTo(tip + edge * head);
    }
    return path;
}

// The exclamation mark of the warning and notice signs: a stem and a dot below it.
void exclamation(QPainter& painter, const QColor& color, double stroke, double top, double bottom, double dot)
{
    painter.setPen(roundPen(color, stroke));
    painter.drawLine(QPointF(10, top), QPointF(10, bottom));
    // The painter is left without a pen and with a solid brush, so callers draw their outline
    // before calling this.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The radius follows the stroke, so the dot stays a little wider than the stem at each weight:
    // a stroke of 1.75 gives a dot about 2.2 across.
    painter.drawEllipse(QPointF(10, dot), stroke * 0.62, stroke * 0.62);
}

} // namespace

// Looks the name up by exact, case-sensitive comparison and gives nullopt for an unknown one.
// recordMark, the two disclosure triangles and dot have no entry and are reached through the enum
// alone.
std::optional<KitSymbol> KitSymbols::named(std::string_view name)
{
    static constexpr std::pair<std::string_view, KitSymbol> names[] = {
        {"paintpalette", KitSymbol::paintPalette},
        {"square.grid.2x2", KitSymbol::squareGrid},
        {"scissors", KitSymbol::scissors},
        {"dot.radiowaves.left.and.right", KitSymbol::radioWaves},
        {"slider.horizontal.3", KitSymbol::sliders},
        {"info.circle", KitSymbol::infoCircle},
        {"exclamationmark.circle", KitSymbol::exclamationCircle},
        {"exclamationmark.triangle", KitSymbol::warning},
        {"exclamationmark.triangle.fill", KitSymbol::warningFill},
        {"chevron.up", KitSymbol::chevronUp},
        {"display", KitSymbol::display},
        {"video", KitSymbol::video},
        {"mic", KitSymbol::mic},
        {"speaker.wave.2", KitSymbol::speakerWave},
        {"speaker.slash", KitSymbol::speakerSlash},
        {"pin", KitSymbol::pin},
        {"pin.fill", KitSymbol::pinFill},
        {"sparkle", KitSymbol::sparkle},
        {"sparkles", KitSymbol::sparkles},
        {"plus", KitSymbol::plus},
        {"play.fill", KitSymbol::playFill},
        {"pause.fill", KitSymbol::pauseFill},
        {"arrow.up.left.and.arrow.down.right", KitSymbol::fullscreen},
        {"arrow.clockwise", KitSymbol::arrowClockwise},
        {"arrow.counterclockwise", KitSymbol::arrowCounterclockwise},
        {"checkmark", KitSymbol::checkmark},
        {"chevron.down", KitSymbol::chevronDown},
        {"backward.end", KitSymbol::backwardEnd},
        {"forward.end", KitSymbol::forwardEnd},
        {"minus.magnifyingglass", KitSymbol::magnifyMinus},
        {"plus.magnifyingglass", KitSymbol::magnifyPlus},
        {"ellipsis", KitSymbol::ellipsis},
        {"film.stack", KitSymbol::filmStack},
        {"circle", KitSymbol::circle},
        {"captions.bubble", KitSymbol::captionsBubble},
        {"play.rectangle.fill", KitSymbol::playRectangleFill},
        {"bubble.left.and.bubble.right.fill", KitSymbol::chatBubblesFill},
        {"xmark", KitSymbol::xmark},
        {"antenna.radiowaves.left.and.right", KitSymbol::antennaWaves},
        {"rectangle.inset.filled", KitSymbol::rectangleInsetFill},
        {"trash", KitSymbol::trash},
        {"clock", KitSymbol::clock},
        {"person.crop.circle.badge.xmark", KitSymbol::personBadgeXmark},
    };
    for (const auto& [known, symbol] : names) {
        if (known == name)
            return symbol;
    }
    return std::nullopt;
}

QIcon KitSymbols::icon(KitSymbol symbol, double size, ZephylTheme::Weight weight)
{
    // Drawn at twice the size, so that the icon stays sharp on a screen of scale 2.
    const int side = static_cast<int>(std::ceil(size));
    // A size of 12.5 gives a side of 13 and a pixmap of 26 pixels; the symbol is still drawn at
    // 12.5, centred.
    QPixmap pixmap(2 * side, 2 * side);
    // Set before the painter starts, so that painting uses points and the frame below needs no
    // doubling.
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    draw(painter, symbol, QRectF(0, 0, side, side), size, Qt::black, weight);
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

int KitSymbols::columnWidth(double size)
{
    // The extra quarter leaves room for shapes that pass the grid: at 17 pt the record mark is 18
    // pt wide and the column 22.
    return static_cast<int>(std::ceil(size * 1.25));
}

void KitSymbols::draw(QPainter& painter, KitSymbol symbol, const QRectF& frame, double size, const QColor& color,
    Weight weight)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Read these three steps from the last to the first: the grid's middle moves to the origin, is
    // scaled, then lands on the frame's centre. With size 10 and a frame centred on (16, 16), grid
    // point (0, 0) lands on (11, 11). The frame's own size plays no part and nothing is clipped to
    // it.
    painter.translate(frame.center());
    painter.scale(size / gridUnits, size / gridUnits);
    painter.translate(-gridUnits / 2, -gridUnits / 2);
    const double stroke = strokeUnits(weight);
    // The starting state for the cases below: outlines in the given colour and no fill. A filled
    // symbol has to set its brush, and one without an outline has to turn the pen off.
    painter.setPen(roundPen(color, stroke));
    painter.setBrush(Qt::NoBrush);
    const QPointF centre(10, 10);

    switch (symbol) {
    case KitSymbol::recordMark: {
        // An 18 pt ring stroked 1.6 pt inside its edge round an 8 pt red dot, at the rail's 17 pt.
        constexpr double unitsPerPoint = gridUnits / 17;
        // The ring's width comes from the mark's own measures and ignores the weight: 1.6 pt is
        // about 1.88 units here. Taking half of it off the radius keeps the outer edge at 9 pt
        // when the size is 17.
        const double ring = 1.6 * unitsPerPoint;
        painter.setPen(QPen(color, ring));
        painter.drawEllipse(centre, 9 * unitsPerPoint - ring / 2, 9 * unitsPerPoint - ring / 2);
        painter.setPen(Qt::NoPen);
        // The dot takes its colour from the theme, so `color` changes the ring alone.
        painter.setBrush(ZephylTheme::tally());
        painter.drawEllipse(centre, 4 * unitsPerPoint, 4 * unitsPerPoint);
        break;
    }
    case KitSymbol::paintPalette: {
        // The outline runs clockwise from the top and back to the same point; the third curve
        // bends inwards to make the notch at the lower right.
        QPainterPath palette;
        palette.moveTo(10, 1.4);
        palette.cubicTo(15.3, 1.4, 18.8, 4.7, 18.8, 8.9);
        palette.cubicTo(18.8, 12.2, 16.4, 13.4, 14.4, 13.1);
        palette.cubicTo(12.6, 12.8, 11.4, 13.8, 12.1, 15.6);
        palette.cubicTo(12.9, 17.6, 11.8, 18.6, 10, 18.6);
        palette.cubicTo(4.9, 18.6, 1.2, 14.8, 1.2, 10);
        palette.cubicTo(1.2, 5.2, 5, 1.4, 10, 1.4);
        painter.drawPath(palette);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const QPointF spot : {QPointF(5.6, 8.2), QPointF(8.6, 5), QPointF(12.9, 5.4), QPointF(5.9, 12.7)})
            painter.drawEllipse(spot, 1.45, 1.45);
        break;
    }
    case KitSymbol::squareGrid:
        // Squares of 7 units at 2 and 11 leave a gap of 2 and a margin of 2 on the outer sides.
        for (const double x : {2.0, 11.0}) {
            for (const double y : {2.0, 11.0})
                painter.drawRoundedRect(QRectF(x, y, 7, 7), 1.6, 1.6);
        }
        break;
    case KitSymbol::scissors:
        painter.drawEllipse(QPointF(5.4, 14.8), 2.9, 2.9);
        painter.drawEllipse(QPointF(14.6, 14.8), 2.9, 2.9);
        // The blades mirror each other about x = 10 and cross near y = 9.1, above the two finger
        // rings.
        painter.drawLine(QPointF(7.4, 12.6), QPointF(15.6, 1.6));
        painter.drawLine(QPointF(12.6, 12.6), QPointF(4.4, 1.6));
        break;
    case KitSymbol::radioWaves:
        for (const double radius : {5.2, 8.6}) {
            const QRectF arc(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
            // drawArc counts in sixteenths of a degree, from three o'clock counterclockwise. This
            // arc covers -45 to 45 degrees on the right, and the next covers 135 to 225 on the
            // left.
            painter.drawArc(arc, -45 * 16, 90 * 16);
            painter.drawArc(arc, 135 * 16, 90 * 16);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(centre, 2.1, 2.1);
        break;
    case KitSymbol::sliders: {
        // Each line stops short of its knob, so the knobs read as rings on any background.
        constexpr double knob = 2.3;
        constexpr double gap = 1.2;
        // Pairs of a row's y and its knob's x. In the first row the line stops at 13.5 - 3.5 = 10
        // and goes on from 17.
        for (const auto& [y, x] : {std::pair{4.0, 13.5}, std::pair{10.0, 6.5}, std::pair{16.0, 11.5}}) {
            painter.drawLine(QPointF(1.5, y), QPointF(x - knob - gap, y));
            painter.drawLine(QPointF(x + knob + gap, y), QPointF(18.5, y));
            painter.drawEllipse(QPointF(x, y), knob, knob);
        }
        break;
    }
    case KitSymbol::infoCircle:
        painter.drawEllipse(centre, 8.6, 8.6);
        painter.drawLine(QPointF(10, 9), QPointF(10, 14.4));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // Sized by the stroke, so that the dot grows with the weight as the stem does.
        painter.drawEllipse(QPointF(10, 5.9), stroke * 0.65, stroke * 0.65);
        break;
    case KitSymbol::exclamationCircle:
        painter.drawEllipse(centre, 8.6, 8.6);
        exclamation(painter, color, stroke, 5.4, 10.9, 14.3);
        break;
    case KitSymbol::warning:
        // The outline comes first because exclamation() turns the pen off.
        painter.drawPath(polyline({{10, 1.9}, {18.9, 17.4}, {1.1, 17.4}}, /*closed=*/true));
        exclamation(painter, color, stroke, 7.2, 11.6, 14.6);
        break;
    case KitSymbol::warningFill: {
        // A solid sign with the mark cut out of it, so the mark shows what lies behind.
        const QPainterPath sign = polyline({{10, 1.9}, {18.9, 17.4}, {1.1, 17.4}}, /*closed=*/true);
        // The stroked edge is added to the triangle as an area, which rounds its corners and makes
        // the solid sign as large as the outlined one.
        QPainterPathStroker rounding;
        rounding.setWidth(stroke);
        rounding.setJoinStyle(Qt::RoundJoin);
        QPainterPathStroker stem;
        stem.setWidth(stroke);
        stem.setCapStyle(Qt::RoundCap);
        // The stem is widened into a closed shape, since a bare line has no area to subtract. Its
        // measures match those passed to exclamation() for the outlined sign, so the two signs
        // line up.
        const QPainterPath mark
            = stem.createStroke(polyline({{10, 7.2}, {10, 11.6}})).united(circle({10, 14.6}, stroke * 0.62));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(sign.united(rounding.createStroke(sign)).subtracted(mark));
        break;
    }
    case KitSymbol::arrowClockwise:
        painter.drawPath(arcArrow({10, 10.6}, 7.4, 30, -310, 4));
        break;
    case KitSymbol::arrowCounterclockwise:
        // The mirror image of the clockwise arrow: 150 + 310 is 460 degrees, the same as 100, with
        // the tip near (8.7, 3.3).
        painter.drawPath(arcArrow({10, 10.6}, 7.4, 150, 310, 4));
        break;
    case KitSymbol::disclosureClosed:
    case KitSymbol::disclosureOpen: {
        const QPainterPath triangle = symbol == KitSymbol::disclosureClosed
            ? polyline({{6.5, 3.8}, {15.5, 10}, {6.5, 16.2}}, /*closed=*/true)
            : polyline({{3.8, 6.5}, {16.2, 6.5}, {10, 15.5}}, /*closed=*/true);
        // The thinner pen over the fill rounds the triangle's corners and adds a little to its
        // size.
        painter.setPen(roundPen(color, stroke * 0.8));
        painter.setBrush(color);
        painter.drawPath(triangle);
        break;
    }
    case KitSymbol::checkmark:
        painter.drawPath(polyline({{2.2, 10.6}, {7.6, 16}, {17.8, 3.8}}));
        break;
    case KitSymbol::chevronDown:
        painter.drawPath(polyline({{3.5, 7}, {10, 13.5}, {16.5, 7}}));
        break;
    case KitSymbol::chevronUp:
        painter.drawPath(polyline({{3.5, 13}, {10, 6.5}, {16.5, 13}}));
        break;
    case KitSymbol::display:
        painter.drawRoundedRect(QRectF(2, 3.2, 16, 10.8), 1.6, 1.6);
        painter.drawLine(QPointF(10, 14), QPointF(10, 16.8));
        painter.drawLine(QPointF(6.4, 16.8), QPointF(13.6, 16.8));
        break;
    case KitSymbol::video:
        painter.drawRoundedRect(QRectF(1.6, 5.2, 11.6, 9.6), 2, 2);
        // The lens begins at x = 13.2, the right edge of the camera's body, so the two outlines
        // share that side.
        painter.drawPath(polyline({{13.2, 8.6}, {18.4, 5.8}, {18.4, 14.2}, {13.2, 11.4}}, true));
        break;
    case KitSymbol::mic:
        painter.drawRoundedRect(QRectF(7.2, 1.8, 5.6, 10.4), 2.8, 2.8);
        // The lower half of an ellipse, from 180 to 360 degrees. Its lowest point is y = 15.6,
        // where the stand begins.
        painter.drawArc(QRectF(4.4, 5.2, 11.2, 10.4), 180 * 16, 180 * 16);
        painter.drawLine(QPointF(10, 15.6), QPointF(10, 18.2));
        break;
    case KitSymbol::speakerWave:
    case KitSymbol::speakerSlash:
        // Both speakers share this body; what follows adds either two waves that open to the right
        // or a diagonal stroke.
        painter.drawPath(polyline({{2, 7.6}, {5.4, 7.6}, {9.6, 3.8}, {9.6, 16.2}, {5.4, 12.4}, {2, 12.4}}, true));
        if (symbol == KitSymbol::speakerWave) {
            painter.drawArc(QRectF(8.6, 6.6, 6.8, 6.8), -55 * 16, 110 * 16);
            painter.drawArc(QRectF(8, 3.6, 11, 12.8), -55 * 16, 110 * 16);
        } else {
            painter.drawLine(QPointF(2.2, 2.6), QPointF(17.8, 17.4));
        }
        break;
    case KitSymbol::pin:
    case KitSymbol::pinFill: {
        const QPainterPath head = polyline({{6.6, 2.4}, {13.4, 2.4}, {12.4, 4.4}, {13.4, 10.4}, {15.4, 12.4},
                                               {4.6, 12.4}, {6.6, 10.4}, {7.6, 4.4}}, true);
        // The fill is the one difference between the pins, so changing the head changes both.
        if (symbol == KitSymbol::pinFill) {
            painter.setBrush(color);
        }
        painter.drawPath(head);
        painter.drawLine(QPointF(10, 12.4), QPointF(10, 18));
        break;
    }
    case KitSymbol::sparkle:
        // The pen stays on, so the star's points are rounded and reach half a stroke further: 8.4
        // becomes about 9.3 at regular weight.
        painter.setBrush(color);
        painter.drawPath(sparklePath(QPointF(10, 10), 8.4));
        break;
    case KitSymbol::sparkles:
        painter.setBrush(color);
        // One large star with two smaller ones at the upper and lower right, where its curved
        // sides leave room.
        painter.drawPath(sparklePath(QPointF(8.5, 11.5), 6.8));
        painter.drawPath(sparklePath(QPointF(15.5, 4.5), 3.2));
        painter.drawPath(sparklePath(QPointF(16, 15.5), 2.4));
        break;
    case KitSymbol::plus:
        painter.drawLine(QPointF(10, 3), QPointF(10, 17));
        painter.drawLine(QPointF(3, 10), QPointF(17, 10));
        break;
    case KitSymbol::playFill: {
        painter.setBrush(color);
        // Filled and outlined with the same colour; the round joins soften the corners.
        painter.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(17, 10), QPointF(5, 17)}));
        break;
    }
    case KitSymbol::pauseFill:
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(4.5, 3, 3.6, 14), 0.8, 0.8);
        painter.drawRoundedRect(QRectF(11.9, 3, 3.6, 14), 0.8, 0.8);
        break;
    case KitSymbol::fullscreen:
        // Two arrows from the middle to opposite corners. The second is the first turned about the
        // centre, each coordinate c becoming 20 - c, so 8.5 becomes 11.5; change them together.
        painter.drawLine(QPointF(3, 3), QPointF(8.5, 8.5));
        painter.drawPath(polyline({{3, 8.2}, {3, 3}, {8.2, 3}}));
        painter.drawLine(QPointF(17, 17), QPointF(11.5, 11.5));
        painter.drawPath(polyline({{17, 11.8}, {17, 17}, {11.8, 17}}));
        break;
    case KitSymbol::backwardEnd:
    case KitSymbol::forwardEnd: {
        // A bar and a triangle pointing at it; the forward one is the same turned round.
        const bool back = symbol == KitSymbol::backwardEnd;
        // The forward shape mirrors the backward one about x = 10: the bar goes from 4 to 16 and
        // the triangle's tip from 7 to 13.
        const double bar = back ? 4 : 16;
        painter.drawLine(QPointF(bar, 4), QPointF(bar, 16));
        painter.setBrush(color);
        painter.drawPolygon(back ? QPolygonF({QPointF(16, 4), QPointF(7, 10), QPointF(16, 16)})
                                 : QPolygonF({QPointF(4, 4), QPointF(13, 10), QPointF(4, 16)}));
        break;
    }
    case KitSymbol::magnifyMinus:
    case KitSymbol::magnifyPlus:
        painter.drawEllipse(QPointF(8.5, 8.5), 6, 6);
        painter.drawLine(QPointF(13, 13), QPointF(18, 18));
        // The horizontal bar serves both signs; the plus adds the upright one, of the same length
        // and centred on the lens at (8.5, 8.5).
        painter.drawLine(QPointF(5.8, 8.5), QPointF(11.2, 8.5));
        if (symbol == KitSymbol::magnifyPlus)
            painter.drawLine(QPointF(8.5, 5.8), QPointF(8.5, 11.2));
        break;
    case KitSymbol::ellipsis:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const double x : {4.0, 10.0, 16.0})
            painter.drawEllipse(QPointF(x, 10), 1.6, 1.6);
        break;
    case KitSymbol::filmStack:
        painter.drawRoundedRect(QRectF(2, 6, 16, 11), 1.6, 1.6);
        // A shorter line above the frame suggests another one behind it.
        painter.drawLine(QPointF(4, 3.5), QPointF(16, 3.5));
        painter.drawLine(QPointF(6.5, 6), QPointF(6.5, 17));
        painter.drawLine(QPointF(13.5, 6), QPointF(13.5, 17));
        break;
    case KitSymbol::circle:
        painter.drawEllipse(centre, 7.5, 7.5);
        break;
    case KitSymbol::captionsBubble:
        // The outline includes the tail, which drops from the lower edge to (5, 17) and returns.
        painter.drawPath(polyline({{3, 3.5}, {17, 3.5}, {17, 13.5}, {9, 13.5}, {5, 17}, {5, 13.5}, {3, 13.5}}, true));
        painter.drawLine(QPointF(6, 7.2), QPointF(14, 7.2));
        painter.drawLine(QPointF(6, 10.2), QPointF(11.5, 10.2));
        break;
    case KitSymbol::playRectangleFill: {
        // A filled screen with the play triangle cut out of it.
        QPainterPath screen;
        screen.addRoundedRect(QRectF(2, 4, 16, 12), 3, 3);
        // The first point is repeated at the end to close the triangle.
        screen.addPolygon(QPolygonF({QPointF(8.2, 7), QPointF(13.2, 10), QPointF(8.2, 13), QPointF(8.2, 7)}));
        // Under the odd-even rule a spot inside both shapes counts as outside, so the triangle
        // stays open and shows what lies behind.
        screen.setFillRule(Qt::OddEvenFill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(screen);
        break;
    }
    case KitSymbol::chatBubblesFill:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(polyline({{2, 3}, {12.5, 3}, {12.5, 10.5}, {6.5, 10.5}, {3.5, 13.5}, {3.5, 10.5}, {2, 10.5}}, true));
        // The second bubble is an outline, so the pen and the empty brush come back after the
        // filled one. Its path is left open at the upper left, which keeps its line clear of the
        // first bubble.
        painter.setPen(roundPen(color, stroke));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(polyline({{14.5, 6.5}, {18, 6.5}, {18, 14}, {16.5, 14}, {16.5, 17}, {13.5, 14}, {8.5, 14}, {8.5, 12.5}}));
        break;
    case KitSymbol::xmark:
        painter.drawLine(QPointF(4.5, 4.5), QPointF(15.5, 15.5));
        painter.drawLine(QPointF(15.5, 4.5), QPointF(4.5, 15.5));
        break;
    case KitSymbol::antennaWaves:
        painter.drawLine(QPointF(10, 9), QPointF(10, 18));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(10, 8), 1.8, 1.8);
        // The dot above turned the pen off, and the waves would not show without it.
        painter.setPen(roundPen(color, stroke));
        painter.setBrush(Qt::NoBrush);
        // Both wave boxes are centred on the dot at (10, 8), with radii 4.5 and 8; moving the dot
        // means moving the boxes too.
        painter.drawArc(QRectF(5.5, 3.5, 9, 9), 135 * 16, 90 * 16);
        painter.drawArc(QRectF(5.5, 3.5, 9, 9), -45 * 16, 90 * 16);
        painter.drawArc(QRectF(2, 0, 16, 16), 140 * 16, 80 * 16);
        painter.drawArc(QRectF(2, 0, 16, 16), -40 * 16, 80 * 16);
        break;
    case KitSymbol::rectangleInsetFill:
        painter.drawRoundedRect(QRectF(2.5, 4, 15, 12), 2, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The filled panel sits in the lower left of the outlined screen and clears its border.
        painter.drawRoundedRect(QRectF(5.5, 9, 6, 4.5), 1, 1);
        break;
    case KitSymbol::trash:
        painter.drawLine(QPointF(3, 5), QPointF(17, 5));
        painter.drawPath(polyline({{7.5, 5}, {8, 2.8}, {12, 2.8}, {12.5, 5}}));
        // The can is left open at the top, where the lid's line at y = 5 closes it.
        painter.drawPath(polyline({{5, 5}, {6, 17.5}, {14, 17.5}, {15, 5}}));
        painter.drawLine(QPointF(8.5, 8.5), QPointF(8.8, 14.5));
        painter.drawLine(QPointF(11.5, 8.5), QPointF(11.2, 14.5));
        break;
    case KitSymbol::clock:
        painter.drawEllipse(centre, 7.8, 7.8);
        // One path for both hands, so that they meet in a round join at the centre.
        painter.drawPath(polyline({{10, 5.5}, {10, 10}, {13.2, 12}}));
        break;
    case KitSymbol::personBadgeXmark:
        // A head and shoulders in a ring, with a cross where a badge would sit.
        painter.drawArc(QRectF(1.5, 1.5, 15, 15), 20 * 16, 320 * 16);
        painter.drawEllipse(QPointF(9, 7.3), 2.6, 2.6);
        // The shoulders are the upper part of an ellipse, from 20 to 160 degrees, so their ends
        // stay open.
        painter.drawArc(QRectF(4.5, 11, 9, 7), 20 * 16, 140 * 16);
        painter.drawLine(QPointF(14.5, 13.5), QPointF(18.5, 17.5));
        painter.drawLine(QPointF(18.5, 13.5), QPointF(14.5, 17.5));
        break;
    case KitSymbol::dot:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // Half the grid wide: a size of 8 gives a dot 4 pt across.
        painter.drawEllipse(centre, 5, 5);
        break;
    }
    // Gives the caller back its transform, pen, brush and render hints, whichever case ran.
    painter.restore();
}

SymbolView::SymbolView(KitSymbol symbol, double size, const QColor& color, Weight weight, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_color(color)
    , m_weight(weight)
{
    const int side = KitSymbols::columnWidth(size);
    // The side depends on the size alone, so symbols of one size take equal room and line up
    // whatever their shapes.
    setFixedSize(side, side);
    // Clicks pass through to the widget that holds the symbol.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(KitSymbol symbol)
{
    m_symbol = symbol;
    // A repaint is enough, because the fixed size does not depend on the symbol.
    update();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The view's rectangle just centres the symbol; m_size sets the scale.
    KitSymbols::draw(painter, m_symbol, QRectF(rect()), m_size, m_color, m_weight);
}

} // namespace ostrel
