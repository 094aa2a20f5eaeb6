/*
 * Builds the widgets that stand for one source: the change and remove buttons, the video tile and
 * the audio row. The buttons are made by the caller and handed to a tile or row, which becomes
 * their ancestor in the widget tree and places them in its layout. Labels are fixed at
 * construction from the resolved source; afterwards pictures, levels and the lock are pushed in
 * through setters, and painting uses just what was last stored. The buttons change nothing
 * themselves but call back through their actions.
 */
#include "Pages/Project/ProjectSourceViews.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/Paper.hpp"
#include "Pages/PageText.hpp"
#include "Kit/PopoverPlace.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

// Width over height, 16 to 9.
constexpr double tileAspect = 1.7777777777777777;
constexpr int chipSide = 24;

// A square tag chip showing one kit symbol.
KitButton* symbolChip(KitSymbol symbol, const QString& name, QWidget* parent)
{
    auto* button = new KitButton({}, TagChipStyle {false, chipSide, 9, 6}, parent);
    button->setFixedSize(chipSide, chipSide);
    button->setAccessibleName(name);
    auto* glyph = new SymbolView(symbol, 11, ZephylTheme::text(), ZephylTheme::Weight::semibold, button);
    // The glyph is a child lying on top of the button and would otherwise take the clicks meant
    // for it.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centred by hand, as the chip has no layout: a glyph 12 wide lands at (24 - 12) / 2 = 6.
    glyph->move((chipSide - glyph->width()) / 2, (chipSide - glyph->height()) / 2);
    return button;
}

// The controls' and the label chip's ground over a picture.
class GlassPlate final : public QWidget {
public:
    GlassPlate(double radius, QWidget* parent)
        : QWidget(parent)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::roundedCard(painter, QRectF(rect()), m_radius, Paper::glass(), Qt::transparent);
    }

private:
    double m_radius;
};

// Makes the track tag, so "V" and 2 give "V2".
QString numbered(const char* letter, int number)
{
    return QString::fromLatin1(letter) + QString::number(number);
}

} // namespace

ProjectSourceControls::ProjectSourceControls(const ResolvedSource& source, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName("sourceControls");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::small);
    // Only a source fed by the studio gets this mark ahead of its buttons.
    if (source.feed.kind == ResolvedSource::Feed::Kind::studio)
        row->addWidget(kitLabel("Studio", ZephylTheme::monoFont(10), ZephylTheme::signal(), this));
    const QString label = pageText(source.pick.label);
    m_change = symbolChip(KitSymbol::arrowClockwise, QString("Change ") + label, this);
    m_change->setObjectName("changeSource");
    row->addWidget(m_change);
    // The kit draws no cross; the multiplication sign stands in for it.
    m_remove = new KitButton(QString::fromUtf8("×"), TagChipStyle {false, chipSide, 9, 6}, this);
    m_remove->setObjectName("removeSource");
    m_remove->setAccessibleName(QString("Remove ") + label);
    m_remove->setFixedSize(chipSide, chipSide);
    row->addWidget(m_remove);
    connect(m_change, &QAbstractButton::clicked, this, [this] {
        // Built anew on each click, so the choices and their check marks are those of the moment.
        // The button is the menu's parent, and without deletion on close every click would leave
        // another menu behind until the button goes.
        QMenu* menu = buildMenu(m_change);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(PopoverPlace::under(*m_change, *menu));
    });
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        if (m_actions.remove)
            m_actions.remove();
    });
    // Comes last because it sets the tool tips of both buttons, which must exist by then.
    setLocked(false);
}

void ProjectSourceControls::setLocked(bool locked)
{
    // Qt disables and enables the child buttons along with this widget, so they need no calls of
    // their own. The tip is still set on all three, to give the same reason wherever the pointer
    // rests.
    setEnabled(!locked);
    const QString tip = locked ? pageText(ProjectPageRules::lockedTip) : QString("Choose or remove this source.");
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_change), static_cast<QWidget*>(m_remove)})
        widget->setToolTip(tip);
}

// Asks the actions for the choices and makes one item for each. The choices action has to be set;
// change may be empty, and then picking an item does nothing.
QMenu* ProjectSourceControls::buildMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName("changeSourceMenu");
    // QMenu hides the tips of its items by default, and the reason for a refused choice is shown
    // only there.
    menu->setToolTipsVisible(true);
    for (const auto& choice : m_actions.choices()) {
        QAction* item = menu->addAction(pageText(choice.title));
        // The current device carries the check mark; the others show an empty mark.
        item->setCheckable(true);
        item->setChecked(choice.current);
        // A refusal is the text of why a device can't be picked: its presence greys the item out,
        // and the text becomes the tip.
        item->setEnabled(!choice.refusal);
        item->setToolTip(pageText(choice.refusal.value_or(std::string())));
        // The candidate is copied into the handler because the item is triggered after this loop
        // and its list are gone. With this widget as context, the connection ends when the
        // controls do.
        connect(item, &QAction::triggered, this, [this, candidate = choice.candidate] {
            if (m_actions.change)
                m_actions.change(candidate);
        });
    }
    return menu;
}

// Lays the controls at the top right and the tag with the label at the bottom left, over a picture
// that paintEvent draws beneath them.
ProjectVideoTile::ProjectVideoTile(int number, const ResolvedSource& source, ProjectSourceControls* controls,
    QWidget* parent)
    : QWidget(parent)
    , m_controls(controls)
{
    setObjectName("videoTile");
    setAccessibleName(QString("Video track %1, %2").arg(number).arg(pageText(source.pick.label)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(240);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(Space::medium, Space::medium, Space::medium, Space::medium);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    auto* plate = new GlassPlate(9, this);
    auto* plateRow = new QHBoxLayout(plate);
    plateRow->setContentsMargins(Space::mediumWide, Space::tight, Space::tight, Space::tight);
    // The plate becomes the parent, so the controls are deleted along with the tile.
    controls->setParent(plate);
    plateRow->addWidget(controls);
    top->addWidget(plate);
    stack->addLayout(top);
    stack->addStretch(1);

    auto* chip = new GlassPlate(7, this);
    chip->setFixedHeight(26);
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(Space::medium, 0, Space::medium, 0);
    chipRow->setSpacing(Space::regular);
    m_tag = kitLabel(numbered("V", number), ZephylTheme::monoFont(11, ZephylTheme::Weight::semibold),
        ZephylTheme::signal(), chip);
    // A source that can't record is shown in two ways: its label is muted here, and the tile
    // starts as not connected. Others start with the placeholder until setContent is called.
    const bool missing = !source.records();
    m_label = kitLabel(pageText(source.pick.label), ZephylTheme::font(12, ZephylTheme::Weight::medium),
        missing ? ZephylTheme::muted() : ZephylTheme::text(), chip);
    chipRow->addWidget(m_tag);
    chipRow->addWidget(m_label);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chip);
    bottom->addStretch(1);
    stack->addLayout(bottom);
    m_show = missing ? Show::notConnected : Show::placeholder;
}

// Repaints on every call, without comparing with the old content. The image and note are drawn
// only for Show::picture; the other kinds ignore them.
void ProjectVideoTile::setContent(Show what, QImage image, const QString& note)
{
    m_show = what;
    m_image = std::move(image);
    m_note = note;
    update();
}

QString ProjectVideoTile::labelText() const
{
    return m_tag->text() + " " + m_label->text();
}

int ProjectVideoTile::heightForWidth(int width) const
{
    // The fraction is cut off: a width of 320 gives 180, and 250 gives 140 from 140.625.
    return static_cast<int>(width / tileAspect);
}

QSize ProjectVideoTile::sizeHint() const
{
    return {320, heightForWidth(320)};
}

void ProjectVideoTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    // Clips the ground and the picture to the rounded corners, which a plain rectangle would
    // cover.
    painter.setClipPath(shape);
    painter.fillRect(box, ZephylTheme::bg());
    switch (m_show) {
    case Show::notConnected:
        painter.setPen(ZephylTheme::muted());
        painter.setFont(ZephylTheme::font(13));
        painter.drawText(box, Qt::AlignCenter, "Not connected");
        break;
    case Show::picture:
        if (!m_image.isNull()) {
            // Fitted and kept at the bottom-left, as the tile's layers are aligned.
            const QSizeF fitted = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
            // In a 320 by 180 tile a 400 by 300 image becomes 240 by 180 and leaves 80 free on the
            // right; a 3200 by 900 one becomes 320 by 90 and starts at y = 90, leaving the ground
            // visible above.
            painter.drawImage(QRectF(QPointF(0, box.height() - fitted.height()), fitted), m_image);
        }
        // Independent of the image: a note is centred over the picture, or stands alone on the
        // ground when there is none.
        if (!m_note.isEmpty()) {
            painter.setPen(ZephylTheme::muted());
            painter.setFont(ZephylTheme::font(11));
            painter.drawText(box.adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, m_note);
        }
        break;
    case Show::placeholder:
        painter.fillRect(box, Paper::portrait(box));
        KitSymbols::draw(painter, KitSymbol::video, box, 24, ZephylTheme::muted(), ZephylTheme::Weight::regular);
        break;
    }
    // The clip is lifted before the outline is drawn, as it runs along the same rounded edge and
    // would be cut by it.
    painter.setClipping(false);
    KitPainting::roundedCard(painter, box, 12, Qt::transparent, ZephylTheme::line());
}

ProjectAudioRow::ProjectAudioRow(int number, const ResolvedSource& source, ProjectSourceControls* controls,
    QWidget* parent)
    : QWidget(parent)
    , m_controls(controls)
{
    setObjectName("audioRow");
    setAccessibleName(QString("Audio track %1, %2").arg(number).arg(pageText(source.pick.label)));
    setFixedHeight(44);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::large, 0, Space::large, 0);
    row->setSpacing(Space::mediumWide);
    row->addWidget(kitLabel(numbered("A", number), ZephylTheme::monoFont(11, ZephylTheme::Weight::semibold),
        ZephylTheme::cyan(), this));
    auto* label = kitLabel(pageText(source.pick.label), ZephylTheme::font(13),
        source.records() ? ZephylTheme::text() : ZephylTheme::muted(), this);
    // Capped so that a long device name can't take the width the level bar needs.
    label->setMaximumWidth(220);
    row->addWidget(label);
    m_caption = kitLabel({}, ZephylTheme::font(11), ZephylTheme::muted(), this);
    m_caption->setWordWrap(true);
    // A hidden widget takes no room in the layout, so the bar has that width until setLevel brings
    // a caption.
    m_caption->hide();
    row->addWidget(m_caption);
    // This widget draws nothing. It only reserves the stretch of the row whose geometry paintEvent
    // reads to draw the bar.
    m_bar = new QWidget(this);
    m_bar->setFixedHeight(4);
    m_bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_bar, 1);
    controls->setParent(this);
    row->addWidget(controls);
}

void ProjectAudioRow::setLevel(double fraction, const QString& caption)
{
    const double filled = std::clamp(fraction, 0.0, 1.0);
    // The clamped value is compared, so 1.2 followed by 1.5 counts as no change and costs no
    // repaint.
    if (filled == m_fraction && caption == m_caption->text())
        return;
    m_fraction = filled;
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
    update();
}

QString ProjectAudioRow::captionText() const
{
    return m_caption->text();
}

void ProjectAudioRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::roundedCard(painter, QRectF(rect()), 10, ZephylTheme::surface(), ZephylTheme::line());
    const QRectF bar(m_bar->geometry());
    KitPainting::capsule(painter, bar, Paper::track());
    // At zero the empty track is the whole picture.
    if (m_fraction <= 0)
        return;
    // A bar 200 wide at a fraction of 0.25 is filled for 50.
    const QRectF level(bar.topLeft(), QSizeF(bar.width() * m_fraction, bar.height()));
    // The gradient spans the full bar, not the filled part, so each place keeps its colour as the
    // level moves: a fill of 0.5 ends in cyan, and signal is reached only at 1.
    QLinearGradient fill(bar.topLeft(), bar.topRight());
    fill.setColorAt(0, ZephylTheme::blue());
    fill.setColorAt(0.5, ZephylTheme::cyan());
    fill.setColorAt(1, ZephylTheme::signal());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(level, level.height() / 2, level.height() / 2);
}

} // namespace ostrel
