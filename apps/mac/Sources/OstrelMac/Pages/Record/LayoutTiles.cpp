/*
 * Draws the picker for the studio layout and, under the smart layout, the chips that choose which
 * displays it follows. LayoutTiles builds one LayoutTile per layout case, and each tile holds a
 * LayoutThumb that paints the miniature. A click goes to the BubbleController, and refresh then
 * reads the result back from the compositor, so the marked tile shows the compositor's state and
 * not the click. SmartScreenChips sends its choices to the SourceBoard instead. Both widgets also
 * refresh on StudioChanges::changed and use their shared pointers without a null test, so callers
 * must pass real objects.
 */
#include "Pages/Record/LayoutTiles.hpp"

#include "App/LayoutCaptions.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Kit/FlowLayout.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Studio/SmartScreens.hpp"
#include "Controllers/BubbleController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Pages/PageText.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// Pixels between the blocks of a miniature. The layouts subtract it before dividing the width or
// height, so blocks and gaps together fill the box exactly.
constexpr double gap = 3;

// Leaves the painter without a pen and with the fill as its brush; the pip circle relies on that
// missing pen.
void block(QPainter& painter, const QRectF& rect, const QColor& fill)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, 5, 5);
}

// While this is true, LayoutTiles::refresh disables the tiles.
bool busy(const Compositor& compositor)
{
    return compositor.isRecording() || compositor.isPublishing();
}

} // namespace

LayoutThumb::LayoutThumb(StudioLayout layout, bool on, const QColor& camera, QWidget* parent)
    : QWidget(parent)
    , m_layout(layout)
    , m_on(on)
    , m_camera(camera)
{
    // The thumb covers part of its tile, so mouse events pass through it and a press on the
    // drawing lands on the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LayoutThumb::setOn(bool on)
{
    // An unchanged state costs no repaint; a tile passes its state on at every refresh.
    if (on == m_on)
        return;
    m_on = on;
    update();
}

// Measures from the widget's own rect, so the miniature stretches with its tile. The on state
// changes only the screen colour, so drawings without a screen block, fullCamera and custom, look
// the same either way.
void LayoutThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const double w = box.width();
    const double h = box.height();
    const QColor screen = m_on ? Paper::clip() : Paper::track();
    switch (m_layout) {
    case StudioLayout::pip:
        block(painter, box, screen);
        painter.setBrush(ZephylTheme::signal());
        // A 14 pixel circle kept 5 pixels from the right and bottom edges: in a box 44 high it
        // runs from 44 - 5 - 14 = 25 down to 39. It has no outline because block() has just
        // cleared the pen.
        painter.drawEllipse(QRectF(w - 5 - 14, h - 5 - 14, 14, 14));
        break;
    case StudioLayout::sideBySide: {
        // The screen gets two thirds of what the gap leaves: a box 93 wide gives 60 for the screen
        // and 30 for the camera, which starts at 63.
        const double left = (w - gap) * 2 / 3;
        block(painter, QRectF(0, 0, left, h), screen);
        block(painter, QRectF(left + gap, 0, w - left - gap, h), m_camera);
        break;
    }
    case StudioLayout::full:
        block(painter, box, screen);
        break;
    case StudioLayout::fullCamera:
        block(painter, box, m_camera);
        break;
    case StudioLayout::threeWay: {
        const double left = (w - gap) * 2 / 3;
        // At a height of 44 each camera block is (44 - 3) / 2 = 20.5 high and the lower one starts
        // at 23.5, so it ends on the bottom edge.
        const double half = (h - gap) / 2;
        block(painter, QRectF(0, 0, left, h), screen);
        block(painter, QRectF(left + gap, 0, w - left - gap, half), m_camera);
        block(painter, QRectF(left + gap, half + gap, w - left - gap, half), m_camera);
        break;
    }
    case StudioLayout::grid: {
        const double cw = (w - gap) / 2;
        const double ch = (h - gap) / 2;
        block(painter, QRectF(0, 0, cw, ch), screen);
        block(painter, QRectF(cw + gap, 0, cw, ch), m_camera);
        block(painter, QRectF(0, ch + gap, cw, ch), m_camera);
        block(painter, QRectF(cw + gap, ch + gap, cw, ch), screen);
        break;
    }
    case StudioLayout::presenterSlides: {
        // The thirds of sideBySide the other way round: at a width of 93 the camera takes 30 on
        // the left and the screen 60 from 33 on.
        const double left = (w - gap) / 3;
        block(painter, QRectF(0, 0, left, h), m_camera);
        block(painter, QRectF(left + gap, 0, w - left - gap, h), screen);
        break;
    }
    case StudioLayout::smart:
        block(painter, box, screen);
        // Drawn after the block, which would otherwise cover it.
        KitSymbols::draw(painter, KitSymbol::sparkle, box, 15, ZephylTheme::muted(), ZephylTheme::Weight::semibold);
        break;
    case StudioLayout::custom: {
        QPen dashed(Paper::clipLight(), 1);
        // Qt counts dash lengths in pen widths, so with a pen 1 wide these are 3 pixels of line
        // and 3 of space.
        dashed.setDashPattern({3, 3});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        // Half a pixel inward on each side keeps the whole 1 pixel stroke inside the widget; on
        // the bare edge its outer half would be clipped.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        KitSymbols::draw(painter, KitSymbol::sliders, box, 14, ZephylTheme::muted(), ZephylTheme::Weight::medium);
        break;
    }
    }
}

LayoutTile::LayoutTile(StudioLayout layout, QWidget* parent)
    : QAbstractButton(parent)
    , m_layout(layout)
    , m_thumb(new LayoutThumb(layout, false, Paper::clipLight(), this))
    , m_caption(new QLabel(pageText(LayoutCaptions::caption(layout)), this))
{
    setObjectName(QString("layoutTile-") + pageText(layout.rawValue()));
    setAccessibleName(pageText(layout.title()));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::regular, Space::regular, Space::regular, Space::regular);
    column->setSpacing(Space::compact);
    m_thumb->setFixedHeight(44);
    m_thumb->setMinimumWidth(10);
    column->addWidget(m_thumb);
    column->addWidget(m_caption);
    // Sets the caption's font and colour and makes the button checkable, so a new tile is complete
    // before the first refresh.
    setOn(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Has no early return for an unchanged value: after a click the button may have flipped its
// checked state while m_on stayed the same, and setChecked must put it back.
void LayoutTile::setOn(bool on)
{
    m_on = on;
    setCheckable(true);
    setChecked(on); // the selected trait for assistive technology
    m_thumb->setOn(on);
    m_caption->setFont(ZephylTheme::font(12, on ? ZephylTheme::Weight::semibold : ZephylTheme::Weight::medium));
    QPalette ink = m_caption->palette();
    ink.setColor(QPalette::WindowText, on ? ZephylTheme::text() : ZephylTheme::muted());
    m_caption->setPalette(ink);
    update();
}

// Paints the card behind the selected tile only; the thumb and caption are child widgets and paint
// themselves.
void LayoutTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_on)
        KitPainting::roundedCard(painter, QRectF(rect()), 10, ZephylTheme::raised(), ZephylTheme::signal(), 1.5);
}

LayoutTiles::LayoutTiles(std::shared_ptr<DisplayPreview> preview, BubbleController& bubble, const StudioChanges& studio,
    QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_bubble(&bubble)
{
    setObjectName("layoutTiles");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(Space::regular);
    int index = 0;
    for (const StudioLayout::Case layout : StudioLayout::allCases) {
        auto* tile = new LayoutTile(layout, this);
        // Fills rows of three: index 4 lands in row 1, column 1. The equal stretch below keeps the
        // columns the same width whatever their captions need.
        grid->addWidget(tile, index / 3, index % 3);
        grid->setColumnStretch(index % 3, 1);
        ++index;
        m_tiles.push_back(tile);
        // The layout is captured by value because the loop variable is gone by the time of a
        // click. The controller is held weakly, so a click after its end only refreshes.
        connect(tile, &QAbstractButton::clicked, this, [this, layout] {
            if (m_bubble)
                m_bubble->setLayout(std::string(StudioLayout(layout).catalogName()), SourceBoard::defaultHome());
            refresh(); // a checkable button flips itself; the mark follows the compositor
        });
    }
    connect(&studio, &StudioChanges::changed, this, &LayoutTiles::refresh);
    refresh();
}

// Returns nullptr when no tile has the layout. The tile stays owned by this widget.
LayoutTile* LayoutTiles::tile(StudioLayout layout) const
{
    for (LayoutTile* tile : m_tiles) {
        if (tile->layout() == layout)
            return tile;
    }
    return nullptr;
}

void LayoutTiles::refresh()
{
    const Compositor& compositor = m_preview->compositor();
    const StudioLayout current = compositor.layout();
    const bool refused = busy(compositor);
    for (LayoutTile* tile : m_tiles) {
        tile->setOn(tile->layout() == current);
        tile->setEnabled(!refused);
    }
    // The installed effect doubles as the record of being dimmed, so repeated refreshes in one
    // state do not build a new one. The widget owns its effect, and setting nullptr deletes it.
    if (refused && !graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.6);
        setGraphicsEffect(dim);
    } else if (!refused && graphicsEffect()) {
        setGraphicsEffect(nullptr);
    }
}

SmartScreenChips::SmartScreenChips(std::shared_ptr<DisplayPreview> preview, std::shared_ptr<SourceBoard> sources,
    const StudioChanges& studio, QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_sources(std::move(sources))
    , m_column(new QVBoxLayout(this))
    , m_flow(new QWidget(this))
    , m_empty(new NoteLine("No screens to follow.", ZephylTheme::muted(), this))
    , m_message(new NoteLine({}, ZephylTheme::muted(), this))
    , m_presetNote(new NoteLine("A pick here is saved on this look.", ZephylTheme::faint(), this))
{
    setObjectName("smartScreenChips");
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(Space::regular);
    auto* explanation = new QLabel("Follows the cursor across these screens. A camera is optional.", this);
    explanation->setFont(ZephylTheme::font(12));
    explanation->setWordWrap(true);
    QPalette ink = explanation->palette();
    ink.setColor(QPalette::WindowText, ZephylTheme::muted());
    explanation->setPalette(ink);
    // Not kept in a member: refresh reaches it again through m_flow->layout() to add the chips.
    new FlowLayout(6, m_flow);
    m_column->addWidget(explanation);
    m_column->addWidget(m_empty);
    m_column->addWidget(m_flow);
    m_column->addWidget(m_message);
    m_column->addWidget(m_presetNote);
    connect(&studio, &StudioChanges::changed, this, &SmartScreenChips::refresh);
    refresh();
}

// Hides the whole widget outside the smart layout and then stops, leaving the old chips as they
// were. Under the smart layout it builds the chips anew from the current displays.
void SmartScreenChips::refresh()
{
    const bool smart = m_preview->compositor().layout() == StudioLayout::smart;
    setVisible(smart);
    if (!smart)
        return;
    const std::vector<ListedDisplay>& displays = m_sources->displays();
    // Gathered in full before the first chip is made, because whether one display is included is
    // judged against all the attached ones.
    std::vector<std::uint32_t> attached;
    for (const ListedDisplay& display : displays)
        attached.push_back(display.displayID);
    // Deleting a chip also takes it out of the flow layout. The list is cleared right after, so
    // chips() does not hand out dead pointers.
    for (KitButton* chip : m_chips)
        delete chip;
    m_chips.clear();
    for (const ListedDisplay& display : displays) {
        const bool included = SmartScreens::included(display.displayID, m_sources->smartScreens(), attached);
        const QString label = QString::fromStdString(m_sources->displayLabel(display));
        auto* chip = new KitButton(label, TagChipStyle {included, 24, 9, 6}, m_flow);
        chip->setAccessibleName("Smart screen " + label);
        chip->setAccessibleDescription(included ? "On" : "Off");
        m_flow->layout()->addWidget(chip);
        m_chips.push_back(chip);
        // Each chip keeps the state it was drawn with and asks for the opposite: one built as On
        // requests Off.
        connect(chip, &QAbstractButton::clicked, this, [this, id = display.displayID, included, attached] {
            m_sources->setSmartScreen(id, !included, attached, SourceBoard::defaultHome());
            // Queued, because refresh deletes the chips, and the one clicked is still inside its
            // own signal here.
            QMetaObject::invokeMethod(this, &SmartScreenChips::refresh, Qt::QueuedConnection);
        });
    }
    m_empty->setVisible(displays.empty());
    m_message->setNote(QString::fromStdString(m_sources->smartScreenMessage()));
    // Shown only while a preset is active, since only then is there a look to save the pick on.
    m_presetNote->setVisible(!m_sources->activePresetID().empty());
}

} // namespace ostrel
