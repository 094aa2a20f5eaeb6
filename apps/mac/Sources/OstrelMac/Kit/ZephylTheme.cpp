/*
 * Builds the look of the whole application from a few fixed colours: small functions return the
 * colours and fonts, the palette and the style sheet are assembled from them, and
 * applyToApplication installs the results. Nothing is cached, so each call makes its value anew
 * and a caller may alter what it gets. A colour changed in its one function therefore reaches
 * every value assembled from it here. The fonts ask Qt's font database for the system fonts, so a
 * QApplication must exist before they are called.
 */
#include "Kit/ZephylTheme.hpp"

#include "Kit/KitPainting.hpp"
#include "Kit/Paper.hpp"
#include "Kit/ZephylStyle.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QToolTip>

#include <utility>

namespace ostrel {

namespace {

QColor rgb(int red, int green, int blue)
{
    return QColor(red, green, blue);
}

QFont::Weight qtWeight(ZephylTheme::Weight weight)
{
    // There is no default case, so a compiler can warn when a new Weight is not handled; the
    // return after the switch serves values outside the enum. The heavy weight goes to Black
    // (900), skipping ExtraBold (800).
    switch (weight) {
    case ZephylTheme::Weight::regular: return QFont::Normal;
    case ZephylTheme::Weight::medium: return QFont::Medium;
    case ZephylTheme::Weight::semibold: return QFont::DemiBold;
    case ZephylTheme::Weight::bold: return QFont::Bold;
    case ZephylTheme::Weight::heavy: return QFont::Black;
    }
    return QFont::Normal;
}

// A colour as style sheets write it.
QString css(const QColor& color)
{
    // Alpha is written from 0 to 255, on the same scale as the other three: signal() at opacity
    // 0.6 becomes rgba(60, 255, 107, 153).
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

} // namespace

QColor ZephylTheme::bg() { return rgb(12, 13, 15); }
QColor ZephylTheme::surface() { return rgb(22, 24, 27); }
QColor ZephylTheme::raised() { return rgb(30, 32, 36); }
QColor ZephylTheme::line() { return rgb(38, 41, 46); }
QColor ZephylTheme::text() { return rgb(237, 234, 227); }
QColor ZephylTheme::text2() { return rgb(201, 199, 193); }
QColor ZephylTheme::muted() { return rgb(140, 143, 148); }
QColor ZephylTheme::dim() { return muted(); }
QColor ZephylTheme::faint() { return rgb(92, 96, 102); }
QColor ZephylTheme::signal() { return rgb(60, 255, 107); }
QColor ZephylTheme::onSignal() { return rgb(6, 32, 15); }
QColor ZephylTheme::tally() { return rgb(255, 59, 48); }
QColor ZephylTheme::amber() { return rgb(255, 179, 64); }

QColor ZephylTheme::noteColor(bool done) { return done ? muted() : amber(); }
QColor ZephylTheme::blue() { return rgb(47, 123, 255); }
QColor ZephylTheme::cyan() { return rgb(25, 211, 255); }

QColor ZephylTheme::withOpacity(QColor color, double opacity)
{
    // Replaces the alpha the colour came with rather than multiplying it, so 0.5 applied to a
    // colour already at 0.5 leaves it at 0.5. The parameter is a copy, so the caller's colour
    // stays as it was.
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QConicalGradient ZephylTheme::brandRing(QPointF centre)
{
    // Qt places the stops counter-clockwise from three o'clock, so cyan lies at the top and the
    // bottom and signal at the left. The first and last stops must be the same colour, or a hard
    // edge would show at angle 0.
    QConicalGradient gradient(centre, 0);
    gradient.setColorAt(0.0, blue());
    gradient.setColorAt(0.25, cyan());
    gradient.setColorAt(0.5, signal());
    gradient.setColorAt(0.75, cyan());
    gradient.setColorAt(1.0, blue());
    return gradient;
}

QString ZephylTheme::fontFamily()
{
    return QStringLiteral("Inter");
}

QFont ZephylTheme::font(double size, Weight weight)
{
    QFont result;
    result.setFamilies({fontFamily(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
    result.setStyleHint(QFont::SansSerif);
    // Qt takes whole pixels above zero here, so the size is rounded to the nearest one: 12.4 gives
    // 12 and 12.5 gives 13.
    result.setPixelSize(static_cast<int>(size + 0.5));
    result.setWeight(qtWeight(weight));
    return result;
}

QFont ZephylTheme::monoFont(double size, Weight weight)
{
    // Starting from the system's font keeps its family; only the hint, the size (rounded as in
    // font) and the weight are set over it.
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    result.setStyleHint(QFont::Monospace);
    result.setPixelSize(static_cast<int>(size + 0.5));
    result.setWeight(qtWeight(weight));
    return result;
}

QFont ZephylTheme::kickerFont()
{
    QFont result = font(11, Weight::semibold);
    // The spacing is 8 percent of the 11 pixel size but is given as an absolute length, so a
    // change of size needs a new value here. The capitals are made as the text is drawn; the
    // string keeps its own case.
    result.setLetterSpacing(QFont::AbsoluteSpacing, 0.88);
    result.setCapitalization(QFont::AllUppercase);
    return result;
}

QPalette ZephylTheme::applicationPalette()
{
    // Selected text and items: the focus green laid over the background, opaque, so every stock
    // widget blends it the same way.
    const QColor selection = KitPainting::blend(bg(), signal(), 0.35);
    QPalette palette;
    // All three groups are filled, because a role left out of one would keep the default palette's
    // colour there. Active and Inactive get the same values, so a selection looks the same after
    // its window loses the focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const auto set = [&palette, group](QPalette::ColorRole role, const QColor& color) {
            palette.setColor(group, role, color);
        };
        set(QPalette::Window, bg());
        set(QPalette::WindowText, disabled ? faint() : text());
        set(QPalette::Base, bg());
        set(QPalette::AlternateBase, surface());
        set(QPalette::Text, disabled ? faint() : text());
        set(QPalette::PlaceholderText, disabled ? faint() : muted());
        set(QPalette::Button, raised());
        set(QPalette::ButtonText, disabled ? faint() : text());
        set(QPalette::BrightText, text());
        set(QPalette::ToolTipBase, raised());
        set(QPalette::ToolTipText, text());
        set(QPalette::Light, Paper::clipLight());
        set(QPalette::Midlight, Paper::clip());
        set(QPalette::Mid, line());
        set(QPalette::Dark, surface());
        set(QPalette::Shadow, QColor(0, 0, 0));
        set(QPalette::Highlight, disabled ? line() : selection);
        set(QPalette::HighlightedText, disabled ? faint() : text());
        set(QPalette::Link, cyan());
        set(QPalette::LinkVisited, blue());
    }
    return palette;
}

QString ZephylTheme::applicationStyleSheet()
{
    // Where two rules weigh the same the later one wins, so the button's pressed rule has to
    // follow hover, and disabled comes last. The scroll bar's handle is 10 - 2 * 2 = 6 px thick,
    // so a radius of 3 px rounds its ends fully. In ostrel--KitField the dashes stand for the
    // namespace's colons. The prompterScript rule keeps its border in spite of the
    // QAbstractScrollArea rule, since an object name outweighs a type.
    QString sheet = QStringLiteral(R"(
QToolTip { color: @text; background-color: @raised; border: 1px solid @line; padding: 4px 8px; font-size: 12px; }
QMenu { color: @text; background-color: @surface; border: 1px solid @line; padding: 4px; }
QMenu::item { padding: 5px 22px 5px 10px; border-radius: 5px; background-color: transparent; }
QMenu::item:selected { background-color: @raised; }
QMenu::item:disabled { color: @faint; }
QMenu::separator { height: 1px; background-color: @line; margin: 4px 6px; }
QComboBox QAbstractItemView { color: @text; background-color: @surface; border: 1px solid @line; padding: 4px; outline: none; selection-color: @text; selection-background-color: @raised; }
QComboBox QAbstractItemView::item { min-height: 26px; padding: 0px 6px; border-radius: 5px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0px; }
QScrollBar::handle { background-color: @track; border-radius: 3px; margin: 2px; }
QScrollBar::handle:vertical { min-height: 28px; }
QScrollBar::handle:horizontal { min-width: 28px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background-color: @clip; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QAbstractScrollArea { border: none; }
QPushButton { color: @text; background-color: @raised; border: 1px solid @line; border-radius: 7px; padding: 5px 14px; min-height: 18px; }
QPushButton:hover { background-color: @line; }
QPushButton:pressed { background-color: @bg; }
QPushButton:default { border-color: @focus; }
QPushButton:disabled { color: @faint; background-color: @surface; }
ostrel--KitField { background: transparent; border: none; padding: 0px; }
QPlainTextEdit#prompterScript { background-color: @bg; border: 1px solid @line; border-radius: 6px; padding: 2px 4px; }
)");
    // Each @name used in the sheet needs an entry here, or it would stay in the text as an invalid
    // value. The names are replaced as plain text in this order, so one that begins with another
    // must come before it: an @text2 listed after @text would end up as a colour followed by a 2.
    const std::pair<const char*, QColor> roles[] = {
        {"@surface", surface()},
        {"@raised", raised()},
        {"@faint", faint()},
        {"@focus", withOpacity(signal(), 0.6)},
        {"@track", Paper::track()},
        {"@clip", Paper::clip()},
        {"@line", line()},
        {"@text", text()},
        {"@bg", bg()},
    };
    for (const auto& [name, color] : roles)
        sheet.replace(QLatin1String(name), css(color));
    return sheet.trimmed();
}

void ZephylTheme::applyToApplication(QApplication& application)
{
    // QApplication takes ownership of the style, so it must be on the heap and nothing else may
    // delete it.
    QApplication::setStyle(new ZephylStyle);
    QApplication::setPalette(applicationPalette());
    // Tooltips have a palette of their own, so it is set as well.
    QToolTip::setPalette(applicationPalette());
    QApplication::setFont(font(13));
    application.setStyleSheet(applicationStyleSheet());
}

} // namespace ostrel
