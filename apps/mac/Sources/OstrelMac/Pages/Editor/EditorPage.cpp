/*
 * Puts together the editor page: a top bar, a strip of notes, a body that switches between the
 * take picker and the editor, and a sheet for adding takes. The widgets send what the user does to
 * an EditorPageModel, and the model's `changed` signal brings it back through refresh(), which
 * writes the state into every part. The timeline takes a full set of inputs at each refresh and
 * reports through callbacks, while a PlayheadClock owned by the page passes time and play state to
 * the model. Showing the page starts a periodic check for outside changes, and hiding it stops
 * that check.
 */
#include "Pages/Editor/EditorPage.hpp"

#include "Editor/MarkerLegend.hpp"
#include "Kit/EditorPlaybackSkips.hpp"
#include "Kit/ElidedLine.hpp"
#include "Kit/WrappedNote.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/LazyItems.hpp"
#include "Kit/NoteStrip.hpp"
#include "Kit/TakeThumbs.hpp"
#include "Pages/Editor/EditorInspector.hpp"
#include "Pages/Editor/EditorPageModel.hpp"
#include "Pages/Editor/EditorTakeMenu.hpp"
#include "Pages/Editor/EditorToolRow.hpp"
#include "Pages/Editor/Timeline/EditorTimeline.hpp"
#include "Pages/Editor/Timeline/PlayheadClock.hpp"
#include "Pages/Editor/TranscriptColumn.hpp"
#include "Pages/InspectorSection.hpp"
#include "Pages/PageText.hpp"
#include "Platform/AudioPlayback/PulseAudioOutput.hpp"
#include "Platform/Media/FFmpegPlayer.hpp"
#include "QtMainExecutor.hpp"
#include "QtMainTimer.hpp"
#include "Kit/ZephylTheme.hpp"


#include <QDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// How often a visible page asks the model to look for changes: every 3 seconds, or 20 times a
// minute. The timer runs between showEvent and hideEvent, so a hidden page costs nothing.
constexpr int reloadMilliseconds = 3000;

// Sets the colour through the palette's WindowText role, which QLabel uses for its text. The label
// belongs to `parent`.
QLabel* textLabel(const QString& text, double size, ZephylTheme::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(ZephylTheme::font(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

constexpr int barHeight = 56;

// A sentence said under the top bar, whole, on as many lines as it needs.
WrappedNote* stripNote(const QColor& color, QWidget* parent)
{
    return new WrappedNote(ZephylTheme::font(12), color, parent);
}

KitField* miniField(const QString& title, QWidget* parent)
{
    auto* field = new KitField(KitField::Kind::paper, title, /*mono=*/true, parent);
    field->setAccessibleName(title);
    // Two fields of 70 take 140 of the 280 given to the inspector column, which leaves the rest
    // for the button beside them, the gaps and the margins.
    field->setFixedSize(70, 28);
    return field;
}

OutlineButtonStyle barButton()
{
    return OutlineButtonStyle{32, 8, 13, ZephylTheme::Weight::regular, 12};
}

OutlineButtonStyle cutButton()
{
    return OutlineButtonStyle{28, 7, 12, ZephylTheme::Weight::medium, 12};
}

// One take row of the picker or the sheet: the label filling the row, the length once known.
KitButton* takeRow(const TakeFile& take, const QString& prefix, QWidget* parent)
{
    const std::string path = take.url.string();
    // The length comes from a shared store and may not be there yet, in which case the row shows
    // the name alone. When the store reports the path later, the page's constructor has that row
    // made again, and the length is then added.
    const auto length = TakeThumbs::shared().lengthMs(path);
    QString text = prefix + pageText(take.name());
    if (length)
        text += QStringLiteral("   ") + pageText(TakeThumbs::length(*length));
    auto* row = new KitButton(text, TextButtonStyle{ZephylTheme::text(), 14, ZephylTheme::Weight::regular, 48, 16}, parent);
    row->setObjectName(QStringLiteral("takeRow"));
    // The spoken name leaves out the length but keeps the prefix, so a sheet row is announced as
    // "Add" and the take's name even though takeRows() removes the prefix from the visible text.
    row->setAccessibleName(prefix + pageText(take.name()));
    return row;
}

// A list of take rows, each with its line under it, of which only the rows in view are made.
LazyItems* takeRows(const std::vector<TakeFile>& takes, const QString& prefix, std::function<void(const TakeFile&)> press,
    QWidget* parent)
{
    // The measured height is held through a shared pointer because the height function is copied
    // into the list and outlives this call. 0 means not measured yet.
    auto rowHeight = std::make_shared<int>(0);
    // `takes` is captured by reference, so it has to be a vector that stays in place while the
    // list makes rows; the callers pass members of the page. `prefix` and `press` are copied,
    // since they would be gone by the time a row is made.
    auto make = [&takes, prefix, press](std::size_t index, QWidget* parent) -> QWidget* {
        auto* item = new QWidget(parent);
        auto* column = new QVBoxLayout(item);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // A copy of its own, because showTakes() may replace the vector while this row still
        // exists. The press handler then passes on the take the row was made for and not whatever
        // sits at that index later.
        const TakeFile take = takes[index];
        auto* row = takeRow(take, prefix, item);
        // takeRow() put the prefix in both the text and the accessible name; here it is cut from
        // the text only. With "Add " the first 4 characters go, so "Add Demo" is shown as "Demo"
        // and is still announced as "Add Demo".
        if (!prefix.isEmpty())
            row->setText(row->text().mid(static_cast<int>(prefix.size())));
        QObject::connect(row, &QAbstractButton::clicked, item, [press, take] { press(take); });
        column->addWidget(row);
        column->addWidget(new HairLine(false, item));
        return item;
    };
    auto height = [make, rowHeight](std::size_t index, int) {
        // The first item asked for is built without a parent, measured and thrown away at once.
        // Its height then serves for every item, which holds because all of them have the same
        // button and line. The width argument is ignored, since the text of a row does not wrap.
        if (*rowHeight == 0) {
            const std::unique_ptr<QWidget> probe(make(index, nullptr));
            *rowHeight = probe->sizeHint().height();
        }
        return *rowHeight;
    };
    return new LazyItems({0, 0, 0}, {make, {}, height}, parent);
}

// Shows `takes` on the rows when they differ from the ones shown; true when they did.
bool showTakes(LazyItems& rows, std::vector<TakeFile>& shown, const std::vector<TakeFile>& takes)
{
    // Compared before it is copied: the picker of a big library refreshes at every change.
    if (takes == shown)
        return false;
    // The copy comes before setKeys(), because the keys are read out of `shown`. The key function
    // returns a reference to the path inside that vector, so no path is copied, but `shown` has to
    // stay where it is.
    shown = takes;
    // Each row is known by its take's path. The constructor relies on this when it calls remake()
    // with the path whose length has been read.
    rows.setKeys(shown.size(), [&shown](std::size_t index) -> const std::string& { return shown[index].url.native(); });
    return true;
}

// What the picker and the take menu say while they list no take.
QString emptyPickerText(bool takesRead)
{
    // An empty list has two meanings: nothing has been read yet, or the reading found nothing.
    // Only the second one says "No takes".
    return takesRead ? QStringLiteral("No takes") : QStringLiteral("Reading the takes…");
}

} // namespace

static std::unique_ptr<MediaPlayer> timelinePlayer()
{
    // Made at the first call and kept until the program ends, so every player built here is given
    // the same outputs object and none can outlive it during normal running.
    static PulseAudioOutputs outputs;
    return std::make_unique<FFmpegPlayer>(outputs, QtMainExecutor::shared(), QtMainTimer::shared());
}

// An empty Playback has no makePlayer, so buildTimeline() falls back to timelinePlayer(). The
// other constructor lets a caller supply its own player and notifications.
EditorPage::EditorPage(EditorPageModel& model, QWidget* parent) : EditorPage(model, Playback{}, parent)
{
}

// The clock, the timer and the playback settings are set up before the body because buildEditor()
// reaches buildTimeline(), which uses the clock and the player factory. The model is kept by
// reference and has to outlive the page.
EditorPage::EditorPage(EditorPageModel& model, Playback playback, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_playback(std::move(playback))
    , m_clock(new PlayheadClock(this))
    , m_reloads(new QTimer(this))
{
    setObjectName(QStringLiteral("editorPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    column->addWidget(buildNoteStrip());
    m_body = new QStackedWidget(this);
    // The order gives the indexes that refresh() uses: 0 is the picker and 1 is the editor. A page
    // added to the stack belongs after these two.
    m_body->addWidget(buildPicker());
    m_body->addWidget(buildEditor());
    column->addWidget(m_body, 1);
    // The sheet is built ahead of the connections below, since the handler for a read length
    // touches m_sheetRows as well as m_rows.
    buildSheet();
    m_reloads->setInterval(reloadMilliseconds);
    connect(m_reloads, &QTimer::timeout, &m_model, &EditorPageModel::reloadWhenChanged);
    connect(&m_model, &EditorPageModel::changed, this, &EditorPage::refresh);
    // A length read changes its own row.
    connect(&TakeThumbs::shared(), &TakeThumbs::changed, this, [this](const QString& path) {
        // The same take can be listed in the picker and in the sheet, so both lists are told. The
        // path is the key that showTakes() gave the rows.
        m_rows->remake(path.toStdString());
        m_sheetRows->remake(path.toStdString());
    });
    // Fills every widget from the model's present state, so the page is right before the first
    // `changed` signal comes.
    refresh();
}

EditorPage::~EditorPage()
{
    // The timeline follows the page's clock with its player: it goes first.
    delete m_timeline;
    // refreshTimeline() tests this pointer and returns when it is null, so a refresh that comes
    // while the rest of the page is being torn down leaves the timeline alone.
    m_timeline = nullptr;
}

// Builds the leading items, which say where the user is, and the trailing buttons, which act on
// the take. Texts, enabled states and the visibility of Back and Cancel are then set by refresh().
QWidget* EditorPage::buildTopBar()
{
    auto* bar = new PageBar(barHeight, 24, 20, this);
    m_back = new KitButton(QStringLiteral("‹"), IconButtonStyle{24, 6, Qt::transparent}, bar);
    m_back->setObjectName(QStringLiteral("editorBack"));
    m_back->setAccessibleName(QStringLiteral("All takes"));
    connect(m_back, &QAbstractButton::clicked, &m_model, &EditorPageModel::closeTake);
    // A long project or take name gives way in the bar, never the buttons at its end.
    m_breadcrumb = nameLine(ZephylTheme::font(13, ZephylTheme::Weight::regular), ZephylTheme::muted(), bar);
    m_breadcrumb->setFullText(QStringLiteral("Takes /"));
    m_breadcrumb->setObjectName(QStringLiteral("editorBreadcrumb"));
    m_takeMenu = new EditorTakeMenu([this](const TakeFile& take) { m_model.pick(take); }, bar);
    m_takeMenuButton = new KitButton(QStringLiteral("Pick a take"), TextButtonStyle{ZephylTheme::text(), 13, ZephylTheme::Weight::bold, 32, 0}, bar);
    m_takeMenuButton->setObjectName(QStringLiteral("editorTakeMenu"));
    m_takeMenuButton->setAccessibleName(QStringLiteral("Take"));
    // Together with the Preferred width policy below, this lets the button shrink with a long take
    // name and end it in an ellipsis. refresh() puts the full name in the tooltip.
    m_takeMenuButton->setElision(Qt::ElideRight);
    m_takeMenuButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The menu lists the takes the picker shows.
    connect(m_takeMenuButton, &QAbstractButton::clicked, this,
        [this] { m_takeMenu->open(*m_takeMenuButton, m_pickerTakes, emptyPickerText(m_model.state().takesRead)); });
    for (QWidget* item : std::initializer_list<QWidget*>{m_back, m_breadcrumb, m_takeMenuButton})
        bar->addLeading(item);

    m_undo = new KitButton(QStringLiteral("↶"), IconButtonStyle{32, 8, Qt::transparent}, bar);
    m_undo->setObjectName(QStringLiteral("editorUndo"));
    m_undo->setAccessibleName(QStringLiteral("Undo"));
    m_undo->setToolTip(QStringLiteral("Undo the last cut"));
    connect(m_undo, &QAbstractButton::clicked, &m_model, &EditorPageModel::undo);
    m_addTake = new KitButton(QStringLiteral("Add take"), barButton(), bar);
    m_addTake->setObjectName(QStringLiteral("editorAddTake"));
    m_addTake->setAccessibleName(QStringLiteral("Add take"));
    m_addTake->setToolTip(QStringLiteral("Put another take from the Library after this one in the same edit"));
    // The press only sets the model's flag. refresh() sees the flag with the sheet hidden, fills
    // the sheet and opens it, so the sheet opens the same way whoever set the flag.
    connect(m_addTake, &QAbstractButton::clicked, this, [this] { m_model.setPickingTake(true); });
    m_transcribe = new KitButton(QStringLiteral("Transcribe"), barButton(), bar);
    m_transcribe->setObjectName(QStringLiteral("editorTranscribe"));
    m_transcribe->setAccessibleName(saidText("Transcribe on this Mac"));
    connect(m_transcribe, &QAbstractButton::clicked, this, [this] { m_model.transcribeTake(); });
    m_export = new KitButton(QStringLiteral("Export"), FillButtonStyle::signal(), bar);
    m_export->setObjectName(QStringLiteral("editorExport"));
    m_export->setAccessibleName(QStringLiteral("Export"));
    connect(m_export, &QAbstractButton::clicked, &m_model, &EditorPageModel::exportCut);
    m_cancelExport = new KitButton(QStringLiteral("Cancel"), barButton(), bar);
    m_cancelExport->setObjectName(QStringLiteral("editorCancelExport"));
    m_cancelExport->setAccessibleName(QStringLiteral("Cancel export"));
    // Hidden until refresh() finds an export running. The Export button stays in place meanwhile,
    // disabled and reading "Exporting…".
    m_cancelExport->setVisible(false);
    connect(m_cancelExport, &QAbstractButton::clicked, &m_model, &EditorPageModel::cancelExport);
    for (QWidget* item : std::initializer_list<QWidget*>{m_undo, m_addTake, m_transcribe, m_export, m_cancelExport})
        bar->addTrailing(item);
    return bar;
}

// The page's sentences under the bar: the take's damage and the last message at the leading edge,
// an export's outcome at the trailing edge, under the button that started it.
QWidget* EditorPage::buildNoteStrip()
{
    auto* strip = new NoteStrip(this);
    strip->setObjectName(QStringLiteral("editorNotes"));
    // A damaged side file stays said for as long as it is damaged, whatever the page said since.
    m_damage = stripNote(ZephylTheme::tally(), strip);
    m_damage->setObjectName(QStringLiteral("editorDamage"));
    m_message = stripNote(ZephylTheme::faint(), strip);
    m_message->setObjectName(QStringLiteral("editorMessage"));
    // A failed export is read where the button that started it is, not only in the message.
    m_exportDone = stripNote(ZephylTheme::muted(), strip);
    m_exportDone->setObjectName(QStringLiteral("editorExportDone"));
    m_exportFailure = stripNote(ZephylTheme::tally(), strip);
    m_exportFailure->setObjectName(QStringLiteral("editorExportFailure"));
    // All four start hidden because they have no sentence yet. refresh() sets the text of each one
    // and shows it when there is something to say.
    for (WrappedNote* note : {m_damage, m_message, m_exportDone, m_exportFailure})
        note->setVisible(false);
    strip->addLeading(m_damage);
    strip->addLeading(m_message);
    strip->addTrailing(m_exportDone);
    strip->addTrailing(m_exportFailure);
    return strip;
}

QWidget* EditorPage::buildPicker()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("editorPicker"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(Space::pageSide, Space::pageTop, Space::pageSide, Space::pageTop);
    column->setSpacing(Space::roomy);
    column->addWidget(textLabel(QStringLiteral("Pick a take to edit"), 22, ZephylTheme::Weight::bold, ZephylTheme::text(), page));
    column->addWidget(textLabel(
        QStringLiteral("Cuts, zooms, and captions stay beside the take. The movie is not rewritten until you export."), 12,
        ZephylTheme::Weight::regular, ZephylTheme::muted(), page));
    // Starts with the "Reading the takes…" text, as no list has been read at this point;
    // refreshPicker() decides the wording from then on.
    m_noTakes = textLabel(emptyPickerText(false), 13, ZephylTheme::Weight::regular, ZephylTheme::muted(), page);
    column->addWidget(m_noTakes);
    auto* card = new PaperCard(ZephylTheme::surface(), 12, ZephylTheme::line(), page);
    auto* scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    clearBackground(*scroll);
    // The list reads its rows out of m_pickerTakes by reference. That vector may therefore be
    // changed only through showTakes(), which renews the list's keys in the same step.
    m_rows = takeRows(m_pickerTakes, QString(), [this](const TakeFile& take) { m_model.pick(take); }, scroll);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(m_rows);
    // Takes up the space under a short list, so that a few rows stay at the top of the card and
    // are not spread over its height.
    rows->addStretch(1);
    scroll->setWidget(list);
    card->content()->addWidget(scroll);
    column->addWidget(card, 1);
    m_pickerNote = textLabel(QString(), 12, ZephylTheme::Weight::regular, ZephylTheme::muted(), page);
    m_pickerNote->setObjectName(QStringLiteral("editorPickerNote"));
    column->addWidget(m_pickerNote);
    return page;
}

// Lays out three columns: transcript, centre and inspector. Only the centre has a stretch factor,
// so it gets the width the two side columns leave.
QWidget* EditorPage::buildEditor()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("editorTake"));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_transcript = new TranscriptColumn(m_model, page);
    connect(m_transcript, &TranscriptColumn::openSettings, this, &EditorPage::openSettingsRequested);
    row->addWidget(m_transcript);

    auto* centre = new QWidget(page);
    // The layout is also kept in a member because resizeEvent() changes its side margins with the
    // width of the page.
    auto* centreColumn = m_centreColumn = new QVBoxLayout(centre);
    centreColumn->setContentsMargins(Space::sectionWide, Space::roomy, Space::sectionWide, Space::roomy);
    centreColumn->setSpacing(Space::mediumWide);
    m_takeTitle = nameLine(ZephylTheme::font(15, ZephylTheme::Weight::semibold), ZephylTheme::text(), centre);
    m_takeTitle->setObjectName(QStringLiteral("editorTakeTitle"));
    centreColumn->addWidget(m_takeTitle);
    centreColumn->addWidget(buildTimeline(centre), 1);
    m_tools = new EditorToolRow(m_model, centre);
    centreColumn->addWidget(m_tools);
    row->addWidget(centre, 1);

    auto* inspector = new SideColumn(280, SideColumn::Edge::leading, page);
    inspector->setObjectName(QStringLiteral("editorInspector"));
    // The inspector scrolls within the column's whole height.
    inspector->content()->setAlignment(Qt::Alignment());
    // The Cut section is built by this page but shown inside the inspector, which takes it over as
    // a child. Its fields stay members here, since refresh() writes them and the Trim and Move
    // bubble handlers read them.
    m_inspector = new EditorInspector(m_model, buildCutSection(), inspector);
    connect(m_inspector, &EditorInspector::openSettings, this, &EditorPage::openSettingsRequested);
    inspector->content()->addWidget(m_inspector, 1);
    row->addWidget(inspector);
    return page;
}

QWidget* EditorPage::buildCutSection()
{
    auto* section = new InspectorSection(QStringLiteral("Cut"), 8, this);
    // Builds one line of two fields and a button. The fields come in as references to pointers, so
    // the members are set inside the call. The handlers capture `this` and read those members when
    // the button is pressed, by which time they are filled in.
    const auto fieldRow = [&](KitField*& first, const QString& firstTitle, KitField*& second, const QString& secondTitle,
                              const QString& buttonTitle, const char* buttonName, auto action) {
        auto* line = new QWidget(section);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(Space::small);
        first = miniField(firstTitle, line);
        second = miniField(secondTitle, line);
        auto* button = new KitButton(buttonTitle, cutButton(), line);
        button->setObjectName(QLatin1String(buttonName));
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(button);
        layout->addStretch(1);
        connect(button, &QAbstractButton::clicked, this, action);
        section->add(line);
    };
    // The two texts are stored in the model first and trim() is called after, since trim() takes
    // no arguments and works from what the model holds. The texts are passed as typed; nothing is
    // parsed or checked here.
    fieldRow(m_trimStart, QStringLiteral("Start ms"), m_trimEnd, QStringLiteral("End ms"), QStringLiteral("Trim"), "cutTrim", [this] {
        m_model.setTrim(m_trimStart->text().toStdString(), m_trimEnd->text().toStdString());
        m_model.trim();
    });
    // Follows the same order as Trim: store the two texts, then act on them.
    fieldRow(m_bubbleX, QStringLiteral("Bubble x"), m_bubbleY, QStringLiteral("Bubble y"), QStringLiteral("Move bubble"), "cutBubble",
        [this] {
            m_model.setBubble(m_bubbleX->text().toStdString(), m_bubbleY->text().toStdString());
            m_model.moveBubble();
        });
    m_trimStart->setObjectName(QStringLiteral("trimStart"));
    m_trimEnd->setObjectName(QStringLiteral("trimEnd"));
    m_bubbleX->setObjectName(QStringLiteral("bubbleX"));
    m_bubbleY->setObjectName(QStringLiteral("bubbleY"));
    m_exportNote = textLabel(QString(), 11, ZephylTheme::Weight::regular, ZephylTheme::muted(), section);
    m_exportNote->setWordWrap(true);
    section->add(m_exportNote);
    return section;
}

// Makes the sheet once and keeps it hidden. refresh() opens and hides it from the model's
// pickingTake flag, so Done needs only to clear that flag.
void EditorPage::buildSheet()
{
    m_sheet = new QDialog(this);
    m_sheet->setObjectName(QStringLiteral("addTakeSheet"));
    m_sheet->setModal(true);
    m_sheet->setFixedSize(520, 460);
    QPalette palette = m_sheet->palette();
    palette.setColor(QPalette::Window, ZephylTheme::bg());
    m_sheet->setPalette(palette);
    m_sheet->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(m_sheet);
    column->setContentsMargins(Space::sectionGap, Space::sectionGap, Space::sectionGap, Space::sectionGap);
    column->setSpacing(Space::large);
    auto* header = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->setSpacing(Space::tight);
    titles->addWidget(textLabel(QStringLiteral("Add a take to this edit"), 22, ZephylTheme::Weight::bold, ZephylTheme::text(), m_sheet));
    m_sheetLine = textLabel(QString(), 12, ZephylTheme::Weight::regular, ZephylTheme::muted(), m_sheet);
    m_sheetLine->setObjectName(QStringLiteral("addTakeLine"));
    m_sheetLine->setWordWrap(true);
    titles->addWidget(m_sheetLine);
    header->addLayout(titles, 1);
    auto* done = new KitButton(QStringLiteral("Done"), OutlineButtonStyle{30, 8, 13, ZephylTheme::Weight::regular, 12}, m_sheet);
    done->setObjectName(QStringLiteral("addTakeDone"));
    connect(done, &QAbstractButton::clicked, this, [this] { m_model.setPickingTake(false); });
    header->addWidget(done, 0, Qt::AlignTop);
    column->addLayout(header);
    m_sheetEmpty = textLabel(QStringLiteral("Every Library take is already in this edit."), 13, ZephylTheme::Weight::regular,
        ZephylTheme::muted(), m_sheet);
    column->addWidget(m_sheetEmpty);
    auto* card = new PaperCard(ZephylTheme::surface(), 12, ZephylTheme::line(), m_sheet);
    auto* scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    clearBackground(*scroll);
    // The prefix reaches the accessible name of each row and not its visible text, which
    // takeRows() strips. A press adds the take and leaves the sheet open, as nothing in this
    // handler clears pickingTake.
    m_sheetRows = takeRows(m_sheetTakes, QStringLiteral("Add "), [this](const TakeFile& take) { m_model.addTake(take); },
        scroll);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(m_sheetRows);
    rows->addStretch(1);
    scroll->setWidget(list);
    card->content()->addWidget(scroll);
    column->addWidget(card, 1);
    // Escape, or the window's close, closes the sheet as Done does.
    connect(m_sheet, &QDialog::rejected, this, [this] {
        // Escape hides the dialog without the model knowing. If the flag stayed true, the next
        // refresh() would find the sheet wanted but not visible and open it again. The test skips
        // the call when the flag is already clear.
        if (m_model.state().pickingTake)
            m_model.setPickingTake(false);
    });
}

void EditorPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Below 1100 the transcript goes from 300 to 240 and the centre's side margins change with it.
    // At 1100 the centre is left 1100 − 300 − 280 = 520, and at 1099 it has 1099 − 240 − 280 =
    // 579, so the timeline gains room as the page becomes narrow.
    const bool narrow = width() < 1100;
    // Both pointers are tested because a resize can be delivered when the columns have not been
    // built.
    if (m_transcript)
        m_transcript->setFixedWidth(narrow ? 240 : 300);
    if (m_centreColumn) {
        const int side = narrow ? Space::large : Space::sectionWide;
        m_centreColumn->setContentsMargins(side, Space::roomy, side, Space::roomy);
    }
}

void EditorPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The model learns that the page is visible before it is asked to reload. The reload happens
    // at once, so the user does not wait up to 3 seconds for the first tick of the timer.
    m_model.setShown(true);
    m_model.reload();
    m_reloads->start();
}

void EditorPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model.setShown(false);
    m_reloads->stop();
}

// Copies the model's whole state into the page. It runs at every change, including those the clock
// causes during playback, so the parts that are costly or would disturb the user check first
// whether anything differs.
void EditorPage::refresh()
{
    const auto& s = m_model.state();
    const bool open = s.selected.has_value();
    m_body->setCurrentIndex(open ? 1 : 0);
    m_back->setVisible(open);
    m_breadcrumb->setFullText(s.peek.project.empty() ? QStringLiteral("Takes /") : pageText(s.peek.project) + QStringLiteral(" /"));
    // "Takes /" stays whole; a project's name gives way to the take's down to that width.
    const int takes = static_cast<int>(std::ceil(QFontMetricsF(m_breadcrumb->font()).horizontalAdvance(QStringLiteral("Takes /"))));
    // Suppose "Takes /" measures 46.3, rounded up to 47 so that no fraction is cut off. A project
    // name 180 wide may then shrink to 47, while one only 30 wide keeps its 30.
    m_breadcrumb->setMinimumWidth(std::min(m_breadcrumb->sizeHint().width(), takes));
    const QString takeName = open ? pageText(TakeFile{*s.selected}.name()) : QStringLiteral("Pick a take");
    // The name is set only when it differs, so the bar is not laid out again at every refresh.
    // updateGeometry() tells the layout that the button now wants another width.
    if (takeName != m_takeMenuButton->text()) {
        m_takeMenuButton->setText(takeName);
        m_takeMenuButton->setToolTip(open ? takeName : QString());
        m_takeMenuButton->updateGeometry();
    }
    // With no take open this is an empty string. The two branches make a temporary, and binding it
    // to a const reference keeps it alive to the end of the method, where the test for m_message
    // still needs it.
    const std::string& damage = open ? s.peek.message : std::string();
    m_damage->setSentence(pageText(damage));
    m_damage->setVisible(!damage.empty());
    m_message->setSentence(pageText(s.message));
    // A sentence said beside the Export button or as the damage is not said twice.
    m_message->setVisible(!s.message.empty() && s.message != damage && s.message != s.exportDone
        && s.message != s.exportFailure);
    m_undo->setEnabled(open);
    m_addTake->setEnabled(open);
    m_addTake->setText(pageText(m_model.addTakeTitle()));
    // Disabled while a transcription runs, so it cannot be started a second time from here; Export
    // below follows the same rule.
    m_transcribe->setEnabled(open && !s.transcribing);
    m_transcribe->setText(s.transcribing ? QStringLiteral("Transcribing…") : QStringLiteral("Transcribe"));
    m_export->setEnabled(open && !s.exporting);
    m_export->setText(s.exporting ? QStringLiteral("Exporting…") : QStringLiteral("Export"));
    m_cancelExport->setVisible(s.exporting);
    m_exportFailure->setSentence(pageText(s.exportFailure));
    m_exportFailure->setVisible(!s.exportFailure.empty());
    m_exportDone->setSentence(pageText(s.exportDone));
    m_exportDone->setVisible(!s.exportDone.empty());
    // With no take open the editor is not the page in view, so its fields, inspector and
    // transcript are left as they were until a take is opened.
    if (open) {
        setName(*m_takeTitle, pageText(s.peek.name));
        // A field being typed in is left alone. Refreshes come from playback and reloads too, and
        // writing the stored text then would wipe out what the user has entered so far. The other
        // three fields follow the same rule.
        if (!m_trimStart->hasFocus())
            m_trimStart->setText(pageText(s.trimStart));
        if (!m_trimEnd->hasFocus())
            m_trimEnd->setText(pageText(s.trimEnd));
        if (!m_bubbleX->hasFocus())
            m_bubbleX->setText(pageText(s.bubbleX));
        if (!m_bubbleY->hasFocus())
            m_bubbleY->setText(pageText(s.bubbleY));
        m_exportNote->setText(pageText(s.peek.exportNote));
        m_exportNote->setVisible(!s.peek.exportNote.empty());
        m_inspector->refresh();
        m_transcript->refresh();
    }
    // These two run with or without an open take. The timeline has to hear that there is no video
    // any more, and the take menu in the bar uses the picker's list while the editor is showing.
    refreshTimeline();
    refreshPicker();
    // The flag and the sheet's visibility give four cases. Wanted but hidden: fill it, then open
    // it, so it does not appear with old rows. Visible but not wanted: hide it. Wanted and
    // visible: refresh its rows. Neither: nothing to do. open() returns at once, so this method is
    // not held up while the sheet is shown.
    if (s.pickingTake && !m_sheet->isVisible()) {
        refreshSheet();
        m_sheet->open();
    } else if (!s.pickingTake && m_sheet->isVisible()) {
        m_sheet->hide();
    } else if (s.pickingTake) {
        refreshSheet();
    }
}

QWidget* EditorPage::buildTimeline(QWidget* parent)
{
    EditorTimeline::Services services;
    // A player factory passed to the constructor comes first; without one the page builds its
    // FFmpeg player. The result goes into `services`, which is then moved into the timeline.
    services.player = m_playback.makePlayer ? m_playback.makePlayer() : timelinePlayer();
    services.notifications = m_playback.notifications;
    m_timeline = new EditorTimeline(*m_clock, &m_model.playbackSkips(), std::move(services), parent);
    m_timeline->callbacks.onPreview = [this](int px) { m_model.setPreview(px); };
    m_timeline->callbacks.onPlayhead = [this](std::uint64_t ms, bool settled) { m_model.notePlayhead(ms, settled); };
    m_timeline->callbacks.onPickClip = [this](const EditorStage::Span& span) { m_model.pickClip(span); };
    m_timeline->callbacks.onTake = [this](int take, const std::string& word) {
        // A negative take number becomes 0 before the cast. Without this, −1 would turn into the
        // largest std::size_t value and point far beyond any list of takes.
        m_model.takeAction(static_cast<std::size_t>(std::max(take, 0)), word);
    };
    m_timeline->callbacks.onRemovePlaced = [this](const std::string& id) { m_model.removePlaced(id); };
    // The model takes time and play state together, but the clock reports them by separate
    // signals. Each handler passes the value it was given and reads the other from the clock.
    connect(m_clock, &PlayheadClock::msChanged, this, [this](std::uint64_t ms) { m_model.setClock(ms, m_clock->playing()); });
    connect(m_clock, &PlayheadClock::playingChanged, this, [this](bool playing) { m_model.setClock(m_clock->ms(), playing); });
    return m_timeline;
}

// Builds a complete set of inputs at each call, so nothing is left over from the take shown
// before. When the model says the edit is composed, the values come from the program as a whole,
// and otherwise from the single take.
void EditorPage::refreshTimeline()
{
    if (!m_timeline)
        return;
    const auto& s = m_model.state();
    const bool composed = m_model.composed();
    EditorTimeline::Inputs in;
    in.video = s.selected;
    if (composed)
        in.sequence = s.sequence;
    in.focusTake = static_cast<int>(s.focusIndex);
    in.clicks = composed ? s.programClicks : s.clicks;
    in.motion = s.motionPicture;
    // The filter and the legend act on the picture's markers alone; in.clicks above still holds
    // every click. Hiding a kind so removes its pins without taking the clicks away from the
    // timeline.
    in.picture = EditorStage::showingMarkers(composed ? s.sequencePicture : s.peek.stage, composed ? s.markerEvents : s.clicks,
        s.clickFilter, s.markerLegend);
    in.durationMs = composed ? s.sequenceMs : s.peek.durationMs;
    in.playheadMs = s.shownMs;
    in.seekSerial = s.seekSerial;
    in.previewPx = s.previewPx;
    in.focused = isActiveWindow();
    in.playing = s.playing;
    in.captions = composed ? s.programCaptions : s.peek.captionLines;
    // An edit of several takes puts the take's index before the click id: with focus index 1 and
    // id "c4" this gives "1/c4". Equal ids in two takes thus stay apart. With one take the plain
    // "c4" is used.
    const bool several = s.sequence && s.sequence->takes.size() > 1;
    in.chosenClick = several ? std::to_string(s.focusIndex) + "/" + s.clickDraft.id : s.clickDraft.id;
    m_timeline->present(std::move(in));
}

void EditorPage::refreshPicker()
{
    const auto& s = m_model.state();
    m_noTakes->setText(emptyPickerText(s.takesRead));
    m_noTakes->setVisible(s.takes.empty());
    // An open take menu follows the takes; one opened while they were read lists them once they
    // are, or says there are none.
    const bool changed = showTakes(*m_rows, m_pickerTakes, s.takes);
    // The second test covers a reading that ends with no takes. The list was empty before and
    // still is, so `changed` is false, yet an open menu has to go from "Reading the takes…" to "No
    // takes".
    if (m_takeMenu->isVisible() && (changed || m_takeMenu->listsNoTake()))
        m_takeMenu->list(m_pickerTakes, emptyPickerText(s.takesRead));
    m_pickerNote->setText(pageText(s.message));
}

void EditorPage::refreshSheet()
{
    m_sheetLine->setText(pageText(m_model.addTakeLine()));
    // The offer is worked out anew at each call, but showTakes() compares it with the rows on show
    // and leaves them in place when nothing differs. Its result is not needed here, as no menu
    // depends on this list.
    std::vector<TakeFile> offered = m_model.addableTakes();
    m_sheetEmpty->setVisible(offered.empty());
    showTakes(*m_sheetRows, m_sheetTakes, offered);
}

} // namespace ostrel
