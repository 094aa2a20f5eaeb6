/*
 * Draws the library page's side column from the model: search, collections, folders, tags, trash
 * and storage. The constructor builds the lasting widgets and empty layouts, then connects the
 * model's changed signal to refresh(), which brings the lasting widgets up to date and has
 * rebuildRows() make the collection, folder, tag and trash rows anew. Presses go the other way:
 * handlers call the model rather than alter the rows, so what is on screen follows from the
 * model's next change. The model is held through a QPointer, so handlers check it before use.
 */
#include "Pages/Library/LibrarySidebar.hpp"

#include "Kit/FlowLayout.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/Paper.hpp"
#include "Library/LibraryCollection.hpp"
#include "Pages/Library/CollectionRow.hpp"
#include "Pages/Library/LibraryLabel.hpp"
#include "Pages/Library/LibraryOffer.hpp"
#include "Pages/Library/LibraryPageModel.hpp"
#include "Pages/PageText.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

// The storage bar: a track across the width and a gradient capsule for the used part, never
// narrower than 4 points.
class StorageBar final : public QWidget {
public:
    explicit StorageBar(QWidget* parent)
        : QWidget(parent)
    {
        // Twice the corner radius of 2 used in painting, which gives both capsules fully round
        // ends.
        setFixedHeight(4);
    }
    // Takes the used part as a fraction of the width, not a percentage: 0.25 on a bar 200 points
    // wide fills 50 points.
    void setUsed(double used)
    {
        m_used = used;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), 2, 2);
        painter.fillPath(track, Paper::avatar());
        // On a bar 200 points wide, 0.01 would give 2 points and is raised to 4; 0 also shows as
        // 4, so the capsule keeps its round shape.
        const double width = std::max(this->width() * m_used, 4.0);
        // The gradient runs over the used width, not the whole track, so all three colours show
        // however little is filled.
        QLinearGradient gradient(0, 0, width, 0);
        gradient.setColorAt(0, ZephylTheme::blue());
        gradient.setColorAt(0.5, ZephylTheme::cyan());
        gradient.setColorAt(1, ZephylTheme::signal());
        QPainterPath used;
        used.addRoundedRect(QRectF(0, 0, width, height()), 2, 2);
        painter.fillPath(used, gradient);
    }

private:
    double m_used = 0;
};

namespace {

// The folder rows' scroll box asks for the height its rows have now, up to its maximum, again
// each time they are laid out (new rows show only once the event loop runs): a plain QScrollArea
// keeps asking for the height its rows had when it was first laid out, and so showed two rows of
// five over an empty sidebar.
class FolderScroll final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // With no frame, five rows of 30 points ask for 150, while ten rows would need 300 and are
    // held to the maximum of 240 set in buildFolders(); beyond that the rows scroll. Without a
    // content widget only the frame's height is asked for.
    [[nodiscard]] QSize sizeHint() const override
    {
        const int rows = widget() ? widget()->sizeHint().height() : 0;
        return {QScrollArea::sizeHint().width(), std::min(rows + 2 * frameWidth(), maximumHeight())};
    }

protected:
    // QScrollArea installs itself as a filter on its content widget in setWidget(), so no
    // installEventFilter() call is needed here. The event must still go on to the base class,
    // which uses the same filter to follow the content's size.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A LayoutRequest reaches the content widget when its rows were added, removed or resized.
        // updateGeometry() then makes the surrounding layout ask for sizeHint() again; without it
        // the old height would stay.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

// A folder row's menu: "Move N picked here" while takes are picked.
class FolderRowMenu final : public QObject {
public:
    // Being a child of the row, this object is deleted with it, so the caller keeps no pointer and
    // the captured row reference stays valid as long as the connection does.
    FolderRowMenu(CollectionRow& row, LibraryPageModel& model, std::string folderID)
        : QObject(&row)
        , m_model(&model)
        , m_folderID(std::move(folderID))
    {
        // Qt sends customContextMenuRequested only under this policy.
        row.setContextMenuPolicy(Qt::CustomContextMenu);
        connect(&row, &QWidget::customContextMenuRequested, this, [this, &row](const QPoint& at) {
            // With nothing picked no menu opens at all, rather than an empty one.
            if (!m_model || m_model->pickedTakes().empty())
                return;
            QMenu menu;
            // The number is read as the menu opens: three picked takes give "Move 3 picked here".
            menu.addAction(QStringLiteral("Move %1 picked here").arg(m_model->pickedTakes().size()), this,
                [this] { m_model->moveSelected(m_folderID); });
            // The signal gives the point in the row's own coordinates, while exec() wants it in
            // screen coordinates.
            menu.exec(row.mapToGlobal(at));
        });
    }

private:
    QPointer<LibraryPageModel> m_model;
    std::string m_folderID;
};

} // namespace

// The colour belongs to the place in the list, not to the folder: six colours repeat, so position
// 7 gives 7 % 6 = 1, the same as position 1. When a folder leaves the list, those after it move up
// one colour.
QColor LibrarySidebar::folderColor(std::size_t position)
{
    switch (position % 6) {
    case 0:
        return ZephylTheme::signal();
    case 1:
        return QColor::fromRgbF(124 / 255.0f, 140 / 255.0f, 1.0f);
    case 2:
        return ZephylTheme::amber();
    case 3:
        return QColor::fromRgbF(1.0f, 122 / 255.0f, 182 / 255.0f);
    case 4:
        return ZephylTheme::cyan();
    default:
        return ZephylTheme::blue();
    }
}

LibrarySidebar::LibrarySidebar(LibraryPageModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::large, Space::roomy, Space::large, Space::roomy);
    column->setSpacing(Space::sectionGap);

    column->addWidget(buildSearch());

    // Stays empty here; rebuildRows() fills it, as it does m_folders, the tag chips and
    // m_trashSlot.
    m_fixed = new QVBoxLayout;
    m_fixed->setSpacing(Space::hair);
    column->addLayout(m_fixed);

    column->addLayout(buildFolders());

    m_tagsBlock = new QWidget(this);
    auto* tags = new QVBoxLayout(m_tagsBlock);
    tags->setContentsMargins(Space::medium, 0, Space::medium, 0);
    tags->setSpacing(Space::medium);
    tags->addWidget(new Kicker(QStringLiteral("Tags"), ZephylTheme::muted(), m_tagsBlock));
    m_tagChips = new QWidget(m_tagsBlock);
    new FlowLayout(6, m_tagChips);
    tags->addWidget(m_tagChips);
    column->addWidget(m_tagsBlock);

    // Takes up the spare height, which keeps the trash row and the storage lines at the bottom.
    column->addStretch(1);

    m_trashSlot = new QVBoxLayout;
    m_trashSlot->setSpacing(0);
    column->addLayout(m_trashSlot);
    QVBoxLayout* storage = buildStorage();
    column->addWidget(new HairLine(false, this));
    column->addLayout(storage);

    connect(&model, &LibraryPageModel::changed, this, &LibrarySidebar::refresh);
    // The first fill is made by hand, without waiting for a change. It has to come last, because
    // refresh() uses the widgets built above without checking them for null.
    refresh();
}

// The transcript search field and its clear button.
QWidget* LibrarySidebar::buildSearch()
{
    auto* search = new PaperCard(ZephylTheme::bg(), 8, ZephylTheme::line(), this);
    search->setFixedHeight(34);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(Space::medium, 0, Space::medium, 0);
    searchRow->setSpacing(Space::regular);
    m_search = new KitField(KitField::Kind::theme, QStringLiteral("Search takes and words"), false, search);
    m_search->setObjectName(QStringLiteral("librarySearch"));
    m_search->setAccessibleName(QStringLiteral("Search transcripts"));
    m_clearSearch = new KitButton(QStringLiteral("×"), TextButtonStyle {ZephylTheme::faint(), 12}, search);
    m_clearSearch->setAccessibleName(QStringLiteral("Clear search"));
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_clearSearch);
    search->content()->addLayout(searchRow);
    // textEdited is sent for the user's typing but not for setText(), so the text refresh() writes
    // into the field does not come back here as a new query.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_model)
            m_model->setTranscriptQuery(text.toStdString());
    });
    // Only the model's query is emptied here; the field follows in refresh(), which compares its
    // text with that query.
    connect(m_clearSearch, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->setTranscriptQuery({});
    });
    return search;
}

// The folders' heading with its add button, the new folder's field and the scrolled folder rows.
QVBoxLayout* LibrarySidebar::buildFolders()
{
    auto* folders = new QVBoxLayout;
    folders->setSpacing(Space::hair);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(Space::medium, 0, Space::medium, Space::regular);
    header->addWidget(new Kicker(QStringLiteral("Folders"), ZephylTheme::muted(), this));
    header->addStretch(1);
    m_addFolder = new KitButton(QStringLiteral("+"), IconButtonStyle {20, 5}, this);
    m_addFolder->setObjectName(QStringLiteral("addFolder"));
    header->addWidget(m_addFolder);
    folders->addLayout(header);
    m_folderField = new KitField(KitField::Kind::paper, QStringLiteral("Folder name"), false, this);
    m_folderField->setObjectName(QStringLiteral("folderName"));
    folders->addWidget(m_folderField);
    m_noFolders = libraryLabel(QStringLiteral("No folders yet"), ZephylTheme::font(13), ZephylTheme::faint(), this);
    m_noFolders->setContentsMargins(Space::medium, 0, Space::medium, 0);
    folders->addWidget(m_noFolders);
    auto* scroll = new FolderScroll(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // FolderScroll::sizeHint() reads this maximum as its cap.
    scroll->setMaximumHeight(240);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clearBackground(*scroll);
    auto* folderRows = new QWidget(scroll);
    m_folders = new QVBoxLayout(folderRows);
    m_folders->setContentsMargins(0, 0, 0, 0);
    m_folders->setSpacing(Space::hair);
    // Keeps few rows at the top. rebuildRows() clears this layout and so adds the stretch again
    // after the last row.
    m_folders->addStretch(1);
    scroll->setWidget(folderRows);
    m_folderScroll = scroll;
    folders->addWidget(scroll);
    // One button both opens and closes the name field; refresh() switches its sign and its
    // accessible name to match.
    connect(m_addFolder, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->setAddingFolder(!m_model->addingFolder());
    });
    connect(m_folderField, &KitField::submitted, this, [this] {
        if (!m_model)
            return;
        // submitFolder() takes no name, so the typed text has to be handed to the model first.
        m_model->setFolderName(m_folderField->text().toStdString());
        m_model->submitFolder();
    });
    return folders;
}

// The storage folder, the space left and its bar.
QVBoxLayout* LibrarySidebar::buildStorage()
{
    auto* storage = new QVBoxLayout;
    storage->setContentsMargins(Space::medium, Space::mediumWide, Space::medium, 0);
    storage->setSpacing(Space::regular);
    auto* line = new QHBoxLayout;
    m_storageFolder = libraryLabel({}, ZephylTheme::font(12), ZephylTheme::muted(), this);
    m_storageFolder->setObjectName(QStringLiteral("storageFolder"));
    m_storageFolder->setAccessibleName(QStringLiteral("Storage folder"));
    m_storageLine = libraryLabel({}, ZephylTheme::font(12), ZephylTheme::muted(), this);
    m_storageLine->setObjectName(QStringLiteral("storageLine"));
    // The folder's text gets the spare width and is shortened in refresh() if need be, while the
    // storage line keeps the width it asks for.
    line->addWidget(m_storageFolder, 1);
    line->addWidget(m_storageLine);
    storage->addLayout(line);
    m_bar = new StorageBar(this);
    storage->addWidget(m_bar);
    return storage;
}

void LibrarySidebar::refresh()
{
    if (!m_model)
        return;
    const LibraryPageModel& model = *m_model;
    const QString query = pageText(model.transcriptQuery());
    // setText() moves the cursor to the end, so it is called only when the texts differ. Otherwise
    // typing in the middle of a word would throw the cursor to its end at the next refresh.
    if (m_search->text() != query)
        m_search->setText(query);
    m_clearSearch->setVisible(!model.transcriptQuery().empty());
    m_addFolder->setText(model.addingFolder() ? QStringLiteral("×") : QStringLiteral("+"));
    m_addFolder->setAccessibleName(model.addingFolder() ? QStringLiteral("Close") : QStringLiteral("Add folder"));
    offerChange(*m_addFolder, model.library());
    m_folderField->setVisible(model.addingFolder());
    // Drops leftover text while the field is closed, so that it opens empty next time.
    if (!model.addingFolder())
        m_folderField->clear();
    // An empty folder list means "none" only once the library is loaded, and the line also gives
    // way to the name field while a folder is being added.
    m_noFolders->setVisible(model.loaded() && model.library().folders.empty() && !model.addingFolder());
    m_folderScroll->setVisible(!model.library().folders.empty());
    const QString folderText = model.loaded() ? pageText(model.storageFolderText()) : QString();
    setElidedText(*m_storageFolder, folderText);
    m_storageLine->setText(pageText(model.storageLine()));
    m_bar->setUsed(model.storageUsed());
    rebuildRows();
}

// Call it only with a live model, as refresh() does after its check, since m_model is used here
// untested. Row pointers must not be kept from one call to the next: each call replaces the rows,
// and m_trashRow is set again for that reason.
void LibrarySidebar::rebuildRows()
{
    const LibraryPageModel& model = *m_model;
    const bool open = model.opened().has_value();
    const LibraryCollections::Counts& counts = model.counts();
    const auto row = [this, open, &counts](const LibraryCollection& collection, const QString& title,
                         std::optional<QColor> swatch, const QColor& countColor) {
        // While a take is open the main area does not show a collection, so no row made by this
        // lambda is marked as selected.
        const bool selected = m_model->collection() == collection && !open;
        // No count before the library is read: a 0 there would say the library is empty.
        auto* widget = new CollectionRow(title, std::move(swatch),
            m_model->loaded() ? QString::number(counts.of(collection)) : QString(),
            countColor, selected, this);
        // The collection is captured by value, because the click comes long after this call and
        // its locals have ended.
        connect(widget, &QAbstractButton::clicked, this, [this, collection] {
            if (m_model)
                m_model->choose(collection);
        });
        return widget;
    };
    // Each layout is emptied before it is filled; otherwise every refresh would add a second set
    // of rows.
    clearLayout(*m_fixed);
    m_fixed->addWidget(row(LibraryCollection::all(), QStringLiteral("All takes"), std::nullopt, ZephylTheme::muted()));
    m_fixed->addWidget(row(LibraryCollection::recent(), QStringLiteral("Recent"), std::nullopt, ZephylTheme::muted()));
    m_fixed->addWidget(row(LibraryCollection::unfiled(), QStringLiteral("Unfiled"), std::nullopt, ZephylTheme::amber()));

    clearLayout(*m_folders);
    const std::vector<LibraryFolder>& folders = model.library().folders;
    // Counts by index because the position also picks the swatch colour.
    for (std::size_t position = 0; position < folders.size(); ++position) {
        const LibraryFolder& folder = folders[position];
        CollectionRow* folderRow = row(LibraryCollection::folder(folder.id),
            pageText(LibraryCollections::folderButtonLabel(folder)), folderColor(position), ZephylTheme::muted());
        folderRow->setObjectName(pageText(std::string("folderRow-").append(folder.id)));
        new FolderRowMenu(*folderRow, *m_model, folder.id);
        m_folders->addWidget(folderRow);
    }
    m_folders->addStretch(1);

    QLayout* chips = m_tagChips->layout();
    clearLayout(*chips);
    const std::vector<std::string> tags = model.liveTags();
    // Hides the "Tags" heading along with the chips when there are none.
    m_tagsBlock->setVisible(!tags.empty());
    for (const std::string& tag : tags) {
        // The chip matching the model's tag query is drawn as chosen. A press hands the tag to
        // toggleTag(), with a copy in the handler because the tags list ends with this call.
        auto* chip = new KitButton(pageText(tag), TagChipStyle {tag == model.tagQuery(), 24, 9, 6}, m_tagChips);
        chip->setAccessibleName(pageText(std::string("Tag ").append(tag)));
        connect(chip, &QAbstractButton::clicked, this, [this, tag] {
            if (m_model)
                m_model->toggleTag(tag);
        });
        chips->addWidget(chip);
    }

    clearLayout(*m_trashSlot);
    // The number comes straight from the trash list rather than from the collection counts, and
    // like theirs is left blank until the library is loaded.
    m_trashRow = new CollectionRow(QStringLiteral("Trash"), std::nullopt,
        model.loaded() ? QString::number(model.library().trash.size()) : QString(), ZephylTheme::faint(),
        model.collection() == LibraryCollection::trash(), this);
    m_trashRow->setObjectName(QStringLiteral("trashRow"));
    connect(m_trashRow, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->choose(LibraryCollection::trash());
    });
    m_trashSlot->addWidget(m_trashRow);
}

} // namespace ostrel
