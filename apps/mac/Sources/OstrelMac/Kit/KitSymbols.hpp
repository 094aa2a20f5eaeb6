// The kit's symbols, drawn as QPainter paths so that no symbol depends on a font having a glyph:
// the rail's page glyphs, the notices' info and warning signs, the disclosure triangle and the
// check mark. Each symbol is designed on a square grid of 20 units that is scaled to the point size
// asked for (the size a symbol font would be set at), and strokes grow with the weight. A symbol
// column (SymbolView) is as wide for one symbol as for another, so texts beside it line up.
//
// Adding a symbol: a case in `KitSymbol`, its name in `named()` when pages ask for it by name,
// and its drawing in `KitSymbols::draw` (KitSymbols.cpp), on the 20-unit grid with the pen and
// fill it is handed. Main thread; nothing throws.
#pragma once

#include "Kit/ZephylTheme.hpp"

#include <QColor>
#include <QWidget>

#include <optional>
#include <string_view>

class QIcon;
class QPainter;

namespace ostrel {

enum class KitSymbol {
    recordMark,              // the rail's record row: a ring with the red dot
    paintPalette,            // "paintpalette"
    squareGrid,              // "square.grid.2x2"
    scissors,                // "scissors"
    radioWaves,              // "dot.radiowaves.left.and.right"
    sliders,                 // "slider.horizontal.3"
    infoCircle,              // "info.circle"
    exclamationCircle,       // "exclamationmark.circle"
    warning,                 // "exclamationmark.triangle"
    warningFill,             // "exclamationmark.triangle.fill"
    arrowClockwise,          // "arrow.clockwise"
    arrowCounterclockwise,   // "arrow.counterclockwise"
    disclosureClosed,        // the disclosure triangle pointing at its closed content
    disclosureOpen,          // and pointing down at the open content
    checkmark,               // "checkmark"
    chevronDown,             // "chevron.down": the combo box's pop-up mark
    chevronUp,               // "chevron.up"
    display,                 // "display"
    video,                   // "video"
    mic,                     // "mic"
    speakerWave,             // "speaker.wave.2"
    speakerSlash,            // "speaker.slash"
    pin,                     // "pin"
    pinFill,                 // "pin.fill"
    sparkle,                 // "sparkle"
    sparkles,                // "sparkles": a large sparkle and two small ones
    plus,                    // "plus"
    playFill,                // "play.fill"
    pauseFill,               // "pause.fill"
    fullscreen,              // "arrow.up.left.and.arrow.down.right"
    backwardEnd,             // "backward.end"
    forwardEnd,              // "forward.end"
    magnifyMinus,            // "minus.magnifyingglass"
    magnifyPlus,             // "plus.magnifyingglass"
    ellipsis,                // "ellipsis"
    filmStack,               // "film.stack"
    circle,                  // "circle"
    captionsBubble,          // "captions.bubble"
    playRectangleFill,       // "play.rectangle.fill"
    chatBubblesFill,         // "bubble.left.and.bubble.right.fill"
    xmark,                   // "xmark"
    antennaWaves,            // "antenna.radiowaves.left.and.right"
    rectangleInsetFill,      // "rectangle.inset.filled"
    trash,                   // "trash"
    clock,                   // "clock"
    personBadgeXmark,        // "person.crop.circle.badge.xmark"
    dot,                     // a filled dot: what an unknown name shows
};

namespace KitSymbols {

// The symbol of a system symbol name the pages use; none for a name the kit does not draw.
[[nodiscard]] std::optional<KitSymbol> named(std::string_view name);
// Draws `symbol` in `color`, centred in `frame`, its grid `size` points square; `weight` sets the
// stroke as a font's weight would. The record mark keeps its red dot whatever `color` is.
void draw(QPainter& painter, KitSymbol symbol, const QRectF& frame, double size, const QColor& color,
    ZephylTheme::Weight weight = ZephylTheme::Weight::regular);
// The symbol as an icon `size` points square, for buttons that tint their icon (the kit's icon button).
[[nodiscard]] QIcon icon(KitSymbol symbol, double size, ZephylTheme::Weight weight = ZephylTheme::Weight::regular);
// The width of a column that holds any symbol of `size`.
[[nodiscard]] int columnWidth(double size);

} // namespace KitSymbols

// One symbol in a column of fixed width (KitSymbols::columnWidth), centred.
class SymbolView final : public QWidget {
    Q_OBJECT
public:
    SymbolView(KitSymbol symbol, double size, const QColor& color,
        ZephylTheme::Weight weight = ZephylTheme::Weight::regular, QWidget* parent = nullptr);
    void setSymbol(KitSymbol symbol);
    [[nodiscard]] KitSymbol symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KitSymbol m_symbol;
    double m_size;
    QColor m_color;
    ZephylTheme::Weight m_weight;
};

} // namespace ostrel
