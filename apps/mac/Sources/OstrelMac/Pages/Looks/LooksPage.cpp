/*
 * Lays out three columns (the saved looks, a top bar over the live picture, and the inspector) and
 * keeps them in step with the shared controllers. Most clicks hand a request to a controller; the
 * page catches up in refresh, which rereads the state instead of being told what changed. When the
 * source board's preset revision differs from the last one seen, refresh first runs reload, which
 * loads the list again and rebuilds its rows. A rename in progress lives in m_rename, from which
 * refresh swaps title and field. The build functions must run before the first reload or refresh,
 * which write to their widgets.
 */
#include "Pages/Looks/LooksPage.hpp"

#include "App/LayoutCaptions.hpp"
#include "App/LooksPageTexts.hpp"
#include "BubblePicture.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Controllers/BubbleController.hpp"
#include "Controllers/LookController.hpp"
#include "Controllers/OutputController.hpp"
#include "Controllers/PageOpener.hpp"
#include "Controllers/PresetController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/FittingLine.hpp"
#include "Kit/FlowLayout.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Pages/Record/LayoutTiles.hpp"
#include "Pages/PageText.hpp"
#include "Pages/Record/RecordScreen.hpp"
#include "Pages/Record/StageFrame.hpp"
#include "Pages/Looks/StudioFoldGroup.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Support/FileManager.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace ostrel {

namespace {

// The order is that of the aspect picker's segments (Source, 16:9, 9:16): a picked index is looked
// up here, and refresh turns the frame's aspect back into an index. Reorder both together.
constexpr std::array<FillAspect, 3> aspects {FillAspect::source, FillAspect::wide, FillAspect::tall};

// The colour goes into the label's own palette, so it applies to this label and leaves its
// parent's palette alone.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* line = new QLabel(text, parent);
    line->setFont(font);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

// A text that asks for the width of one line and wraps only where its layout gives it less: a
// plain word-wrapped label asks for a narrower, taller shape even where a line has room.
class WrappingLine final : public QLabel {
public:
    explicit WrappingLine(QWidget* parent)
        : QLabel(parent)
    {
        setWordWrap(true);
    }
    // The text's width is rounded up and given one pixel more, because a hint even a fraction too
    // narrow would wrap the last word. A text 120.3 wide asks for 121 + 1 = 122, plus the side
    // margins. The height is then the one for that width, so the two agree.
    [[nodiscard]] QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        const int width = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1
            + margins.left() + margins.right();
        return {width, heightForWidth(width)};
    }
};

QLabel* wrappingLabel(const QFont& font, const QColor& color, QWidget* parent)
{
    auto* line = new WrappingLine(parent);
    line->setFont(font);
    setLabelColor(*line, color);
    return line;
}

// The spacing is absolute, in pixels added after each letter, so it does not scale with the size
// and has to be chosen with it: 0.44 at size 11 is 4% of the size, -0.18 at size 18 is -1%.
QFont tracked(double size, ZephylTheme::Weight weight, double spacing)
{
    QFont font = ZephylTheme::font(size, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// One saved look: its layout's thumbnail, its name and what it holds; the current one is raised,
// edged in the signal colour and says IN USE.
class LookRow final : public QAbstractButton {
public:
    // The row copies what it shows out of `look` and `cameras` and keeps no reference to either.
    // Whether it is current is fixed here as well, so a change of active look needs new rows,
    // which rebuildRows makes.
    LookRow(const StudioPresetRecord& look, bool current, const std::vector<ListedDevice>& cameras, QWidget* parent)
        : QAbstractButton(parent)
        , m_current(current)
    {
        setObjectName(QString::fromStdString("look-" + look.id));
        setAccessibleName(QString::fromStdString("Load " + look.name));
        setCheckable(true);
        // The checked state serves the button itself; the raised card is painted from m_current,
        // so a click that toggles the check does not move the highlight by itself.
        setChecked(current);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(Space::regular, Space::regular, Space::regular, Space::regular);
        row->setSpacing(Space::mediumWide);
        auto* thumbBox = new QWidget(this);
        thumbBox->setFixedSize(64, 36);
        // The thumbnail and, further down, both texts let the mouse through, so that a press on
        // them reaches the button beneath and the whole row is clickable.
        thumbBox->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* thumbFill = new QVBoxLayout(thumbBox);
        thumbFill->setContentsMargins(Space::tight, Space::tight, Space::tight, Space::tight);
        thumbFill->addWidget(new LayoutThumb(LooksPageTexts::thumbLayout(look), false, Paper::clipLight(), thumbBox));
        row->addWidget(thumbBox);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(Space::hair);
        // One line each: a name or camera longer than the column ends in an ellipsis.
        QLabel* title = label({}, ZephylTheme::font(14, current ? ZephylTheme::Weight::semibold : ZephylTheme::Weight::regular),
            ZephylTheme::text(), this);
        setElidedText(*title, QString::fromStdString(LooksPageTexts::title(look)), Qt::ElideRight);
        texts->addWidget(title);
        // The current row says IN USE where the others list what they hold, so the subtitle is
        // worked out for the others alone.
        QLabel* second = current ? label("IN USE", tracked(11, ZephylTheme::Weight::semibold, 0.44), ZephylTheme::signal(), this)
                                 : label({}, ZephylTheme::font(11), ZephylTheme::muted(), this);
        if (!current)
            setElidedText(*second, QString::fromStdString(LooksPageTexts::subtitle(look, cameras)), Qt::ElideRight);
        // With its own width ignored, a long subtitle cannot widen the row; it takes what the
        // column gives.
        second->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(second);
        row->addLayout(texts, 1);
        for (QLabel* text : {title, second})
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_thumbBox = thumbBox;
    }

protected:
    // A parent paints before its children, so the wallpaper drawn here ends up behind the layout
    // thumbnail sitting in m_thumbBox. The box paints no background of its own and only marks the
    // place: being a direct child, its geometry is already in the row's coordinates.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_current)
            KitPainting::roundedCard(painter, QRectF(rect()), 10, ZephylTheme::raised(), ZephylTheme::signal(), 1.5);
        const QRectF thumb = QRectF(m_thumbBox->geometry());
        // The edge colour belongs to the card; without this reset a pen left in the painter would
        // outline the thumbnail too.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Paper::wallpaper(thumb));
        painter.drawRoundedRect(thumb, 6, 6);
    }

private:
    bool m_current;
    QWidget* m_thumbBox = nullptr;
};

// The name and the message of the top bar. Its ideal width is the name's alone, so the bar keeps
// its controls on the name's line while the name fits there; the message goes under the name
// when the room beside it is too little.
class NameAndMessage final : public QWidget {
public:
    explicit NameAndMessage(QWidget* parent)
        : QWidget(parent)
    {
    }
    // The pointer is borrowed: the name must live as long as this widget does, which holds when it
    // is one of its children, as in buildBarName. Until it is set, the size hint is the plain one.
    void setName(const QWidget* name) { m_name = name; }
    // The width alone is replaced; the height stays the one the layout inside asks for.
    [[nodiscard]] QSize sizeHint() const override
    {
        QSize size = QWidget::sizeHint();
        if (m_name)
            size.setWidth(m_name->sizeHint().width());
        return size;
    }

private:
    const QWidget* m_name = nullptr;
};

} // namespace

// The widgets are built first, because reload fills the list column and refresh writes to all
// three. The rename request is taken after reload, since its draft starts from the active look's
// name in m_list. The timer is set up here but left stopped; showEvent starts it. m_changes is
// tested before the page calls into its concerns, and once it is null the handlers do nothing
// there.
LooksPage::LooksPage(WindowStudio studio, Concerns concerns, std::string windowID, LayoutRow::Desktop desktop,
    QWidget* parent)
    : QWidget(parent)
    , m_studio(std::move(studio))
    , m_concerns(concerns)
    , m_changes(&concerns.changes)
    , m_windowID(std::move(windowID))
    , m_desktop(std::move(desktop))
    , m_watch(new QTimer(this))
{
    setObjectName("looksPage");
    auto* body = new QHBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildLooks());
    auto* centre = new QVBoxLayout;
    centre->setSpacing(0);
    centre->addWidget(buildTopBar());
    centre->addWidget(buildCanvas(), 1);
    body->addLayout(centre, 1);
    body->addWidget(buildInspector());
    connect(&concerns.changes, &StudioChanges::changed, this, &LooksPage::refresh);
    // The source board is not signalled: its preset revision and rename request are looked at
    // four times a second, and the frame follows the preview's picture.
    m_watch->setInterval(250);
    connect(m_watch, &QTimer::timeout, this, &LooksPage::refresh);
    reload();
    consumeRenameRequest();
    refresh();
}

QWidget* LooksPage::buildLooks()
{
    SideColumn* column = sidebarColumn(256, this);
    column->setObjectName("looksColumn");
    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(Space::large, Space::sectionGap, Space::large, Space::sectionGap);
    stack->setSpacing(Space::roomy);
    column->content()->addLayout(stack, 1);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(Space::regular, 0, Space::regular, 0);
    header->setSpacing(Space::tight);
    header->addWidget(new PageTitle("Studio", column));
    QLabel* intro = label("How every new take looks before you edit it.", ZephylTheme::font(13), ZephylTheme::muted(), column);
    intro->setWordWrap(true);
    header->addWidget(intro);
    stack->addLayout(header);

    auto* listHeader = new QHBoxLayout;
    listHeader->setContentsMargins(Space::regular, Space::small, Space::regular, 0);
    listHeader->addWidget(new Kicker("Looks", ZephylTheme::muted(), column));
    listHeader->addStretch(1);
    m_add = new KitButton({}, IconButtonStyle {22, 6, Qt::transparent}, column);
    // The button has no text, so the symbol is a child placed by hand in the middle of its 22 by
    // 22 square: a symbol 12 wide would land at (22 - 12) / 2 = 5.
    m_add->setObjectName("addPreset");
    m_add->setToolTip("Save the current setup as a new look");
    m_add->setAccessibleName("Add preset");
    auto* plus = new SymbolView(KitSymbol::plus, 12, ZephylTheme::text(), ZephylTheme::Weight::semibold, m_add);
    plus->move((22 - plus->width()) / 2, (22 - plus->height()) / 2);
    // Nothing is added to the list here. The new row appears when the source board's preset
    // revision has moved on and refresh reloads.
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        if (m_changes)
            m_concerns.presets.addPreset();
    });
    listHeader->addWidget(m_add);
    stack->addLayout(listHeader);

    auto* scroll = new QScrollArea(column);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clearBackground(*scroll);
    auto* content = new QWidget;
    m_listContent = content;
    // The page watches the content's resizes so that eventFilter can give the two wrapped texts
    // the height their new width needs.
    content->installEventFilter(this);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(Space::small);
    list->setAlignment(Qt::AlignTop);
    m_empty = label("No looks yet. Plus saves the layout, camera, and microphone in use now.", ZephylTheme::font(13),
        ZephylTheme::muted(), content);
    m_empty->setObjectName("noLooks");
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(Space::regular, 0, Space::regular, 0);
    list->addWidget(m_empty);
    // The rows get a layout of their own between the empty note and the explanation, so
    // rebuildRows can clear and refill it without disturbing either. It has to be added to `list`
    // before rows are made, because they take their parent from this layout's parentWidget.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(Space::small);
    list->addLayout(m_rowsLayout);
    QLabel* explanation = label("Loading a look switches the layout, the screens Smart follows, the camera, the "
                                "microphone, and each display name. It also brings back the look's Canvas, bubble "
                                "shape, size, and ring, cursor, system audio, and output. Save look stores what the "
                                "inspector shows now. A take keeps the look it was recorded with.",
        ZephylTheme::font(12), ZephylTheme::faint(), content);
    explanation->setWordWrap(true);
    explanation->setContentsMargins(Space::regular, Space::large, Space::regular, 0);
    // Set before the content goes into the scroll area, as the resize filter measures this text
    // together with m_empty.
    m_explanation = explanation;
    list->addWidget(explanation);
    scroll->setWidget(content);
    stack->addWidget(scroll, 1);
    return column;
}

// One line while the name, badge, message and controls fit across the bar. With less room the
// message goes under the name, then the controls under both, wrapping onto further lines, and
// the bar grows to hold them: no text or control is cut.
QWidget* LooksPage::buildTopBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName("looksBar");
    bar->setMinimumHeight(64);
    // Fixed means the height follows the size hint, with 64 as the least, so the canvas below
    // takes the spare height and not the bar.
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* frame = new QVBoxLayout(bar);
    frame->setContentsMargins(Space::sectionWide, Space::mediumWide, Space::sectionWide, Space::mediumWide);
    auto* line = new FittingLine(Space::largeWide);
    frame->addLayout(line);
    // The line is owned by the bar through its parent and is not part of the bar's layout, so it
    // takes no room from the name and controls.
    new EdgeLine(EdgeLine::Edge::bottom, bar);
    line->addWidget(buildBarName(bar));
    line->addWidget(buildBarActions(bar));
    return bar;
}

// The name (or its rename field) with the active badge, and the preset's message.
QWidget* LooksPage::buildBarName(QWidget* bar)
{
    auto* leading = new NameAndMessage(bar);
    leading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new FittingLine(Space::mediumWide, leading);
    // The name and its badge keep a line of their own above a message that does not fit beside
    // them; the spare room of the line goes to the message, never to them.
    auto* nameBox = new QWidget(leading);
    // Maximum stops the box at its ideal width. The message has the expanding policy, so the spare
    // width goes there.
    nameBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    leading->setName(nameBox);
    auto* name = new FittingLine(Space::mediumWide, nameBox);
    // A long name breaks onto a second line when the bar is narrow.
    m_title = wrappingLabel(tracked(18, ZephylTheme::Weight::bold, -0.18), ZephylTheme::text(), leading);
    m_title->setObjectName("lookName");
    m_renameField = new KitField(KitField::Kind::theme, "Preset name", false, leading);
    m_renameField->setObjectName("presetName");
    m_renameField->setAccessibleName("Preset name");
    m_renameField->setFont(ZephylTheme::font(18, ZephylTheme::Weight::bold));
    m_renameField->setFixedWidth(200);
    // The filter catches Escape, which drops the rename; submitting the field commits it.
    m_renameField->installEventFilter(this);
    // textEdited fires for the user's typing and not for setText, so filling in the field at the
    // start of a rename does not write back into the draft. From then on the draft holds what has
    // been typed, and commitRename reads it instead of the field.
    connect(m_renameField, &QLineEdit::textEdited, this, [this](const QString& text) { m_rename.draft = text.toStdString(); });
    connect(m_renameField, &KitField::submitted, this, &LooksPage::commitRename);
    auto* badge = label("ACTIVE LOOK", tracked(11, ZephylTheme::Weight::semibold, 0.44), ZephylTheme::signal(), leading);
    badge->setObjectName("activeLookBadge");
    badge->setContentsMargins(Space::regular, 0, Space::regular, 0);
    badge->setFixedHeight(22);
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The tint is set as the palette's Window colour, which a label paints only when it fills its
    // background.
    badge->setAutoFillBackground(true);
    QPalette tint = badge->palette();
    tint.setColor(QPalette::Window, ZephylTheme::withOpacity(ZephylTheme::signal(), 0.14));
    badge->setPalette(tint);
    m_badge = badge;
    // It takes the room the name leaves on the line; where that is too little it goes under the
    // name, wrapped, rather than cut.
    m_message = wrappingLabel(ZephylTheme::font(12), ZephylTheme::amber(), leading);
    m_message->setObjectName("presetMessage");
    // This policy replaces the one word wrap gave the label, and a new policy starts without the
    // height-for-width flag. Without the flag the layout would not ask how tall the wrapped
    // message gets at a given width.
    QSizePolicy widening(QSizePolicy::Expanding, QSizePolicy::Preferred);
    widening.setHeightForWidth(true);
    m_message->setSizePolicy(widening);
    for (QWidget* item : {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_renameField), m_badge})
        name->addWidget(item);
    row->addWidget(nameBox);
    row->addWidget(m_message);
    return leading;
}

// The aspect picker, "Save as a look", and the active preset's rename, delete, revert and save.
QWidget* LooksPage::buildBarActions(QWidget* bar)
{
    auto* trailing = new QWidget(bar);
    auto* actions = new FlowLayout(Space::regular, trailing);
    // The picker sits in a box as high as the buttons, so the flow's lines keep them centred on it.
    auto* aspectBox = new QWidget(trailing);
    aspectBox->setFixedHeight(32);
    auto* aspectRow = new QHBoxLayout(aspectBox);
    aspectRow->setContentsMargins(0, 0, Space::regular, 0);
    // The segments must stay in the order of `aspects`, whose entries are found by index.
    m_aspect = new PaperSegment({"Source", "16:9", "9:16"}, SegmentSize::medium, ZephylTheme::surface(), false, aspectBox);
    m_aspect->setObjectName("lookAspect");
    m_aspect->setAccessibleName("Aspect");
    // Picking an aspect also brings the frame into fill, the one fit for which refresh marks a
    // segment. The fit is set first, and only when it differs, and the aspect follows: index 2
    // from another fit sets fill, then FillAspect::tall.
    connect(m_aspect, &PaperSegment::picked, this, [this](int index) {
        if (!m_changes)
            return;
        if (m_studio.preview->compositor().framePicture().fit != FrameFit::fill)
            m_concerns.looks.setFrameFit(FrameFit::fill);
        m_concerns.looks.setFillAspect(aspects[static_cast<std::size_t>(index)]);
    });
    aspectRow->addWidget(m_aspect, 0, Qt::AlignVCenter);
    actions->addWidget(aspectBox);
    m_saveAs = new KitButton("Save as a look", FillButtonStyle::signal(), trailing);
    m_saveAs->setObjectName("saveAsLook");
    connect(m_saveAs, &QAbstractButton::clicked, this, [this] {
        if (m_changes)
            m_concerns.presets.addPreset();
    });
    actions->addWidget(m_saveAs);
    const auto textStyle = [](const QColor& color) { return TextButtonStyle {color, 13, ZephylTheme::Weight::regular, 32, 12}; };
    m_renameButton = new KitButton("Rename", textStyle(ZephylTheme::muted()), trailing);
    m_renameButton->setObjectName("renamePreset");
    m_renameButton->setAccessibleName("Rename preset");
    auto* remove = new KitButton("Delete", textStyle(Paper::danger()), trailing);
    remove->setObjectName("deletePreset");
    remove->setAccessibleName("Delete preset");
    auto* revert = new KitButton("Revert", textStyle(ZephylTheme::muted()), trailing);
    revert->setObjectName("revertPreset");
    revert->setToolTip("Load the saved look again");
    auto* save = new KitButton("Save look", FillButtonStyle::signal(), trailing);
    save->setObjectName("updatePreset");
    save->setAccessibleName("Update preset");
    // These four act on the active look, and refresh shows or hides them as a group. "Save as a
    // look" is the opposite case, visible while no look is active.
    m_activeButtons = {m_renameButton, remove, revert, save};
    for (KitButton* button : m_activeButtons)
        actions->addWidget(button);
    // One button both opens and finishes a rename; refresh changes its caption to Done while
    // m_rename is open.
    connect(m_renameButton, &QAbstractButton::clicked, this, [this] {
        if (m_rename.open)
            commitRename();
        else
            beginRename();
    });
    connect(remove, &QAbstractButton::clicked, this, [this] {
        if (m_changes)
            m_concerns.presets.deletePreset();
    });
    // Reverting is loading the active look a second time, by the same call a click on its row
    // makes.
    connect(revert, &QAbstractButton::clicked, this, [this] {
        if (m_changes)
            m_concerns.presets.loadPreset(m_list.activeID);
    });
    connect(save, &QAbstractButton::clicked, this, [this] {
        if (m_changes)
            m_concerns.presets.updatePreset();
    });
    return trailing;
}

QWidget* LooksPage::buildCanvas()
{
    auto* canvas = new QWidget(this);
    canvas->setObjectName("looksCanvas");
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(Space::page, Space::section, Space::page, Space::section);
    column->setSpacing(Space::mediumWide);
    m_picture = new BubblePicture(
        m_studio.preview, m_concerns.windows, m_concerns.bubble, m_concerns.changes, /*fillsStage=*/true, canvas);
    m_frame = new StageFrame(m_studio.preview, m_picture);
    // Installed after m_frame exists, because the filter sets that frame's geometry on each resize
    // of the picture.
    m_picture->installEventFilter(this);
    column->addWidget(m_picture, 1);
    // The preview line and the record button share a line while both fit; in a narrow window the
    // button goes under the line, which wraps a long window name.
    auto* status = new FittingLine(Space::regular);
    auto* live = new QWidget(canvas);
    live->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* liveRow = new QHBoxLayout(live);
    liveRow->setContentsMargins(0, 0, 0, 0);
    liveRow->setSpacing(Space::regular);
    m_liveDot = new StatusDot(ZephylTheme::faint(), 6, live);
    m_liveText = wrappingLabel(ZephylTheme::font(12), ZephylTheme::muted(), live);
    m_liveText->setObjectName("previewLine");
    liveRow->addWidget(m_liveDot);
    liveRow->addWidget(m_liveText, 1);
    status->addWidget(live);
    auto* record = new KitButton("Record with this look", OutlineButtonStyle {26, 6, 12, ZephylTheme::Weight::medium, 12}, canvas);
    record->setObjectName("recordWithLook");
    connect(record, &QAbstractButton::clicked, this, [this] {
        if (m_changes)
            m_concerns.pages.open(ShellSection::studio, m_windowID);
    });
    status->addWidget(record);
    column->addLayout(status);
    return canvas;
}

QWidget* LooksPage::buildInspector()
{
    SideColumn* column = inspectorColumn(340, this);
    column->setObjectName("looksInspector");
    auto* scroll = new QScrollArea(column);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clearBackground(*scroll);
    auto* content = new QWidget;
    auto* groups = new QVBoxLayout(content);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(0);
    groups->setAlignment(Qt::AlignTop);
    const Concerns& concerns = m_concerns;
    // Each group pairs a fold with a layout row and a function for its summary line. The function
    // is stored, not its result: refresh calls it each time, so the line follows the current state
    // even though nothing signals the group. The helper itself captures locals by reference and
    // must not outlive this function.
    const auto group = [&](const char* title, StudioFold fold, LayoutRow::Part part, std::function<QString()> summary) {
        auto* row = new LayoutRow(m_studio.preview, m_studio.sources,
            {concerns.bubble, concerns.looks, concerns.output, concerns.captures, concerns.windows, concerns.changes}, part,
            m_desktop);
        auto* fold_ = new StudioFoldGroup(fold, concerns.folds, title, row, content);
        groups->addWidget(fold_);
        m_groups.emplace_back(fold_, std::move(summary));
    };
    // Three of the summaries below keep a reference to this compositor long after the function
    // returns, so it must stay the same object for as long as the page refreshes.
    const Compositor& compositor = m_studio.preview->compositor();
    group("Canvas", StudioFold::layout, LayoutRow::Part::frame,
        [&compositor] { return QString::fromStdString(compositor.framePicture().line()); });
    group("Starting layout", StudioFold::presets, LayoutRow::Part::scene, [&compositor] {
        // A string_view need not end in a null character, so its length is passed along with its
        // data.
        const std::string_view caption = LayoutCaptions::caption(compositor.layout());
        return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    });
    group("Camera bubble", StudioFold::bubble, LayoutRow::Part::camera, [this] {
        return QString::fromStdString(
            LooksPageTexts::bubbleSummary(m_concerns.bubble.bubbleShape(), m_concerns.bubble.bubbleSize(), m_concerns.bubble.bubbleBorder()));
    });
    group("Cursor & sound", StudioFold::capture, LayoutRow::Part::capture, [this] {
        return QString::fromStdString(
            LooksPageTexts::captureSummary(m_studio.preview->showsCursor(), m_studio.sources->systemAudio()));
    });
    group("Output", StudioFold::output, LayoutRow::Part::encode, [this, &compositor] {
        return QString::fromStdString(LooksPageTexts::outputSummary(compositor.outputPick(), compositor.recordPace().rate,
            m_concerns.output.recordCodec()));
    });
    scroll->setWidget(content);
    column->content()->addWidget(scroll, 1);
    return column;
}

// The pointer leads into m_list, and reload replaces that list, so fetch it again after a reload
// and do not keep it. It is null when no look has the active id, which the page treats as an
// unsaved current setup.
const StudioPresetRecord* LooksPage::active() const
{
    for (const StudioPresetRecord& look : m_list.presets) {
        if (look.id == m_list.activeID)
            return &look;
    }
    return nullptr;
}

void LooksPage::reload()
{
    m_list = StudioPresetEdit::load(LegacyPaths {SourceBoard::defaultHome()}, FileManager::standard());
    // Recorded before the calls below: should one of them lead to a refresh, it finds the revision
    // already seen and does not start another reload.
    m_seenPresetRevision = m_studio.sources->presetRevision();
    // A message from loading fills an empty place only, so it does not wipe out the outcome of an
    // earlier action that is still on show.
    if (m_changes && m_concerns.presets.presetMessage().empty() && !m_list.message.empty())
        m_concerns.presets.setPresetMessage(m_list.message);
    if (const StudioPresetRecord* look = active())
        m_studio.sources->showPreset(*look);
    // The rename hears of the active look only when the id has really changed. A reload that keeps
    // the same look, for instance after it was saved, leaves a half-typed name alone.
    if (m_list.activeID != m_seenActiveID) {
        m_rename.noteActive(m_list.activeID);
        m_seenActiveID = m_list.activeID;
    }
    rebuildRows();
}

// Takes up a rename asked for through the source board. It does not redraw, so callers follow it
// with a refresh, or are in one already, to bring up the field.
void LooksPage::consumeRenameRequest()
{
    if (!m_studio.sources->wantsPresetRename())
        return;
    const StudioPresetRecord* look = active();
    m_rename.begin(m_list.activeID, look ? look->name : std::string());
    m_renameField->setText(QString::fromStdString(m_rename.draft));
    // The request is good for one rename. Left set, the next tick would begin again and put the
    // saved name over what the user has typed.
    m_studio.sources->setWantsPresetRename(false);
}

void LooksPage::beginRename()
{
    const StudioPresetRecord* look = active();
    m_rename.begin(m_list.activeID, look ? look->name : std::string());
    m_renameField->setText(QString::fromStdString(m_rename.draft));
    // The refresh makes the field visible before it is given the focus, and the focus moves only
    // if the rename did open.
    refresh();
    if (m_rename.open)
        m_renameField->setFocus();
}

// commitID decides, given the look active now, whether there is a look to rename; with no id the
// draft is dropped. The draft has to be read before m_rename is reset, and the reset closes the
// field in both cases.
void LooksPage::commitRename()
{
    if (const std::optional<std::string> id = m_rename.commitID(m_list.activeID); id && m_changes)
        m_concerns.presets.renamePreset(m_rename.draft, *id);
    m_rename = {};
    refresh();
}

void LooksPage::cancelRename()
{
    m_rename = {};
    refresh();
}

bool LooksPage::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the key press here, so neither the field nor a widget above it also acts
    // on Escape.
    if (watched == m_renameField && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelRename();
        return true;
    }
    // The geometry is the picture's own rect, starting at 0, 0, so the frame covers the picture
    // exactly.
    if (watched == m_picture && event->type() == QEvent::Resize)
        m_frame->setGeometry(m_picture->rect());
    // Wrapped texts in the scrolled list keep every line: their height follows the list's width.
    if (watched == m_listContent && event->type() == QEvent::Resize) {
        for (QLabel* text : {m_empty, m_explanation})
            text->setMinimumHeight(text->heightForWidth(m_listContent->width()));
    }
    return QWidget::eventFilter(watched, event);
}

void LooksPage::rebuildRows()
{
    for (QWidget* row : m_rows) {
        m_rowsLayout->removeWidget(row);
        // Deletion waits for the event loop because a rebuild can begin inside a row's own click:
        // the click loads a look, the change refreshes the page, and the reload lands here.
        // Deleting at once would destroy the button while it is still sending its signal.
        row->deleteLater();
    }
    m_rows.clear();
    for (const StudioPresetRecord& look : m_list.presets) {
        // The cameras are read at this moment, so the subtitles describe them as they were at the
        // last rebuild.
        auto* row = new LookRow(look, look.id == m_list.activeID, m_studio.sources->cameras(), m_rowsLayout->parentWidget());
        // The id is copied into the handler, since `look` refers to an element of m_list that a
        // reload replaces, possibly while this very handler runs.
        connect(row, &QAbstractButton::clicked, this, [this, id = look.id] {
            m_rename.noteActive(id);
            if (m_changes)
                m_concerns.presets.loadPreset(id);
            refresh();
        });
        m_rowsLayout->addWidget(row);
        m_rows.push_back(row);
    }
    m_empty->setVisible(m_list.presets.empty());
}

// Runs on each change signal and, while the page is shown, on each tick, so it has to bear being
// repeated with nothing changed. The costly part, reload, depends on the revision. It comes first
// because everything after it, the active look included, is read from the list it replaces.
void LooksPage::refresh()
{
    if (!m_changes)
        return;
    if (m_studio.sources->presetRevision() != m_seenPresetRevision)
        reload();
    if (m_studio.sources->wantsPresetRename())
        consumeRenameRequest();
    const StudioPresetRecord* look = active();
    // Both ways of adding a look share one limit, taken from the number of looks saved.
    const bool adds = LooksPageTexts::canAdd(m_list.presets.size());
    m_add->setEnabled(adds);
    m_saveAs->setEnabled(adds);
    m_saveAs->setVisible(!look);
    for (KitButton* button : m_activeButtons)
        button->setVisible(look != nullptr);
    m_badge->setVisible(look != nullptr);
    m_title->setVisible(!m_rename.open);
    m_renameField->setVisible(m_rename.open);
    m_title->setText(look ? QString::fromStdString(LooksPageTexts::title(*look)) : QString("Current setup"));
    m_renameButton->setText(m_rename.open ? "Done" : "Rename");
    m_message->setText(QString::fromStdString(m_concerns.presets.presetMessage()));
    // What was done in the kit's calm colour; amber only for what was refused.
    QPalette ink = m_message->palette();
    ink.setColor(QPalette::WindowText, ZephylTheme::noteColor(m_concerns.presets.presetMessageIsDone()));
    m_message->setPalette(ink);
    m_message->setToolTip(m_message->text());
    m_message->setVisible(!m_concerns.presets.presetMessage().empty());

    const Compositor& compositor = m_studio.preview->compositor();
    const FramePicture frame = compositor.framePicture();
    // Stays empty unless the frame is in fill, so no segment is marked for another fit. In fill
    // with FillAspect::tall the loop stops matching at i = 2 and the third segment is marked.
    std::optional<int> selected;
    if (frame.fit == FrameFit::fill) {
        for (std::size_t i = 0; i < aspects.size(); ++i) {
            if (aspects[i] == frame.aspect)
                selected = static_cast<int>(i);
        }
    }
    m_aspect->setSelection(selected);
    // The aspect cannot be picked while a recording or a broadcast is running.
    m_aspect->setEnabled(!compositor.isRecording() && !compositor.isPublishing());

    const QString name = QString::fromStdString(RecordScreen::name(*m_studio.sources, m_concerns.windows));
    m_frame->setTitle(name);
    const bool picture = m_studio.preview->image() != nullptr;
    m_liveDot->setColor(picture ? ZephylTheme::signal() : ZephylTheme::faint());
    m_liveText->setText(picture ? "Previewing live from " + name : QString("Waiting for the picture"));
    for (const auto& [group, summary] : m_groups) {
        group->setSummary(summary());
        group->refresh();
    }
    // findChildren searches the whole tree, so it reaches the rows nested inside the fold groups.
    for (LayoutRow* row : findChildren<LayoutRow*>())
        row->refresh();
}

// Reloads whatever the revision says, so a page coming back into view starts from the stored list.
// The order is the constructor's, for the same reason: the rename draft needs the list.
void LooksPage::showEvent(QShowEvent*)
{
    m_watch->start();
    reload();
    consumeRenameRequest();
    refresh();
}

// During a rename this is the text in the field, typed but not yet committed.
QString LooksPage::titleText() const
{
    return m_rename.open ? m_renameField->text() : m_title->text();
}

// Visibility is asked relative to the page, so the answer is the same while the page itself is
// hidden; isVisible would then report false for a message that is set.
QString LooksPage::messageText() const
{
    return m_message->isVisibleTo(this) ? m_message->text() : QString();
}

QString LooksPage::emptyText() const
{
    return m_empty->isVisibleTo(this) ? m_empty->text() : QString();
}

// Polling ends with the page out of sight. The change signal stays connected, so a hidden page
// still refreshes when it fires.
void LooksPage::hideEvent(QHideEvent*)
{
    m_watch->stop();
}

} // namespace ostrel
