/*
 * Lays out the project page and keeps it in step with its model. The model's change signal runs
 * refresh(), which rebuilds tiles, audio rows and track lines when the resolved sources differ,
 * then updates locks, notes and figures. Between changes three timers redraw only what moves:
 * pictures, levels and the session bar. Tiles and rows are matched to sources by index, so they
 * must be created in the order in which ProjectPageRules::tracks lists m_shownSources. User edits
 * go to the model and come back through the same signal; the page does not alter its source list
 * directly.
 */
#include "Pages/Project/ProjectPage.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/ExtraSourceFeed.hpp"
#include "Capture/ExtraSourceSink.hpp"
#include "Capture/IsoCapture.hpp"
#include "Capture/ProjectSourcePreviews.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/OutputController.hpp"
#include "Controllers/PageOpener.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/MenuSection.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/Paper.hpp"
#include "Kit/PopoverPlace.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Pages/ActiveWindowTimer.hpp"
#include "Pages/InspectorSection.hpp"
#include "Pages/PageText.hpp"
#include "Pages/Project/ProjectSourceViews.hpp"
#include "Pages/Record/RecordControl.hpp"
#include "Pages/Record/RecordModeBar.hpp"
#include "Support/FileManager.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <map>

namespace ostrel {

namespace {

// Together these decide the column count in placeTiles(): a column needs 240 plus a gap of 12,
// except that the last has no gap after it.
constexpr int tileMinimumWidth = 240;
constexpr int gridSpacing = 12;

// The tracking is an absolute distance added between letters, not a percentage, so it has to be
// chosen for the size: -0.44 at size 22 is 2% of the size, -0.3 at size 20 is 1.5%.
QFont trackedFont(double size, ZephylTheme::Weight weight, double tracking)
{
    QFont font = ZephylTheme::font(size, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

// A 1 × 40 divider of the session bar.
QWidget* barDivider(QWidget* parent)
{
    auto* divider = new HairLine(/*vertical=*/true, parent);
    divider->setFixedSize(1, 40);
    return divider;
}

// Gives a null image when a side is not positive or the buffer is too short for four bytes a
// pixel; 640 × 360 needs 921,600 bytes. The product is computed in size_t so that large sides do
// not overflow int. Extra bytes at the end are ignored.
QImage bgraImage(const std::vector<std::uint8_t>& bgra, int width, int height)
{
    if (width <= 0 || height <= 0 || bgra.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return {};
    // Tightly packed BGRA is ARGB32 in memory on this little-endian machine; copied, since the
    // tile keeps its picture past the frame.
    return QImage(bgra.data(), width, height, width * 4, QImage::Format_ARGB32).copy();
}

// Works for any picture type with bgra, width and height members, so studio, session and preview
// pictures share one path. A null pointer gives a null image.
template<typename Picture>
QImage pictureOf(const std::shared_ptr<const Picture>& image)
{
    return image ? bgraImage(image->bgra, image->width, image->height) : QImage();
}

// The kind a video or audio track line names, "V1" in the signal colour and "A1" in cyan.
class TrackLine final : public QWidget {
public:
    TrackLine(const QString& tag, const QString& label, const QString& detail, const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_text(tag + " " + label + QString::fromUtf8(" · ") + detail)
    {
        setObjectName("trackLine");
        setFixedHeight(38);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Space::medium);
        // Kept as a member because paintEvent() takes the disc's place from the tag's geometry;
        // the tag's fixed square makes that ellipse a circle.
        m_tag = kitLabel(tag, ZephylTheme::monoFont(11, ZephylTheme::Weight::semibold), color, this);
        m_tag->setFixedSize(26, 26);
        m_tag->setAlignment(Qt::AlignCenter);
        row->addWidget(m_tag);
        row->addWidget(kitLabel(label, ZephylTheme::font(14), ZephylTheme::text(), this));
        row->addStretch(1);
        row->addWidget(kitLabel(detail, ZephylTheme::font(12), ZephylTheme::muted(), this));
    }
    [[nodiscard]] const QString& text() const { return m_text; }

protected:
    // A parent paints before its children, so the disc ends up beneath the tag's letters.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Paper::avatar());
        painter.drawEllipse(QRectF(m_tag->geometry()));
    }

private:
    QString m_text;
    QLabel* m_tag;
};

} // namespace

ProjectPage::ProjectPage(WindowStudio studio, Concerns concerns, std::string windowID, const ExtraFeedServices& feeds,
    QWidget* parent)
    : QWidget(parent)
    , m_studio(studio)
    , m_concerns(concerns)
    , m_changes(&concerns.changes)
    , m_model(new ProjectPageModel(
          studio, concerns.windows, concerns.captures, concerns.changes, feeds, FileManager::standard(), this))
{
    // The widgets are built first, then the timers and the signal connection, and refresh() comes
    // last because it dereferences the notes, figures, record control and add button that the
    // build methods create.
    setObjectName("projectPage");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* main = new QVBoxLayout;
    main->setSpacing(0);
    main->addWidget(new RecordModeBar(ShellSection::project, m_studio.preview, concerns.captures, concerns.changes,
        concerns.pages.opener(windowID), this));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clearBackground(*scroll);
    scroll->setWidget(buildSources());
    main->addWidget(scroll, 1);
    main->addWidget(buildBottomBar());
    row->addLayout(main, 1);
    row->addWidget(buildInspector());

    // Separate timers, so that the level rows can redraw at the shortest interval without also
    // copying the tiles' pictures that often, and the bar at the longest.
    m_tileTimeline = new ActiveWindowTimer(*this, 100, [this] { redrawTiles(); });
    m_rowTimeline = new ActiveWindowTimer(*this, 50, [this] { redrawRows(); });
    m_barTimeline = new ActiveWindowTimer(*this, 500, [this] { redrawBar(); });
    connect(m_model, &ProjectPageModel::changed, this, &ProjectPage::refresh);
    refresh();
}

QWidget* ProjectPage::buildSources()
{
    auto* column = new QWidget;
    column->setObjectName("projectSources");
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(Space::page, Space::page, Space::page, Space::page);
    stack->setSpacing(Space::mediumWide);

    auto* header = new QHBoxLayout;
    header->addWidget(new Kicker("Sources", ZephylTheme::muted(), column));
    header->addStretch(1);
    m_add = new KitButton("Add source", TagChipStyle {false, 24, 9, 6}, column);
    m_add->setObjectName("addSource");
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        // Built anew on each click, so the menu reflects the sources and devices of that moment.
        QMenu* menu = buildAddMenu(m_add);
        // The menu is a child of the add button, which outlives it; without this attribute closed
        // menus would pile up under the button until the page goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(PopoverPlace::under(*m_add, *menu));
    });
    header->addWidget(m_add);
    stack->addLayout(header);

    m_placeholder = new PaperCard(ZephylTheme::surface(), 12, ZephylTheme::line(), column);
    m_placeholder->setObjectName("sourcesPlaceholder");
    m_placeholder->setMinimumHeight(160);
    auto* empty = kitLabel("Add a source to record.", ZephylTheme::font(13), ZephylTheme::muted(), m_placeholder);
    empty->setAlignment(Qt::AlignCenter);
    m_placeholder->content()->addWidget(empty);
    stack->addWidget(m_placeholder);

    m_sourceNote = new NoteLine({}, ZephylTheme::amber(), column);
    m_sourceNote->setObjectName("sourceNote");
    stack->addWidget(m_sourceNote);
    m_isoNote = new NoteLine({}, ZephylTheme::amber(), column);
    m_isoNote->setObjectName("isoNote");
    stack->addWidget(m_isoNote);
    m_lockCaption = kitLabel(pageText(ProjectPageRules::lockedTip), ZephylTheme::font(11), ZephylTheme::muted(), column);
    m_lockCaption->setObjectName("lockCaption");
    stack->addWidget(m_lockCaption);

    m_grid = new QWidget(column);
    m_grid->setObjectName("tileGrid");
    // The page watches the grid's own resizes, since the column count depends on the grid's width
    // and not on the page's.
    m_grid->installEventFilter(this);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(gridSpacing);
    stack->addWidget(m_grid);
    // Audio rows go in a plain column under the grid; rebuildSources() fills it and takes the
    // column widget as their parent through this layout.
    m_rowStack = new QVBoxLayout;
    m_rowStack->setSpacing(gridSpacing);
    stack->addLayout(m_rowStack);
    stack->addStretch(1);
    return column;
}

QWidget* ProjectPage::buildBottomBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName("sessionBar");
    bar->setFixedHeight(124);
    auto* frame = new QVBoxLayout(bar);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(new HairLine(/*vertical=*/false, bar));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(Space::page, 0, Space::page, 0);
    row->setSpacing(Space::page);
    // Builds one label-over-value pair and hands the value label back through the pointer, so the
    // caller can keep it for later updates. The returned layout has no parent until the caller
    // adds it to a row.
    const auto stat = [bar](const QString& label, bool big, QLabel** value) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(big ? Space::tight : Space::small);
        // The label sits over its value, the pair in the middle of the bar.
        stack->addStretch(1);
        stack->addWidget(new Kicker(label, ZephylTheme::muted(), bar));
        *value = kitLabel({}, big ? trackedFont(22, ZephylTheme::Weight::bold, -0.44) : ZephylTheme::font(14),
            ZephylTheme::text(), bar);
        stack->addWidget(*value);
        stack->addStretch(1);
        return stack;
    };
    // The figures scroll sideways when the window is too narrow for them; the record control keeps its place.
    auto* stats = new QHBoxLayout;
    stats->setSpacing(Space::page);
    stats->addLayout(stat("Tracks", true, &m_tracks));
    m_tracks->setObjectName("tracksStat");
    stats->addWidget(barDivider(bar));
    // The one figure that never changes gives way first where the bar is short of room.
    m_eachSource = new QWidget(bar);
    auto* eachRow = new QHBoxLayout(m_eachSource);
    eachRow->setContentsMargins(0, 0, 0, 0);
    eachRow->setSpacing(Space::page);
    // A local is enough: the text is set once here and refresh() does not touch it.
    QLabel* each = nullptr;
    eachRow->addLayout(stat("Each source", false, &each));
    each->setText("Saved as its own file");
    eachRow->addWidget(barDivider(m_eachSource));
    stats->addWidget(m_eachSource);
    stats->addLayout(stat("Codec", false, &m_codec));
    stats->addStretch(1);
    row->addWidget(sidewaysScroll(stats, bar), 1);
    m_record = new RecordControl(m_studio.preview, m_concerns.captures, bar);
    row->addWidget(m_record);
    frame->addLayout(row, 1);
    m_sessionBar = bar;
    m_stats = stats;
    // Installed after m_record, m_stats, m_eachSource and m_sessionBar are set, because the resize
    // branch of eventFilter() reads all four.
    bar->installEventFilter(this);
    return bar;
}

QWidget* ProjectPage::buildInspector()
{
    SideColumn* column = inspectorColumn(320, this);
    auto* stack = column->content();
    stack->setContentsMargins(Space::sectionGap, Space::sectionGap, Space::sectionGap, Space::sectionGap);
    stack->setSpacing(Space::sectionGap);

    auto* session = new QVBoxLayout;
    session->setSpacing(Space::tight);
    session->addWidget(new Kicker("Session", ZephylTheme::muted(), column));
    m_sessionTitle = kitLabel({}, trackedFont(20, ZephylTheme::Weight::bold, -0.3), ZephylTheme::text(), column);
    m_sessionTitle->setObjectName("sessionTitle");
    session->addWidget(m_sessionTitle);
    stack->addLayout(session);

    auto* scroll = new QScrollArea(column);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clearBackground(*scroll);
    // Stays in place across rebuilds; rebuildSources() only swaps the track lines inside it.
    m_trackSection = new InspectorSection("Tracks", 2);
    scroll->setWidget(m_trackSection);
    stack->addWidget(scroll, 1);

    m_captureNote = new NoteLine({}, ZephylTheme::amber(), column);
    m_captureNote->setObjectName("captureNote");
    stack->addWidget(m_captureNote);

    auto* card = new PaperCard(ZephylTheme::bg(), 10, ZephylTheme::line(), column);
    card->content()->setContentsMargins(Space::large, Space::large, Space::large, Space::large);
    auto* explain = kitLabel("Every source keeps its own file, so you can recut the layout in Edit without recording "
                              "again. A project recording does not open Review, and Quick waits until it stops.",
        ZephylTheme::font(13), ZephylTheme::muted(), card);
    explain->setWordWrap(true);
    card->content()->addWidget(explain);
    stack->addWidget(card);
    return column;
}

// Makes the change and remove controls for one tile or row. The source is captured by value, so
// the actions do not depend on m_shownSources, which a rebuild replaces. The change menu is worked
// out when it is asked for, from the model's source list at that time.
ProjectSourceControls* ProjectPage::controlsFor(const ResolvedSource& source)
{
    // An edit rebuilds the tiles and rows, so it runs after the click or menu that asked for it
    // has returned from the control it is about to delete.
    const std::string id = source.pick.id;
    ProjectSourceControls::Actions actions {
        [this, source] { return ProjectPageRules::changeMenu(source, m_model->sourceList(), m_model->available()); },
        [this, id](const ProjectSourcePick& candidate) {
            // The model is the timer's context object, so a queued edit is dropped if the model
            // goes first. The lambda copies the id and the candidate because the control that held
            // them may be gone by the time it runs.
            QTimer::singleShot(0, m_model, [model = m_model, id, candidate] {
                model->replace(id, candidate.deviceID, candidate.label);
            });
        },
        [this, id] { QTimer::singleShot(0, m_model, [model = m_model, id] { model->remove(id); }); },
    };
    return new ProjectSourceControls(source, std::move(actions));
}

// Turns the rules' sections into menu entries. A section without choices still shows its header,
// with its empty text as a disabled line, so the user sees that the kind exists but has nothing to
// offer.
QMenu* ProjectPage::buildAddMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName("addSourceMenu");
    for (const auto& section : ProjectPageRules::addMenu(m_model->sourceList(), m_model->available())) {
        addMenuSection(*menu, pageText(section.header));
        if (section.choices.empty())
            menu->addAction(pageText(section.emptyText))->setEnabled(false);
        for (const auto& choice : section.choices) {
            QAction* item = menu->addAction(pageText(choice.title));
            // A refused choice stays listed but cannot be picked.
            item->setEnabled(!choice.refusal);
            // The candidate is copied, since the sections exist only until the loop ends while the
            // action fires later. The edit needs no deferral as in controlsFor(): a rebuild does
            // not delete the add button or its menu.
            connect(item, &QAction::triggered, this, [this, candidate = choice.candidate] {
                m_model->add(candidate.kind, candidate.deviceID, candidate.label);
            });
        }
    }
    return menu;
}

// Brings the whole page up to the model's state and can be called at any time after construction.
// Rebuilding comes first, because the steps after it work on the new tiles, rows and
// m_shownSources.
void ProjectPage::refresh()
{
    // Without the change cue the studio is gone, so the page returns before it touches the model
    // or the concerns.
    if (!m_changes)
        return;
    const auto resolved = m_model->resolved();
    // Rebuilding deletes the tiles and rows with their controls, so a change that leaves the
    // sources equal, such as a new note or codec, keeps the existing widgets.
    if (resolved != m_shownSources)
        rebuildSources();
    // Applied on each refresh and not only on a change of the lock, because controls made by a
    // rebuild just now have not been told of it.
    const bool locked = m_model->sourcesLocked();
    m_add->setEnabled(!locked);
    m_add->setToolTip(locked ? pageText(ProjectPageRules::lockedTip)
                             : QString("Add a camera, microphone, screen, window or system audio."));
    for (auto* tile : m_tiles)
        tile->controls()->setLocked(locked);
    for (auto* audio : m_rows)
        audio->controls()->setLocked(locked);
    m_placeholder->setVisible(m_shownSources.empty());
    m_sourceNote->setNote(pageText(m_model->sourceNote()));
    m_isoNote->setNote(pageText(m_model->isoNote()));
    m_lockCaption->setVisible(locked);

    m_tracks->setText(pageText(ProjectPageRules::trackCounts(ProjectPageRules::tracks(m_shownSources))));
    // Any codec other than HEVC reads as H.264 here, so a further codec needs its own case.
    m_codec->setText(m_concerns.output.recordCodec() == RecordCodec::hevc ? "HEVC" : "H.264");
    m_sessionTitle->setText(m_model->recordingProject() ? "Recording session" : "New session");
    m_captureNote->setNote(pageText(m_concerns.captures.captureNote()));
    // The colour depends on whether the note reports something done, so it is set again with each
    // text.
    setLabelColor(*m_captureNote, ZephylTheme::noteColor(m_concerns.captures.captureNoteIsDone()));
    RecordAction action;
    action.recording = m_model->recordingProject();
    action.caption = "Record session";
    // The guarded pointer turns a press after the model's end into nothing instead of a call on a
    // deleted object.
    action.press = [model = QPointer<ProjectPageModel>(m_model)] {
        if (model)
            model->press();
    };
    m_record->setAction(std::move(action));
    // Redrawn at once, so new tiles and rows do not stay blank until their timers next fire.
    redrawBar();
    redrawTiles();
    redrawRows();
}

// Replaces the tiles, audio rows and track lines with fresh ones for the model's present sources.
// Deleting a widget also takes it out of its layout, so only the vectors are left to clear. It
// deletes the controls too, which is why their edits arrive here through a queued call.
void ProjectPage::rebuildSources()
{
    m_shownSources = m_model->resolved();
    for (auto* tile : m_tiles)
        delete tile;
    for (auto* audio : m_rows)
        delete audio;
    m_tiles.clear();
    m_rows.clear();
    for (auto* line : m_trackLines)
        delete line;
    m_trackLines.clear();

    const auto tracks = ProjectPageRules::tracks(m_shownSources);
    // Video and audio are numbered separately from 1: two cameras and a microphone get 1 and 2,
    // then 1 again. The tile or row and its track line share the number.
    int number = 0;
    for (const auto& source : tracks.video) {
        ++number;
        m_tiles.push_back(new ProjectVideoTile(number, source, controlsFor(source), m_grid));
        auto* line = new TrackLine(pageText(ProjectPageRules::trackTag(source, number)), pageText(source.pick.label),
            pageText(ProjectPageRules::trackDetail(source)), ZephylTheme::signal(), m_trackSection);
        m_trackSection->add(line);
        m_trackLines.push_back(line);
    }
    number = 0;
    for (const auto& source : tracks.audio) {
        ++number;
        auto* audio = new ProjectAudioRow(number, source, controlsFor(source), m_rowStack->parentWidget());
        m_rowStack->addWidget(audio);
        m_rows.push_back(audio);
        auto* line = new TrackLine(pageText(ProjectPageRules::trackTag(source, number)), pageText(source.pick.label),
            pageText(ProjectPageRules::trackDetail(source)), ZephylTheme::cyan(), m_trackSection);
        m_trackSection->add(line);
        m_trackLines.push_back(line);
    }
    // placeTiles() computes at least one column, so 0 never matches and the new tiles are placed
    // even when the column count is what it was before.
    m_columns = 0;
    placeTiles();
}

// Fits as many columns as the width allows. A grid 800 wide gives (800 + 12) / 252 = 3 columns and
// tiles of (800 - 24) / 3 = 258. Runs on a resize of the grid and after a rebuild.
void ProjectPage::placeTiles()
{
    // The floor covers a grid that has no useful width yet and keeps the tile width from falling
    // below 240.
    const int width = std::max(m_grid->width(), tileMinimumWidth);
    const int columns = std::max(1, (width + gridSpacing) / (tileMinimumWidth + gridSpacing));
    // The tiles keep 16:9 at the width their column gets; the grid's height follows from them.
    const int tileWidth = (width - gridSpacing * (columns - 1)) / columns;
    // Heights are set before the early return, since the width can change while the columns do
    // not: from 800 to 850 there are still 3, but the tiles grow from 258 to 275.
    for (auto* tile : m_tiles)
        tile->setFixedHeight(tile->heightForWidth(tileWidth));
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (auto* tile : m_tiles)
        m_gridLayout->removeWidget(tile);
    // A grid layout does not forget columns it once had. Going from 3 to 2, the third would keep
    // its stretch and hold an empty third of the width.
    for (int column = 0; column < m_gridLayout->columnCount(); ++column)
        m_gridLayout->setColumnStretch(column, 0);
    for (std::size_t index = 0; index < m_tiles.size(); ++index) {
        const int at = static_cast<int>(index);
        // Fills row by row: with 3 columns, index 4 lands in row 1, column 1.
        m_gridLayout->addWidget(m_tiles[index], at / columns, at % columns);
        // A child created under a parent already on screen starts hidden, so it is shown
        // explicitly.
        m_tiles[index]->show();
    }
    for (int column = 0; column < columns; ++column)
        m_gridLayout->setColumnStretch(column, 1);
}

// Picks one content for each tile, the first that applies: not connected, the studio's own
// picture, the recording session's picture, a preview feed, the studio camera, and last the
// placeholder. The order matters, because a source can match more than one of them.
void ProjectPage::redrawTiles()
{
    const auto feeds = m_model->previews().feeds();
    const auto& preview = *m_studio.preview;
    const auto tracks = ProjectPageRules::tracks(m_shownSources);
    // While a session records, the previews are stopped so that it can hold the sources; the
    // session's own feeds show them then.
    const auto session = std::dynamic_pointer_cast<IsoCapture>(preview.compositor().isoSink());
    const auto held = session ? session->pictures() : std::map<std::string, std::shared_ptr<const ExtraSourcePicture>>();
    // Both bounds are checked, so a mismatch in length cannot run past either list.
    for (std::size_t index = 0; index < m_tiles.size() && index < tracks.video.size(); ++index) {
        const ResolvedSource& source = tracks.video[index];
        ProjectVideoTile* tile = m_tiles[index];
        if (!source.records()) {
            tile->setContent(ProjectVideoTile::Show::notConnected, {}, {});
            continue;
        }
        // Needs an image as well: until the studio has one, the tile falls through to the sources
        // below.
        if (m_model->showsStudioPicture(source) && preview.image()) {
            tile->setContent(ProjectVideoTile::Show::picture, pictureOf(preview.image()), {});
            continue;
        }
        if (const auto picture = held.find(source.pick.id); picture != held.end()) {
            tile->setContent(ProjectVideoTile::Show::picture, pictureOf(picture->second), {});
            continue;
        }
        // The feed's note goes along with its picture, and an image that has not arrived yet
        // becomes a null one under that note.
        if (const auto feed = feeds.find(source.pick.id); feed != feeds.end()) {
            tile->setContent(ProjectVideoTile::Show::picture, pictureOf(feed->second->image()), pageText(feed->second->note()));
            continue;
        }
        // Reached only when neither session nor preview holds the camera; the picture is then
        // copied straight from the compositor, and stays empty if there is none.
        if (source.feed == ResolvedSource::Feed::studio(ProjectStudioRole::camera)) {
            const auto camera = preview.compositor().copyCameraImage(640, 0, 0);
            tile->setContent(ProjectVideoTile::Show::picture,
                camera ? bgraImage(camera->image.bgra, camera->image.width, camera->image.height) : QImage(), {});
            continue;
        }
        tile->setContent(ProjectVideoTile::Show::placeholder, {}, {});
    }
}

// Sets level and caption of the audio rows, matched to the audio tracks by index like the tiles.
void ProjectPage::redrawRows()
{
    const auto feeds = m_model->previews().feeds();
    const auto tracks = ProjectPageRules::tracks(m_shownSources);
    // Read once, so that the rows of one pass are measured at the same instant.
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t index = 0; index < m_rows.size() && index < tracks.audio.size(); ++index) {
        const ResolvedSource& source = tracks.audio[index];
        const auto feed = feeds.find(source.pick.id);
        float peak = 0;
        // The studio microphone's level comes from the compositor, even when a feed exists under
        // its id. A source with neither keeps a peak of 0, so its meter rests at the bottom
        // instead of holding the last level.
        if (source.feed == ResolvedSource::Feed::studio(ProjectStudioRole::microphone))
            peak = m_studio.preview->compositor().recentMicrophoneLevel(now);
        else if (feed != feeds.end())
            peak = feed->second->level();
        QString caption;
        // A missing device outranks whatever note its feed may carry.
        if (!source.records())
            caption = "Not connected";
        else if (feed != feeds.end())
            caption = pageText(feed->second->note());
        m_rows[index]->setLevel(ProjectPageRules::levelFraction(peak), caption);
    }
}

void ProjectPage::redrawBar()
{
    m_record->redraw(std::chrono::steady_clock::now());
}

void ProjectPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window may have become active before the page was shown, so the state is read here as
    // well as in changeEvent(), and before appear() so that the model starts with the right one.
    m_model->setKey(isActiveWindow());
    m_model->appear();
}

void ProjectPage::hideEvent(QHideEvent* event)
{
    // The counterpart of appear() in showEvent(): the model learns that its page is off screen,
    // and of a later return through the next show.
    m_model->disappear();
    QWidget::hideEvent(event);
}

void ProjectPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        m_model->setKey(isActiveWindow());
    QWidget::changeEvent(event);
}

// Follows the resizes of two children, the tile grid and the session bar. It only observes: the
// event goes on to the base class, so the widgets still handle it.
bool ProjectPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::Resize)
        placeTiles();
    if (watched == m_sessionBar && event->type() == QEvent::Resize) {
        // What the figures take at their usual gaps with every one shown, against the room beside
        // the record control; short of it, the fixed one goes and the gaps narrow.
        const int gaps = m_stats->count() - 1;
        // Both corrections are zero while every figure is shown at the usual gap. Otherwise they
        // add back what an earlier pass took away, for example 4 × 10 when the gaps are 10
        // narrower, so the test is against the full row and not the reduced one.
        const int hidden = m_eachSource->isHidden() ? m_eachSource->sizeHint().width() + Space::page : 0;
        const int whole = m_stats->minimumSize().width() + hidden + gaps * (Space::page - m_stats->spacing());
        // Three page widths go off: the bar's left and right margins and the gap between the
        // figures and the record control.
        const int room = m_sessionBar->width() - 3 * Space::page - m_record->narrowWidth() - Space::regular;
        // With room for 900 and a whole of 700, all figures show and the status gets the remaining
        // 200; with room for 600, the fixed figure is hidden and the status gets 0.
        const bool all = room >= whole;
        m_eachSource->setVisible(all);
        m_stats->setSpacing(all ? Space::page : Space::section);
        // The status sentence under the clock takes what all the figures leave; where they are
        // short of room it breaks onto a second line instead.
        m_record->setStatusRoom(all ? room - whole : 0);
    }
    return QWidget::eventFilter(watched, event);
}

bool ProjectPage::showsPlaceholder() const
{
    // Asks for the widget's own hidden flag and not isVisible(), which would be false for the
    // placeholder whenever the page is off screen.
    return !m_placeholder->isHidden();
}

QString ProjectPage::sourceNoteText() const
{
    return m_sourceNote->text();
}

QString ProjectPage::isoNoteText() const
{
    return m_isoNote->text();
}

bool ProjectPage::showsLockCaption() const
{
    return !m_lockCaption->isHidden();
}

QString ProjectPage::tracksText() const
{
    return m_tracks->text();
}

QString ProjectPage::codecText() const
{
    return m_codec->text();
}

QString ProjectPage::sessionTitle() const
{
    return m_sessionTitle->text();
}

std::vector<QString> ProjectPage::trackLines() const
{
    // The cast relies on rebuildSources() putting nothing but TrackLine objects into m_trackLines;
    // the order is video first, then audio.
    std::vector<QString> lines;
    for (auto* line : m_trackLines)
        lines.push_back(static_cast<TrackLine*>(line)->text());
    return lines;
}

} // namespace ostrel
