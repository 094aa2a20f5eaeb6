/*
 * Builds the controls of the editor's side column once, then rewrites them from one
 * EditorPageModel. The constructor stacks the sections, and the build methods connect each control
 * straight to a model call. Pressing a control changes nothing here by itself: the model takes the
 * request, and a later refresh() reads the model's state back into the labels, sliders and chips.
 * Two parts are made anew rather than updated: the click rows, compared through a text key, and
 * the clean-cut card, compared through the take's path. The build methods have to run before the
 * first refresh(), which uses the pointers they store.
 */
#include "Pages/Editor/EditorInspector.hpp"

#include "Editor/ClickZoom.hpp"
#include "Editor/ClickZoomDraft.hpp"
#include "Editor/PunchScale.hpp"
#include "Kit/FlowLayout.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/MarkerLegendToggles.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/PageNotes.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/ValueControls.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Pages/Editor/CleanCutCard.hpp"
#include "Pages/Editor/CleanCutModel.hpp"
#include "Pages/Editor/EditorPageModel.hpp"
#include "Pages/InspectorSection.hpp"
#include "Pages/PageText.hpp"
#include "Support/FileManager.hpp"
#include "Takes/MotionSpec.hpp"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <fmt/format.h>

namespace ostrel {

namespace {

// The pieces are adjacent literals joined into one string, so each piece but the last ends in a
// space to keep words apart. The text holds non-ASCII characters such as ×, which is why the
// constructor reads it with QString::fromUtf8.
constexpr const char* pageNotes =
    "Trim, split, and undo change the editor cut beside the take. A bubble move and captions stay on that cut. Apply "
    "zoom stores the chosen click's magnitude, length, and ease on the take timeline. Remove zoom clears it. A key "
    "marker is refused. Tutorial zooms each single and double click, Demo also zooms the start of a drag, and Talking "
    "head clears every zoom. A zoom already stored keeps its magnitude, length, and ease. Zoom single clicks, Zoom "
    "double-clicks, and Zoom drags add a zoom to that kind and leave the other clicks alone. Zoom all and Clear all "
    "change the chosen click and leave the others alone. Apply length and ease sets that length and ease on the chosen "
    "click and keeps its magnitude. A click with no zoom gains the default magnitude. Other clicks stay as they are. "
    "Single, Double, and Drag show only that kind of click. Single includes a click. Drag includes the start and the "
    "end. Pressing the same kind shows every click again. A hidden click leaves the choice. Next and previous stay on "
    "the clicks that are showing. The timeline is not written. Clicks, Drags, and Keys each show or hide that group. "
    "All three start on. Hiding one leaves the others. A hidden kind leaves the list and the timeline pins, and next "
    "and previous skip it. Zoom spans stay. The playing picture punches in on a stored zoom while that moment is on "
    "screen. A stored pan, fade, caption, or speed ramp shows on that picture while that moment is on screen. The "
    "movie is not written. Click zoom, Pan, Bubble, Lower third, Callout, Headline, Speed, and Transition apply that "
    "preset to the chosen click. Click zoom writes a zoom when that click has none and keeps a zoom already stored. A "
    "key marker cannot take Click zoom. Another preset is stored beside the take and leaves the project motion file as "
    "it was. The movie is not written. Remove motion clears every preset other than click zoom on the chosen click. "
    "Undo zoom puts that spec back, including a preset that did not change the clicks, and puts back the click list "
    "that was on disk at that edit and leaves that cut alone. The motion summary follows the spec beside this take. "
    "Speed plays this take at 0.5×, 1×, 1.5×, or 2×. Play uses that speed and follows the player. Play starts a "
    "finished take from the beginning. J reverses at 1×, then 2×, then 4×. L plays forward the same way. K pauses. "
    "Space pauses a reversing take and starts a paused take at 1×. The player's own Play button leaves reverse and "
    "plays forward. The player's own pause, or the end of the take, starts the next L at 1×. Comma and period step a "
    "paused take by one frame of that recording, and a reversing take continues from there. Volume plays this take "
    "from silent to full and stays when another take is chosen. Export writes the clip cuts through ffmpeg when Export "
    "is pressed. Opening this page does not export, and it does not upload the take.";

// The 8 × 8 square before the zoom header's caption: blue while the chosen click has a zoom.
class ZoomMark final : public QWidget {
public:
    explicit ZoomMark(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }
    // refresh() calls this at every model change, so an unchanged value returns before it asks for
    // a repaint. update() only schedules the paint, which lets several changes in one pass end in
    // a single redraw.
    void setZoomed(bool zoomed)
    {
        if (zoomed == m_zoomed)
            return;
        m_zoomed = zoomed;
        update();
    }
    [[nodiscard]] bool zoomed() const { return m_zoomed; }

protected:
    // The blue and faint colours are read at each paint and not stored. With no pen set, the fill
    // covers the whole 8 × 8 area and the rounded corners have a radius of 2.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_zoomed ? ZephylTheme::blue() : ZephylTheme::faint());
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    bool m_zoomed = false;
};

// One recorded event of the click list: its row text in 11 pt monospace from the leading edge, the
// chosen one on the raised colour.
class ClickRow final : public QAbstractButton {
public:
    // Whether the row is the chosen one is fixed for its lifetime, as there is no setter. A new
    // choice changes the key in refreshRows(), which then replaces all the rows. The text doubles
    // as the accessible name, because the row paints itself and may show the text cut short.
    ClickRow(const QString& text, bool chosen, QWidget* parent) : QAbstractButton(parent), m_chosen(chosen)
    {
        setText(text);
        setAccessibleName(text);
        setFixedHeight(26);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        // The 16 is the 8 px inset that paintEvent leaves on each side, so text 70 px wide asks
        // for 86. Both places have to change together, and both have to measure with the same 11
        // pt font, or a row given its hinted width would cut its text.
        return {QFontMetrics(ZephylTheme::monoFont(11)).horizontalAdvance(text()) + 16, 26};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ZephylTheme::raised());
            painter.drawRoundedRect(QRectF(rect()), 5, 5);
        }
        // The font is set before the text is drawn because painter.fontMetrics() below measures
        // with the painter's current font. The elision has to be worked out for the font that is
        // really drawn.
        painter.setFont(ZephylTheme::monoFont(11));
        painter.setPen(m_chosen ? ZephylTheme::text() : ZephylTheme::muted());
        // The inset applies to the text and not to the raised background, which fills the whole
        // row. A row 240 px wide leaves 224 for the text, and anything longer ends in an ellipsis.
        const QRect box = rect().adjusted(8, 0, -8, 0);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
    }

private:
    bool m_chosen;
};

// The colour goes in through the palette's WindowText role, which is the one QLabel draws its text
// with. The palette is copied, changed and set again, since label->palette() gives a read-only
// view. The label belongs to `parent`, so callers keep the pointer without deleting it.
QLabel* textLabel(const QString& text, double size, ZephylTheme::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(ZephylTheme::font(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

KitButton* chip(const QString& title, bool on, QWidget* parent)
{
    // refresh() builds the same style again for the kind chips, with the same 24, 9 and 6. Change
    // the numbers in both places, or a kind chip takes another look at the first refresh. The
    // other chips are made with `on` false and are not restyled later.
    auto* button = new KitButton(title, TagChipStyle{on, 24, 9, 6}, parent);
    button->setAccessibleName(title);
    return button;
}

QString scaleShown(double scale)
{
    return pageText(PunchScale::scaleText(scale));
}

QString holdShown(double ms)
{
    // Milliseconds become seconds with one decimal: 800 reads "0.8 s" and 5000 reads "5.0 s". The
    // slider moves in steps of 100 ms, so each step changes the last digit shown by one.
    return QString::fromStdString(fmt::format("{:.1f} s", ms / 1000.0));
}

// Gives the segment to mark for a stored easing name. The first three names are compared in the
// order of ClickZoomDraft::easings, so a match with easings[1] gives 1, the "In" segment.
int easingIndex(const std::string& easing)
{
    for (std::size_t i = 0; i < 3; ++i) {
        if (easing == ClickZoomDraft::easings[i])
            return static_cast<int>(i);
    }
    // Whatever matched none of the first three lands on the last segment, "Smooth". An empty or
    // unknown easing therefore still marks a segment instead of leaving an index outside the
    // control.
    return 3;
}

} // namespace

// Keeps a reference to the model, which has to outlive the inspector. `cutSection` arrives already
// built by the page; it moves into the scrolled content here and is destroyed with it, while the
// page goes on writing to its fields.
EditorInspector::EditorInspector(EditorPageModel& model, QWidget* cutSection, QWidget* parent)
    : QScrollArea(parent), m_model(model)
{
    setObjectName(QStringLiteral("editorInspectorScroll"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    clearBackground(*this);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("editorInspectorContent"));
    // As wide as the column, never wider: the rows and chips fit themselves to it.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Space::section, Space::largeWide, Space::section, Space::largeWide);
    column->setSpacing(Space::sectionGap);
    // An empty layout that holds the top place of the column. refreshCleanCut() adds its card here
    // later, so the card appears above the zoom controls without the other sections being moved.
    m_cleanCutSlot = new QVBoxLayout();
    m_cleanCutSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_cleanCutSlot);
    column->addWidget(buildZoom(content));
    column->addWidget(buildSuggestions(content));
    column->addWidget(buildMotion(content));
    column->addWidget(buildClicks(content));
    cutSection->setParent(content);
    column->addWidget(cutSection);
    column->addWidget(new PageNotes(QString::fromUtf8(pageNotes), content));
    // The stretch takes up the height left over when the content is shorter than the view, which
    // keeps the sections together at the top.
    column->addStretch(1);
    // The content gets its layout before it is handed over, as QScrollArea expects. This also has
    // to come before refresh(), because refreshCleanCut() parents its card to widget(), which is
    // null until now.
    setWidget(content);
    refresh();
}

EditorInspector::~EditorInspector() = default;

// Builds the header, the two sliders, the easing control, the Apply and Remove pair and the chip
// row. Texts and values given here are starting ones that the constructor's closing refresh()
// replaces with the model's.
QWidget* EditorInspector::buildZoom(QWidget* parent)
{
    auto* zoom = new QWidget(parent);
    auto* column = new QVBoxLayout(zoom);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::sectionGap);

    auto* header = new QWidget(zoom);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(Space::tight);
    auto* kickerRow = new QHBoxLayout();
    kickerRow->setSpacing(Space::regular);
    m_zoomMark = new ZoomMark(header);
    m_zoomMark->setObjectName(QStringLiteral("zoomMark"));
    m_kicker = new Kicker(QString(), ZephylTheme::muted(), header);
    m_kicker->setObjectName(QStringLiteral("zoomKicker"));
    kickerRow->addWidget(m_zoomMark, 0, Qt::AlignVCenter);
    kickerRow->addWidget(m_kicker, 1);
    headerColumn->addLayout(kickerRow);
    m_title = textLabel(QString(), 20, ZephylTheme::Weight::bold, ZephylTheme::text(), header);
    m_title->setObjectName(QStringLiteral("zoomTitle"));
    // The font is copied, given its letter spacing and set again, since font() returns a read-only
    // reference. It starts from the font textLabel() chose, so the size and weight are kept.
    QFont titleFont = m_title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    m_title->setFont(titleFont);
    headerColumn->addWidget(m_title);
    m_hint = textLabel(QStringLiteral("Choose a click on the list or a dot on the Zooms lane. Brackets step through them."), 12,
        ZephylTheme::Weight::regular, ZephylTheme::muted(), header);
    m_hint->setWordWrap(true);
    headerColumn->addWidget(m_hint);
    m_clicksDamaged = textLabel(QString(), 12, ZephylTheme::Weight::regular, ZephylTheme::tally(), header);
    m_clicksDamaged->setObjectName(QStringLiteral("clicksDamaged"));
    m_clicksDamaged->setWordWrap(true);
    m_clicksDamaged->setVisible(false);
    headerColumn->addWidget(m_clicksDamaged);
    column->addWidget(header);

    // The 2 is a starting value, and the range and step come from PunchScale. Both the number and
    // its caption are passed in because the row does not format its own value; refresh() passes
    // the same pair through scaleShown().
    m_scale = new SliderRow(QStringLiteral("Scale"), scaleShown(2), 2, PunchScale::lowest, PunchScale::highest,
        PunchScale::step, ZephylTheme::blue(), 10, zoom);
    m_scale->setObjectName(QStringLiteral("zoomScale"));
    m_scale->slider()->setAccessibleName(pageText(ClickZoomDraft::magnitudeLabel));
    // The requested value goes to the model, and the row is written again in refresh() from
    // m_model.zoomScale(). What the slider finally shows is thus the model's value, even where
    // that differs from the one asked for.
    connect(m_scale, &SliderRow::valueRequested, this, [this](double value) { m_model.setZoomScale(value); });
    column->addWidget(m_scale);
    // The hold is kept in milliseconds, from 200 to 5000 in steps of 100, and holdShown() turns it
    // into seconds for the caption. The slider so covers 0.2 s to 5.0 s in 48 steps.
    m_hold = new SliderRow(QStringLiteral("Hold"), holdShown(800), 800, 200, 5000, 100, ZephylTheme::blue(), 10, zoom);
    m_hold->setObjectName(QStringLiteral("zoomHold"));
    m_hold->slider()->setAccessibleName(pageText(ClickZoomDraft::durationLabel));
    connect(m_hold, &SliderRow::valueRequested, this, [this](double value) { m_model.setZoomHold(value); });
    column->addWidget(m_hold);

    // The caption and the segment share this wrapper so that one setEnabled() in refresh() reaches
    // both: disabling a Qt widget disables its children too.
    m_easing = new QWidget(zoom);
    auto* easingColumn = new QVBoxLayout(m_easing);
    easingColumn->setContentsMargins(0, 0, 0, 0);
    easingColumn->setSpacing(Space::medium);
    easingColumn->addWidget(textLabel(QStringLiteral("Easing"), 13, ZephylTheme::Weight::regular, ZephylTheme::text(), m_easing));
    m_easingSegment = new PaperSegment({QStringLiteral("Linear"), QStringLiteral("In"), QStringLiteral("Out"), QStringLiteral("Smooth")},
        SegmentSize::wide, ZephylTheme::bg(), /*stretch=*/true, m_easing);
    m_easingSegment->setObjectName(QStringLiteral("zoomEasing"));
    m_easingSegment->setAccessibleName(pageText(ClickZoomDraft::easingLabel));
    // The picked index is used directly as an index into ClickZoomDraft::easings. The four titles
    // above have to stay in the order of that array, the same order easingIndex() relies on for
    // the way back. Picking "In" is index 1 and sends easings[1].
    connect(m_easingSegment, &PaperSegment::picked, this,
        [this](int index) { m_model.setZoomEasing(std::string(ClickZoomDraft::easings[static_cast<std::size_t>(index)])); });
    easingColumn->addWidget(m_easingSegment);
    column->addWidget(m_easing);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(Space::regular);
    m_apply = new KitButton(QStringLiteral("Apply"), OutlineButtonStyle{32, 8, 13, ZephylTheme::Weight::regular, 12}, zoom);
    m_apply->setObjectName(QStringLiteral("zoomApply"));
    m_apply->setAccessibleName(pageText(ClickZoomDraft::applyLabel));
    connect(m_apply, &QAbstractButton::clicked, &m_model, &EditorPageModel::applyClickZoom);
    m_remove = new KitButton(QStringLiteral("Remove"), TextButtonStyle{Paper::danger(), 13, ZephylTheme::Weight::regular, 32, 12}, zoom);
    m_remove->setObjectName(QStringLiteral("zoomRemove"));
    m_remove->setAccessibleName(pageText(ClickZoomDraft::removeLabel));
    connect(m_remove, &QAbstractButton::clicked, &m_model, &EditorPageModel::removeClickZoom);
    // An expanding width together with an equal stretch lets the two buttons share the row evenly,
    // whatever the length of their titles.
    for (KitButton* button : {m_apply, m_remove}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);

    auto* chips = new QWidget(zoom);
    auto* flow = new FlowLayout(6, chips);
    m_length = chip(pageText(ClickZoomDraft::lengthLabel), false, chips);
    m_length->setObjectName(QStringLiteral("zoomLength"));
    connect(m_length, &QAbstractButton::clicked, &m_model, &EditorPageModel::applyLengthAndEase);
    m_zoomAll = chip(pageText(ClickZoomTool::zoomAllLabel), false, chips);
    m_zoomAll->setObjectName(QStringLiteral("zoomAll"));
    // Zoom all and Clear all are the same model call with opposite flags: true here, and false for
    // the chip below.
    connect(m_zoomAll, &QAbstractButton::clicked, this, [this] { m_model.zoomSelection(true); });
    m_clearAll = chip(pageText(ClickZoomTool::clearAllLabel), false, chips);
    m_clearAll->setObjectName(QStringLiteral("zoomClearAll"));
    connect(m_clearAll, &QAbstractButton::clicked, this, [this] { m_model.zoomSelection(false); });
    m_undoZoom = chip(pageText(ClickZoomHistory::undoLabel), false, chips);
    m_undoZoom->setObjectName(QStringLiteral("zoomUndo"));
    connect(m_undoZoom, &QAbstractButton::clicked, &m_model, &EditorPageModel::undoClickZoom);
    // The order of this list is the order of the chips on screen, since the flow layout is filled
    // from it.
    for (KitButton* button : {m_length, m_zoomAll, m_clearAll, m_undoZoom})
        flow->addWidget(button);
    column->addWidget(chips);
    return zoom;
}

// Makes one card out of two families of tools. Presets go to suggestZooms() and click kinds to
// zoomClickKind(), but the buttons of both end up in m_suggestButtons, so refresh() enables or
// disables them together.
QWidget* EditorInspector::buildSuggestions(QWidget* parent)
{
    auto* card = new PaperCard(ZephylTheme::bg(), 10, ZephylTheme::line(), parent);
    card->setObjectName(QStringLiteral("suggestCard"));
    card->content()->setContentsMargins(Space::large, Space::large, Space::large, Space::large);
    card->content()->setSpacing(Space::medium);
    auto* header = new QHBoxLayout();
    header->setSpacing(Space::regular);
    header->addWidget(new SymbolView(KitSymbol::sparkle, 12, ZephylTheme::signal(), ZephylTheme::Weight::bold, card));
    header->addWidget(textLabel(QStringLiteral("Suggest zooms"), 13, ZephylTheme::Weight::semibold, ZephylTheme::text(), card), 1);
    card->content()->addLayout(header);
    m_suggestSentence = textLabel(QString(), 12, ZephylTheme::Weight::regular, ZephylTheme::muted(), card);
    m_suggestSentence->setObjectName(QStringLiteral("suggestSentence"));
    m_suggestSentence->setWordWrap(true);
    card->content()->addWidget(m_suggestSentence);
    auto* chips = new QWidget(card);
    auto* flow = new FlowLayout(6, chips);
    for (const auto& tool : ClickZoomTool::presets()) {
        KitButton* button = chip(pageText(tool.label), false, chips);
        // The lambda takes its own copy of the tool. `tool` is a reference that ends with its pass
        // through the loop, while the button can be pressed as long as the card exists.
        connect(button, &QAbstractButton::clicked, this, [this, tool] { m_model.suggestZooms(tool); });
        m_suggestButtons.push_back(button);
        flow->addWidget(button);
    }
    for (const auto& tool : ClickZoomTool::kinds()) {
        KitButton* button = chip(pageText(tool.label), false, chips);
        connect(button, &QAbstractButton::clicked, this, [this, tool] { m_model.zoomClickKind(tool); });
        m_suggestButtons.push_back(button);
        flow->addWidget(button);
    }
    card->content()->addWidget(chips);
    return card;
}

QWidget* EditorInspector::buildMotion(QWidget* parent)
{
    auto* section = new InspectorSection(QStringLiteral("Motion"), 8, parent);
    section->setObjectName(QStringLiteral("motionSection"));
    // The chips wrap over the column's width, which a top-aligned section would not hand them.
    section->content()->setAlignment(Qt::Alignment());
    auto* chips = new QWidget(section);
    chips->setAccessibleName(QStringLiteral("Motion presets"));
    auto* flow = new FlowLayout(6, chips);
    for (const auto& tool : MotionPresetTool::choices()) {
        KitButton* button = chip(pageText(tool.label), false, chips);
        connect(button, &QAbstractButton::clicked, this, [this, tool] { m_model.applyMotion(tool); });
        m_motionButtons.push_back(button);
        flow->addWidget(button);
    }
    // Remove joins m_motionButtons after the presets, so it follows the same rule in refresh():
    // with no click chosen it is disabled like the rest.
    KitButton* remove = chip(pageText(MotionPresetTool::removeLabel), false, chips);
    connect(remove, &QAbstractButton::clicked, &m_model, &EditorPageModel::removeMotion);
    m_motionButtons.push_back(remove);
    flow->addWidget(remove);
    section->add(chips);
    m_motionBeats = textLabel(QString(), 12, ZephylTheme::Weight::regular, ZephylTheme::muted(), section);
    m_motionBeats->setObjectName(QStringLiteral("motionBeats"));
    m_motionBeats->setAccessibleName(QStringLiteral("Motion beats"));
    m_motionBeats->setWordWrap(true);
    section->add(m_motionBeats);
    return section;
}

QWidget* EditorInspector::buildClicks(QWidget* parent)
{
    auto* section = new InspectorSection(QStringLiteral("Clicks"), 8, parent);
    section->setObjectName(QStringLiteral("clicksSection"));
    section->content()->setAlignment(Qt::Alignment());
    // The legend control is given the full legend to start with, and refresh() sets it to the
    // model's own. A change made by the user goes to the model as a whole legend, not as the one
    // toggle that moved.
    m_legend = new MarkerLegendToggles(MarkerLegend::all(), section);
    connect(m_legend, &MarkerLegendToggles::changed, this, [this](MarkerLegend legend) { m_model.setMarkerLegend(legend); });
    section->add(m_legend);
    auto* kinds = new QWidget(section);
    kinds->setAccessibleName(QStringLiteral("Click kind"));
    auto* kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(0, 0, 0, 0);
    kindRow->setSpacing(Space::small);
    // The chips are stored in the order of ClickKinds::choices, and refresh() pairs m_kindChips[i]
    // with choices[i] by position. Adding a chip outside this loop, or sorting them, would mark
    // the wrong one.
    for (const ClickKindFilter filter : ClickKinds::choices) {
        KitButton* button = chip(pageText(ClickKinds::label(filter)), false, kinds);
        button->setObjectName(QStringLiteral("kind-") + pageText(ClickKinds::id(filter)));
        connect(button, &QAbstractButton::clicked, this, [this, filter] { m_model.setClickFilter(filter); });
        m_kindChips.push_back(button);
        kindRow->addWidget(button);
    }
    kindRow->addStretch(1);
    section->add(kinds);
    m_noClicks = new NoteLine(QStringLiteral("No clicks"), ZephylTheme::muted(), section);
    section->add(m_noClicks);
    auto* list = new QWidget(section);
    list->setObjectName(QStringLiteral("clickRows"));
    // Stays empty until refreshRows() fills it. The layout is kept rather than the widget, which
    // refreshRows() finds again through parentWidget().
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    section->add(list);
    return section;
}

// Writes the model's whole state into the controls, whatever it was that changed. It can be called
// as often as needed; the parts that are costly to rebuild, the rows and the card, check for a
// difference of their own first.
void EditorInspector::refresh()
{
    const auto& s = m_model.state();
    refreshCleanCut();

    const auto chosen = m_model.chosenEvent();
    // The member is declared as a plain QWidget because ZoomMark is private to this source file
    // and the header cannot name it. The cast holds because buildZoom() stores a ZoomMark there.
    // With nothing chosen, `chosen` is false and its zoom is not looked at.
    static_cast<ZoomMark*>(m_zoomMark)->setZoomed(chosen && chosen->zoom);
    m_kicker->setCaption(pageText(m_model.zoomKicker()));
    m_title->setText(pageText(m_model.zoomTitle()));
    m_hint->setVisible(!chosen);
    // Beside "0 clicks": the clicks are in a file that cannot be read, not absent.
    m_clicksDamaged->setText(pageText(s.peek.timelineNotice));
    m_clicksDamaged->setVisible(!s.peek.timelineNotice.empty());
    // A chosen key marker turns off the zoom controls listed below. The motion buttons do not
    // follow this flag: they ask only whether an id is chosen, so they stay enabled for a key.
    const bool off = m_model.chosenClickIsKey();
    const double scale = m_model.zoomScale();
    m_scale->setValue(scale, scaleShown(scale));
    const double hold = m_model.zoomHoldMs();
    m_hold->setValue(hold, holdShown(hold));
    m_easingSegment->setSelection(easingIndex(s.clickDraft.easing));
    // The pointers have different types, so the list has to name QWidget* for the loop to have a
    // common type.
    for (QWidget* control : std::initializer_list<QWidget*>{m_scale, m_hold, m_easing, m_apply, m_remove, m_length, m_zoomAll, m_clearAll})
        control->setEnabled(!off);
    // Undo is kept out of the list above because it depends on the history and not on the chosen
    // marker. A zoom can be undone while a key is chosen.
    m_undoZoom->setEnabled(s.clickHistory.canUndo());

    m_suggestSentence->setText(pageText(m_model.suggestSentence()));
    // This asks about all the recorded clicks and not the visible ones, so hiding every kind from
    // the list leaves the suggestions enabled.
    for (KitButton* button : m_suggestButtons)
        button->setEnabled(!s.clicks.empty());

    for (KitButton* button : m_motionButtons)
        button->setEnabled(!s.clickDraft.id.empty());
    m_motionBeats->setText(pageText(s.motionBeats));
    m_motionBeats->setVisible(!s.motionBeats.empty());

    m_legend->setLegend(s.markerLegend);
    for (std::size_t i = 0; i < m_kindChips.size(); ++i) {
        const bool on = s.clickFilter == ClickKinds::choices[i];
        m_kindChips[i]->setLook(TagChipStyle{on, 24, 9, 6});
        // The on or off state is otherwise told by the chip's look alone, so it is also given in
        // words for assistive technology.
        m_kindChips[i]->setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
    }
    refreshRows();
}

// Rebuilds the list when something it shows has changed, and leaves the row widgets in place
// otherwise.
void EditorInspector::refreshRows()
{
    const auto& s = m_model.state();
    const auto visible = m_model.visibleClicks();
    // The key joins the chosen id and the text of each visible row, one to a line. With id "c2"
    // and rows "A" and "B" it is "c2\nA\nB\n". Choosing another click changes the first line, and
    // a filter that hides a row drops its line. Even with nothing chosen and no rows the key is
    // "\n", which differs from the empty m_rowsKey, so the first call always goes on to the
    // rebuild.
    std::string key = s.clickDraft.id + '\n';
    for (const auto& event : visible)
        key += ClickZoomDraft::row(event) + '\n';
    m_noClicks->setVisible(visible.empty());
    if (key == m_rowsKey)
        return;
    m_rowsKey = key;
    // A row may be the one being pressed: it goes once its press has returned.
    clearLayout(*m_rows);
    for (const auto& event : visible) {
        const bool chosen = event.id == s.clickDraft.id;
        auto* row = new ClickRow(pageText(ClickZoomDraft::row(event)), chosen, m_rows->parentWidget());
        row->setObjectName(QStringLiteral("clickRow"));
        // The row keeps its own copy of the event, since `visible` ends with this method. A press
        // makes the model choose that event; once the chosen id differs, the next pass through
        // here replaces the rows.
        connect(row, &QAbstractButton::clicked, this, [this, event] { m_model.chooseClick(event); });
        m_rows->addWidget(row);
    }
}

// The stage the page shows: the edit's when it has one, else the take's own.
static const EditorStage::Picture& stagePicture(const EditorPageState& state)
{
    // The result refers into `state` and is good only as long as that is. refreshCleanCut() stores
    // a copy for its later comparison.
    return state.sequence ? state.sequencePicture : state.peek.stage;
}

// Works in three steps: swap the card when the take differs, have a remaining card read again when
// the edit differs, and scroll to the card when it was asked for again.
void EditorInspector::refreshCleanCut()
{
    const auto& s = m_model.state();
    const auto target = m_model.target();
    // An empty string stands for no card. Going from "" to a path makes a card, from one path to
    // another replaces it, and back to "" only removes it. A path is present only when `target`
    // holds one, which makes the later *target valid.
    const std::string take = s.showingCleanCut && target ? target->string() : std::string();
    if (take != m_cleanCutTake) {
        m_cleanCutTake = take;
        if (m_cleanCutCard) {
            // The card may be reporting a change of its own; it goes, with its model, once that returns.
            m_cleanCutCard->hide();
            m_cleanCutCard->deleteLater();
            m_cleanCutCard = nullptr;
        }
        if (!take.empty()) {
            // The model gets the target take by itself, or every take of the sequence when the
            // edit has one. In the second case the list is emptied first, so the target does not
            // appear twice.
            std::vector<std::filesystem::path> takes{*target};
            if (s.sequence) {
                takes.clear();
                for (const auto& entry : s.sequence->takes)
                    takes.push_back(entry.url);
            }
            auto* cleanCut = new CleanCutModel(*target, std::move(takes), FileManager::standard());
            // A search may end after the card, or the whole page, has gone.
            cleanCut->onChange = [inspector = QPointer<EditorInspector>(this)] {
                if (inspector)
                    inspector->m_model.reload();
            };
            // The card reports a time within its take, and programMs() turns it into the time the
            // page seeks to. The focus index is read at the moment of the seek, not when the card
            // was made.
            cleanCut->onSeek = [this](std::uint64_t ms) { m_model.seekTo(m_model.programMs(ms, m_model.state().focusIndex)); };
            cleanCut->onSettings = [this] { emit openSettings(); };
            m_cleanCutCard = new CleanCutCard(*cleanCut, widget());
            // The card needs the model in its constructor, so the model is made first without a
            // parent and attached afterwards. From here on, deleting the card deletes its model.
            cleanCut->setParent(m_cleanCutCard);
            m_cleanCutCard->setObjectName(QStringLiteral("clean-cut-card"));
            m_cleanCutSlot->addWidget(m_cleanCutCard);
        }
        // Recorded on every swap, so the comparison below finds no difference for a card that was
        // just made and does not ask it to read again.
        m_cleanCutPicture = stagePicture(s);
        m_cleanCutSpans = s.cleanCutRevision;
    }
    // An undo, a redo or another edit of the take: the card lists what the take holds now.
    if (m_cleanCutCard && (stagePicture(s) != m_cleanCutPicture || s.cleanCutRevision != m_cleanCutSpans)) {
        m_cleanCutPicture = stagePicture(s);
        m_cleanCutSpans = s.cleanCutRevision;
        if (!m_cleanCutCard->model().busy())
            m_cleanCutCard->model().refresh(/*reset=*/false);
    }
    // The model's number is compared for difference alone; its size does not matter. It is noted
    // only while a card exists, so a request made before the card is there stays pending and
    // scrolls once it appears. Scrolling to 0 brings the card into view, as it holds the top place
    // of the column.
    if (m_cleanCutCard && s.cleanCutOpen != m_cleanCutOpen) {
        m_cleanCutOpen = s.cleanCutOpen;
        verticalScrollBar()->setValue(0);
    }
}

} // namespace ostrel
