/*
 * Lays the library page out once as a column, then rewrites its contents from the LibraryPageModel
 * in refresh(), which runs on the model's changed signal. refresh() takes one set of shown takes
 * and hands it to rebuildTakes(), which gives it to the grid or the list and empties the other.
 * Finished thumbnail and length reads go round refresh(): they touch their own card or row, and
 * the subtitle follows on a timer. List rows are built on demand from m_listTakes, so showList()
 * has to set that first. Handlers test m_model before they use it.
 */
#include "Pages/Library/LibraryBrowse.hpp"

#include "Kit/AmberNotice.hpp"
#include "Kit/FlowLayout.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/LazyItems.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/Paper.hpp"
#include "Kit/PopoverPlace.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/ShareKitServices.hpp"
#include "Kit/TakeThumbs.hpp"
#include "Library/LibraryCollection.hpp"
#include "Library/LibraryPageTexts.hpp"
#include "Pages/Library/CollectionRow.hpp"
#include "Pages/Library/LibraryLabel.hpp"
#include "Pages/Library/LibraryOffer.hpp"
#include "Pages/Library/LibraryPageModel.hpp"
#include "Pages/Library/LibraryPieces.hpp"
#include "Pages/Library/TakeCard.hpp"
#include "Pages/Library/TakeGrid.hpp"
#include "Pages/PageText.hpp"
#include "Pages/Record/RecordScreen.hpp"
#include "RecoveryBanner.hpp"
#include "Share/UploadJob.hpp"
#include "Controllers/CatalogController.hpp"
#include "Controllers/RecoveryController.hpp"
#include "Support/Text.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

// The space below the last take; rebuildTakes() uses the larger value while any take is picked.
constexpr int pickedInset = 96;
constexpr int restInset = 24;
// Lengths read for a long list come in hundreds a second: the header follows them at most this often.
constexpr int subtitleLaterMs = 1000;

// Two dashed outlines and a card with the record mark, behind the empty state's words.
class EmptyIllustration final : public QWidget {
public:
    // The size is fixed because paintEvent() draws at fixed coordinates within it.
    explicit EmptyIllustration(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(320, 180);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card(0, 0, 200, 116);
        QPen dashed(Paper::clip(), 1.5);
        // Qt counts dashes in pen widths, so dividing by the pen's 1.5 gives dashes of 5 and gaps
        // of 4 pixels.
        dashed.setDashPattern({5 / 1.5, 4 / 1.5});
        painter.setPen(dashed);
        // Each outline is moved and turned between save() and restore(), so the second one and the
        // solid card do not inherit the first one's rotation.
        painter.save();
        painter.translate(0, 30);
        painter.rotate(-6);
        // A stroke lies half on each side of its path; drawing it in by 0.75, half the pen, keeps
        // it within the card's edges.
        painter.drawRoundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
        painter.restore();
        painter.save();
        painter.translate(120, 20);
        painter.rotate(5);
        painter.drawRoundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
        painter.restore();
        // The card covers 60 to 260 across and 40 to 156 down, so its centre is at (160, 98) and
        // the mark's ring runs from 134 to 186 across.
        const QRectF solid = card.translated(60, 40);
        QPainterPath shape;
        shape.addRoundedRect(solid, 12, 12);
        painter.fillPath(shape, ZephylTheme::surface());
        painter.setPen(QPen(ZephylTheme::line(), 1));
        // Moving the path in by half a pixel, with the radius cut to match, puts the one-pixel
        // line on the edge of the fill instead of across it.
        painter.drawRoundedRect(solid.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
        const QPointF centre = solid.center();
        const QRectF ring(centre.x() - 26, centre.y() - 26, 52, 52);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Paper::brandDiagonal(ring));
        painter.drawEllipse(ring);
        painter.setBrush(ZephylTheme::surface());
        // Covering the gradient disc with the surface colour 3 pixels further in leaves a ring 3
        // pixels thick.
        painter.drawEllipse(ring.adjusted(3, 3, -3, -3));
        painter.setBrush(ZephylTheme::tally());
        painter.drawEllipse(centre, 10, 10);
    }
};

// A list row's play area: the take line left-aligned over the full width, raised while picked,
// with the take menu on a secondary click.
class TakeRowButton final : public QWidget {
public:
    // The row keeps its own copy of the take, so the menu still has one to act on after the list
    // has moved on to other takes.
    TakeRowButton(LibraryPageModel& model, LibraryTake take, QWidget* parent)
        : QWidget(parent)
        , m_model(&model)
        , m_take(std::move(take))
    {
    }

protected:
    // A secondary click on the CollectionRow inside arrives here too: that widget leaves the event
    // unhandled and Qt passes it on to the parent. exec() returns once the menu is closed, which
    // lets the menu live on the stack.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (!m_model)
            return;
        QMenu menu;
        fillTakeMenu(menu, *m_model, m_take);
        menu.exec(event->globalPos());
    }

private:
    QPointer<LibraryPageModel> m_model;
    LibraryTake m_take;
};

// Escape on the category field closes it and keeps the text.
class EscapeCloses final : public QObject {
public:
    EscapeCloses(QObject* parent, std::function<void()> close)
        : QObject(parent)
        , m_close(std::move(close))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is tested before the cast, as only a key event may be read as a QKeyEvent.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_close();
            // Returning true ends the event here, so the field does not act on the same Escape.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_close;
};

// The menu is a child of the button and goes with it. Its place is worked out on each press, since
// the button may have moved and the menu's entries may have changed its size. Capturing the button
// by reference holds because it is also the connection's context, so the connection ends when the
// button does.
QMenu* attachMenu(KitButton& button)
{
    auto* menu = new QMenu(&button);
    QObject::connect(&button, &QAbstractButton::clicked, &button,
        [&button, menu] { menu->popup(PopoverPlace::under(button, *menu)); });
    return menu;
}

} // namespace

LibraryBrowse::LibraryBrowse(LibraryPageModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
{
    // Widgets appear on the page in the order they are added here, and showReplacedLog() relies on
    // this layout being a QVBoxLayout.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::pageSide, Space::pageTop, Space::pageSide, 0);
    column->setSpacing(Space::section);

    column->addLayout(buildHeader());
    column->addWidget(buildFilterRow());

    // With no recovery controller there is no banner, which is why refresh() tests m_banner before
    // using it.
    if (RecoveryController* recovery = model.recovery()) {
        m_banner = new RecoveryBanner(*recovery, model.windowID(), this);
        column->addWidget(m_banner);
    }
    m_note = new NoteLine({}, ZephylTheme::amber(), this);
    m_note->setObjectName(QStringLiteral("libraryNote"));
    // Plain text keeps a character such as < in a note from being read as markup.
    m_note->setTextFormat(Qt::PlainText);
    column->addWidget(m_note);
    m_renameBar = buildRenameBar();
    column->addWidget(m_renameBar);

    column->addWidget(buildTakes(), 1);
    m_empty = buildEmptyState();
    // The takes and the empty state have the same stretch; rebuildTakes() shows one of them at a
    // time, and that one fills the rest of the page.
    column->addWidget(m_empty, 1);

    m_message = new NoteLine({}, ZephylTheme::muted(), this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setObjectName(QStringLiteral("libraryMessage"));
    column->addWidget(m_message);

    m_subtitleLater = new QTimer(this);
    m_subtitleLater->setSingleShot(true);
    m_subtitleLater->setInterval(subtitleLaterMs);
    // showSubtitle() uses the model without a test, so the model is tested here, in case it went
    // while the timer was running.
    connect(m_subtitleLater, &QTimer::timeout, this, [this] {
        if (m_model)
            showSubtitle();
    });
    connect(&model, &LibraryPageModel::changed, this, &LibraryBrowse::refresh);
    // A finished read changes its own card or row, never the whole column.
    if (TakeThumbs* thumbs = model.thumbs()) {
        connect(thumbs, &TakeThumbs::changed, this, [this](const QString& path) { showThumbnail(path.toStdString()); });
        connect(thumbs, &TakeThumbs::lengthsRead, this, &LibraryBrowse::showLengths);
    }
    // Comes last because refresh() writes to the widgets made above.
    refresh();
}

// The path also goes through showLengths(), since the read that brought the picture may have
// brought the take's length too.
void LibraryBrowse::showThumbnail(const std::string& path)
{
    m_grid->showPicture(path);
    showLengths({path});
}

// The cards show the length their picture's read brings; the list's rows and the total show these.
void LibraryBrowse::showLengths(const std::vector<std::string>& paths)
{
    TakeThumbs* thumbs = m_model ? m_model->thumbs() : nullptr;
    bool moved = false;
    for (const std::string& path : paths) {
        // The row is made anew because its length label is filled in while the row is built.
        m_list->remake(path);
        // arrived() stands to the left of the || so that it runs for each path. With moved first,
        // the test would stop short after the first new length and the others would not be
        // counted.
        moved = (thumbs && m_model->shownLength().arrived(path, *thumbs)) || moved;
    }
    // A running timer is left to finish instead of being started again, so a steady stream of
    // reads cannot put the subtitle off for ever. Lengths that arrive at 0, 300 and 900 ms give
    // one update at about 1000 ms, and the next arrival after that starts the timer again.
    if (moved && !m_subtitleLater->isActive())
        m_subtitleLater->start();
}

// The collection's title and subtitle, with the view switch, sort, more and record controls.
QHBoxLayout* LibraryBrowse::buildHeader()
{
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(Space::small);
    QFont titleFont = ZephylTheme::font(32, ZephylTheme::Weight::bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    m_title = libraryLabel({}, titleFont, ZephylTheme::text(), this);
    m_title->setObjectName(QStringLiteral("collectionTitle"));
    m_subtitle = libraryLabel({}, ZephylTheme::font(13), ZephylTheme::muted(), this);
    m_subtitle->setObjectName(QStringLiteral("collectionSubtitle"));
    // The folder piece is drawn in the text colour; the rest of the run stays muted.
    m_subtitle->setTextFormat(Qt::RichText);
    // A long folder breaks after a slash onto a second line rather than being cut where the
    // controls beside it begin (the narrowest window).
    m_subtitle->setWordWrap(true);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    // The titles take the room the controls leave, so a wrapped folder uses all of it.
    header->addLayout(titles, 1);
    header->addSpacing(Space::mediumWide);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(Space::medium);
    m_viewSwitch = new PaperSegment({QStringLiteral("Grid"), QStringLiteral("List")}, SegmentSize::medium,
        ZephylTheme::surface(), false, this);
    m_viewSwitch->setObjectName(QStringLiteral("viewSwitch"));
    // Index 0 is "Grid", in the order of the labels above; refresh() uses the same numbers in
    // setSelection().
    connect(m_viewSwitch, &PaperSegment::picked, this, [this](int index) {
        if (m_model)
            m_model->setGrid(index == 0);
    });
    // This text is a placeholder that the refresh() at the end of the constructor replaces with
    // the current order.
    m_sort = new KitButton(QStringLiteral("Newest first"), OutlineButtonStyle {32, 8, 13}, this);
    m_sort->setObjectName(QStringLiteral("sortMenu"));
    QMenu* sort = attachMenu(*m_sort);
    sort->addAction(QStringLiteral("Newest first"), this, [this] {
        if (m_model)
            m_model->setNewestFirst(true);
    });
    sort->addAction(QStringLiteral("Oldest first"), this, [this] {
        if (m_model)
            m_model->setNewestFirst(false);
    });
    m_more = new KitButton(QStringLiteral("…"), OutlineButtonStyle {32, 8, 13}, this);
    m_more->setObjectName(QStringLiteral("moreMenu"));
    m_more->setAccessibleName(QStringLiteral("More"));
    QMenu* more = attachMenu(*m_more);
    QAction* addCategory = more->addAction(QStringLiteral("Add category…"), this, [this] {
        if (m_model)
            m_model->setAddingCategory(true);
    });
    QAction* trashProject = more->addAction(QStringLiteral("Move project to Trash"), this, [this] {
        if (m_model)
            m_model->trashOpenProject();
    });
    // Whether the entries can be used is settled each time the menu opens, so it follows the
    // library as it is then. Moving a project to the Trash also needs a current project, and an ID
    // that is blank once trimmed counts as none.
    connect(more, &QMenu::aboutToShow, this, [this, addCategory, trashProject] {
        if (!m_model)
            return;
        offerChange(*addCategory, m_model->library());
        offerChange(*trashProject, m_model->library(), !trimmed(m_model->library().currentProjectID).empty());
    });
    m_record = new KitButton(QStringLiteral("● Record a take"), FillButtonStyle::light(), this);
    m_record->setObjectName(QStringLiteral("recordTake"));
    connect(m_record, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->recordTake();
    });
    controls->addWidget(m_viewSwitch);
    controls->addWidget(m_sort);
    controls->addWidget(m_more);
    controls->addWidget(m_record);
    header->addLayout(controls);
    return header;
}

// The category chips, and the field a new category is named in (shown in their row while adding).
QWidget* LibraryBrowse::buildFilterRow()
{
    m_filterRow = new QWidget(this);
    m_filterRow->setAccessibleName(QStringLiteral("Category"));
    m_filters = new QHBoxLayout(m_filterRow);
    m_filters->setContentsMargins(0, 0, 0, 0);
    m_filters->setSpacing(Space::small);
    // One field is kept for the page's whole life. rebuildFilters() puts it into the chips' row
    // while a category is being added and takes it out again, which keeps the text typed so far.
    m_categoryField = new KitField(KitField::Kind::theme, QStringLiteral("Category name"), false, this);
    m_categoryField->setObjectName(QStringLiteral("categoryName"));
    m_categoryField->setFixedSize(160, 28);
    m_categoryField->hide();
    // The filter is a child of the field, so it lasts exactly as long as the field it watches.
    m_categoryField->installEventFilter(new EscapeCloses(m_categoryField, [this] {
        if (m_model)
            m_model->setAddingCategory(false);
    }));
    connect(m_categoryField, &KitField::submitted, this, [this] {
        if (!m_model)
            return;
        // submitCategory() takes no argument, so the name has to be in the model before it is
        // called.
        m_model->setCategoryName(m_categoryField->text().toStdString());
        m_model->submitCategory();
        m_categoryField->clear();
    });
    return m_filterRow;
}

// The takes, as a grid or a list, scrolled.
QScrollArea* LibraryBrowse::buildTakes()
{
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clearBackground(*m_scroll);
    m_takes = new QWidget(m_scroll);
    m_takesLayout = new QVBoxLayout(m_takes);
    m_takesLayout->setContentsMargins(Space::hair, Space::hair, Space::hair, restInset);
    // The model is used here without a test, so buildTakes() may run only while m_model is set, as
    // it is in the constructor.
    m_grid = new TakeGrid(*m_model, m_takes);
    m_grid->setObjectName(QStringLiteral("takeGrid"));
    // The two callbacks read m_listTakes when they are called and keep no copy of it, so after
    // showList() they work on the new takes. Their index must be below the size that showList()
    // passes to setKeys().
    m_list = new LazyItems({0, 0, Space::hair},
        {[this](std::size_t index, QWidget*) { return buildListRow((*m_listTakes)[index]); }, {},
            [this](std::size_t index, int width) { return listRowHeight((*m_listTakes)[index], width); }},
        m_takes);
    m_list->setObjectName(QStringLiteral("takeList"));
    m_takesLayout->addWidget(m_grid);
    m_takesLayout->addWidget(m_list);
    // The stretch takes up spare height, so a few takes stay at the top instead of spreading out.
    m_takesLayout->addStretch(1);
    m_scroll->setWidget(m_takes);
    return m_scroll;
}

QWidget* LibraryBrowse::buildRenameBar()
{
    auto* bar = new PaperCard(ZephylTheme::surface(), 12, ZephylTheme::line(), this);
    bar->setObjectName(QStringLiteral("renameBar"));
    bar->content()->setContentsMargins(Space::large, Space::large, Space::large, Space::large);
    bar->content()->setSpacing(Space::medium);
    auto* row = new QHBoxLayout;
    row->setSpacing(Space::regular);
    row->addWidget(new Kicker(QStringLiteral("Name"), ZephylTheme::muted(), bar));
    m_nameField = new KitField(KitField::Kind::paper, QStringLiteral("Take name"), false, bar);
    m_nameField->setObjectName(QStringLiteral("takeName"));
    m_nameField->setMaximumWidth(360);
    row->addWidget(m_nameField, 1);
    m_rename = new KitButton(QStringLiteral("Rename"), FillButtonStyle::signal(), bar);
    m_rename->setObjectName(QStringLiteral("renameTake"));
    auto* done = new KitButton(QStringLiteral("Done"), TextButtonStyle {ZephylTheme::muted()}, bar);
    done->setObjectName(QStringLiteral("renameDone"));
    row->addWidget(m_rename);
    row->addWidget(done);
    row->addStretch(1);
    bar->content()->addLayout(row);
    m_folderChips = new QWidget(bar);
    // Built with the chips' widget as its parent, the layout installs itself there;
    // rebuildFolderChips() gets it back through layout().
    new FlowLayout(6, m_folderChips);
    bar->content()->addWidget(m_folderChips);
    // Shared by Return and the "Rename" button. The field's text is copied into the draft first,
    // so what is renamed to is what the field shows at that moment.
    const auto save = [this] {
        if (!m_model)
            return;
        m_model->setNameDraft(m_nameField->text().toStdString());
        m_model->renameNamedTake();
    };
    connect(m_nameField, &KitField::submitted, this, save);
    connect(m_rename, &QAbstractButton::clicked, this, save);
    // textEdited is sent for typing and not for setText(), so the text that refresh() puts in does
    // not come back as an edit.
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_model)
            m_model->setNameDraft(text.toStdString());
    });
    connect(done, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->setRenaming(false);
    });
    return bar;
}

// Built with empty words and no hints, because these depend on the filters and the key bindings;
// rebuildTakes() fills them in when there is nothing to show. The stretches at both ends keep the
// block in the middle of the height.
QWidget* LibraryBrowse::buildEmptyState()
{
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 0, 0, Space::pageEnd);
    column->setSpacing(Space::page);
    column->addStretch(1);
    column->addWidget(new EmptyIllustration(empty), 0, Qt::AlignHCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(Space::regular);
    QFont titleFont = ZephylTheme::font(24, ZephylTheme::Weight::bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.36);
    m_emptyTitle = libraryLabel({}, titleFont, ZephylTheme::text(), empty);
    m_emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    m_emptyText = libraryLabel({}, ZephylTheme::font(14), ZephylTheme::muted(), empty);
    m_emptyText->setAlignment(Qt::AlignHCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setFixedWidth(420);
    words->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    words->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    column->addLayout(words);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::medium);
    buttons->addStretch(1);
    auto* record = new KitButton(QStringLiteral("● Record a take"),
        FillButtonStyle {ZephylTheme::text(), ZephylTheme::bg(), 38, 9, 14, ZephylTheme::Weight::semibold, 16}, empty);
    record->setObjectName(QStringLiteral("emptyRecord"));
    connect(record, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->recordTake();
    });
    m_clearFilters = new KitButton(QStringLiteral("Clear filters"),
        OutlineButtonStyle {38, 9, 14, ZephylTheme::Weight::regular, 16}, empty);
    m_clearFilters->setObjectName(QStringLiteral("clearFilters"));
    connect(m_clearFilters, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->clearFilters();
    });
    buttons->addWidget(record);
    buttons->addWidget(m_clearFilters);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // A widget of its own, so that rebuildTakes() can clear and refill the hints without touching
    // the rest of the empty state.
    m_hints = new QWidget(empty);
    auto* hints = new QHBoxLayout(m_hints);
    hints->setContentsMargins(0, Space::regular, 0, 0);
    hints->setSpacing(Space::roomy);
    column->addWidget(m_hints, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty;
}

// Needs m_model to be set; both callers test it first. The count comes from m_shownCount, as the
// last refresh() left it, while the total length is read afresh, which is what lets the timer call
// this without a refresh.
void LibraryBrowse::showSubtitle()
{
    LibraryPageModel& model = *m_model;
    // Until the library is read there is nothing to count yet.
    if (!model.loaded()) {
        m_subtitle->clear();
        return;
    }
    // A total of 0 means that no length is known yet, and an empty text is then passed in its
    // place.
    const std::uint64_t total = model.shownLength().totalMs();
    // Both pieces are escaped because the label reads rich text: a folder called "A&B <old>" would
    // otherwise lose its last part as an unknown tag.
    m_subtitle->setText(pageText(LibraryPageTexts::headerSubtitle(m_shownCount, total > 0 ? TakeThumbs::total(total) : ""))
                            .toHtmlEscaped()
        + QStringLiteral("<span style=\"color:%1\">%2</span>")
              .arg(ZephylTheme::text().name(), pageText(model.storageFolderText()).toHtmlEscaped()));
}

void LibraryBrowse::refresh()
{
    if (!m_model)
        return;
    LibraryPageModel& model = *m_model;
    // One set of takes serves the count, the total length and the cards, so the three agree even
    // if the model moves on later.
    const std::shared_ptr<const ShownTakes> shown = model.shown();
    m_title->setText(pageText(model.collectionTitle()));
    // The count and the takes behind the total are set before showSubtitle(), which reads both.
    m_shownCount = shown->size();
    if (TakeThumbs* thumbs = model.thumbs())
        model.shownLength().show(shown, *thumbs);
    showSubtitle();
    m_viewSwitch->setSelection(model.grid() ? 0 : 1);
    m_sort->setText(model.newestFirst() ? QStringLiteral("Newest first ▾") : QStringLiteral("Oldest first ▾"));
    if (m_banner)
        m_banner->setVisible(model.recovery() && !model.recovery()->bannerOffers().empty());
    showReplacedLog();
    const std::string note = model.pageNote();
    m_note->setNote(pageText(note));
    m_note->setVisible(!note.empty());
    // The bar needs a take to name as well as the renaming flag.
    const bool renaming = model.renaming() && !model.namingPath().empty();
    m_renameBar->setVisible(renaming);
    // While the user is not in the field it simply follows the draft. With focus, the text is
    // replaced only if it differs and the draft equals the name as loaded, which happens when
    // another take's name has come in: a field reading "Intro 2" changes to "Demo" once both the
    // draft and the loaded name are "Demo". Ordinary typing has already set the draft to the
    // field's text, so the cursor is not disturbed.
    if (renaming && !m_nameField->hasFocus())
        m_nameField->setText(pageText(model.nameDraft()));
    else if (renaming && m_nameField->text() != pageText(model.nameDraft()) && model.nameDraft() == model.nameLoaded())
        m_nameField->setText(pageText(model.nameDraft()));
    m_message->setNote(pageText(model.message()));
    m_message->setVisible(!model.message().empty());
    offerChange(*m_rename, model.library());
    offerChange(*m_nameField, model.library());
    rebuildFilters();
    // The chips are refilled only while the bar that holds them is shown.
    if (renaming)
        rebuildFolderChips();
    rebuildTakes(shown);
}

void LibraryBrowse::showReplacedLog()
{
    const std::string& note = m_model->replacedLogNote();
    // The same note leaves the notice as it is, so the many refreshes of the page do not make it
    // again.
    if (note == m_replacedLogShown)
        return;
    m_replacedLogShown = note;
    delete m_replacedLog;
    m_replacedLog = nullptr;
    if (note.empty())
        return;
    m_replacedLog = new AmberNotice(QStringLiteral("exclamationmark.triangle"),
        QStringLiteral("Older edits may not follow their takes."), pageText(note), {}, QStringLiteral("Dismiss"),
        /*compact=*/true, this);
    m_replacedLog->setObjectName(QStringLiteral("replacedMoveLog"));
    m_replacedLog->setAccessibleName(pageText(note));
    connect(m_replacedLog, &AmberNotice::quietClicked, this, [this] {
        if (m_model)
            m_model->dismissReplacedLog();
    });
    // The cast holds because the constructor gives the page a QVBoxLayout. Asking for the note's
    // index puts the notice directly above it, whether or not there is a banner higher up.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(column->indexOf(m_note), m_replacedLog);
}

void LibraryBrowse::rebuildFilters()
{
    const LibraryPageModel& model = *m_model;
    // The field is used again from one rebuild to the next, so it has to leave the row before
    // clearLayout() empties it of chips.
    m_filters->removeWidget(m_categoryField);
    clearLayout(*m_filters);
    // An empty category filter means all takes, so this pill is the one drawn as chosen then.
    auto* all = new KitButton(QStringLiteral("All"), filterPillStyle(model.categoryFilter().empty()), m_filterRow);
    all->setAccessibleName(QStringLiteral("All categories"));
    all->setObjectName(QStringLiteral("categoryAll"));
    connect(all, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->setCategoryFilter({});
    });
    m_filters->addWidget(all);
    for (const LibraryCategory& category : model.library().categories) {
        // A category without a name is shown by its ID, so its pill is not blank.
        auto* pill = new KitButton(pageText(category.name.empty() ? category.id : category.name),
            filterPillStyle(model.categoryFilter() == category.id), m_filterRow);
        pill->setObjectName(pageText(std::string("category-").append(category.id)));
        // The ID is copied into the handler because category refers into the model's library,
        // which may change before the press.
        connect(pill, &QAbstractButton::clicked, this, [this, id = category.id] {
            if (m_model)
                m_model->toggleCategory(id);
        });
        m_filters->addWidget(pill);
    }
    // While a category is being added the field stands where the "+" button would be, and it takes
    // the focus on each rebuild, so typing can go on.
    if (model.addingCategory()) {
        m_filters->addWidget(m_categoryField);
        m_categoryField->show();
        m_categoryField->setFocus();
    } else {
        m_categoryField->hide();
        auto* add = new KitButton(QStringLiteral("+"), filterPillStyle(false), m_filterRow);
        add->setAccessibleName(QStringLiteral("Add category"));
        add->setObjectName(QStringLiteral("addCategory"));
        offerChange(*add, model.library());
        connect(add, &QAbstractButton::clicked, this, [this] {
            if (m_model)
                m_model->setAddingCategory(true);
        });
        m_filters->addWidget(add);
    }
    // The tag pill exists only while a tag filter is set, so it is drawn as chosen, and pressing
    // it clears the filter.
    if (!model.tagQuery().empty()) {
        auto* divider = new HairLine(true, m_filterRow);
        divider->setFixedHeight(18);
        m_filters->addWidget(divider);
        auto* tag = new KitButton(pageText(std::string("Tag: ").append(model.tagQuery())).append(QStringLiteral("  ×")),
            filterPillStyle(true), m_filterRow);
        tag->setAccessibleName(QStringLiteral("Clear tag"));
        tag->setObjectName(QStringLiteral("tagPill"));
        connect(tag, &QAbstractButton::clicked, this, [this] {
            if (m_model)
                m_model->setTagQuery({});
        });
        m_filters->addWidget(tag);
    }
    m_filters->addStretch(1);
}

void LibraryBrowse::rebuildFolderChips()
{
    fillFolderMoves(*m_model, *m_folderChips->layout(), m_folderChips);
}

// Used in two ways: m_list shows the widget returned, and listRowHeight() builds one just to
// measure it. What the row shows is fixed when it is built; later changes need a new row.
QWidget* LibraryBrowse::buildListRow(const LibraryTake& take)
{
    const LibraryPageModel& model = *m_model;
    const auto& picked = model.pickedTakes();
    const bool isPicked = std::find(picked.begin(), picked.end(), take.path) != picked.end();
    const QString line = pageText(model.takeLine(take));
    auto* row = new TakeRowButton(*m_model, take, m_list);
    row->setObjectName(QStringLiteral("takeRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::mediumWide, 0, Space::mediumWide, 0);
    layout->setSpacing(Space::regular);
    // With no swatch and an empty count, the row's title gets the width between the two insets,
    // less the gap.
    auto* play = new CollectionRow(line, std::nullopt, {}, ZephylTheme::muted(), isPicked, row);
    play->setObjectName(QStringLiteral("playRow"));
    play->setFixedHeight(36);
    play->setAccessibleName(QStringLiteral("Play ").append(line));
    // Without thumbnails, or before the length has been read, the label stays empty; showLengths()
    // remakes the row when the length comes.
    std::optional<std::uint64_t> ms = model.thumbs() ? model.thumbs()->lengthMs(take.path) : std::nullopt;
    auto* length = libraryLabel(ms ? pageText(TakeThumbs::length(*ms)) : QString(), ZephylTheme::monoFont(11),
        ZephylTheme::muted(), row);
    length->setObjectName(QStringLiteral("takeLength"));
    // A fixed width keeps the buttons of all rows in line, whether or not a length is known.
    length->setFixedWidth(56);
    length->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const OutlineButtonStyle small {26, 6, 12, ZephylTheme::Weight::medium, 12};
    auto* pick = new KitButton(isPicked ? QStringLiteral("Picked") : QStringLiteral("Pick"), small, row);
    pick->setObjectName(QStringLiteral("pickRow"));
    pick->setAccessibleName(pick->text() + QLatin1Char(' ') + line);
    auto* name = new KitButton(QStringLiteral("Name"), small, row);
    name->setObjectName(QStringLiteral("nameRow"));
    name->setAccessibleName(QStringLiteral("Name ").append(line));
    offerChange(*name, model.library());
    auto* share = new KitButton(QStringLiteral("Share"), small, row);
    share->setAccessibleName(QStringLiteral("Share ").append(line));
    layout->addWidget(play, 1);
    layout->addWidget(length);
    layout->addWidget(pick);
    layout->addWidget(name);
    layout->addWidget(share);
    // The handlers hold a guarded pointer, which turns null if the model goes first, and a copy of
    // the take, since the reference points into a set that showList() may let go.
    const QPointer<LibraryPageModel> target(m_model);
    connect(play, &QAbstractButton::clicked, this, [target, take] {
        if (target)
            target->openTake(take);
    });
    connect(pick, &QAbstractButton::clicked, this, [target, take] {
        if (target)
            target->togglePick(take.path);
    });
    connect(name, &QAbstractButton::clicked, this, [target, take] {
        if (target)
            target->nameTake(take, /*renaming=*/true);
    });
    connect(share, &QAbstractButton::clicked, this, [target, take] {
        if (target)
            target->shareTake(take);
    });
    const std::vector<UploadJob> jobs = model.shownJobs(take.path);
    if (jobs.empty())
        return row;
    // The take's upload lines hang under its row, in line with the row's text.
    auto* block = new QWidget(m_list);
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, Space::tight);
    lines->setSpacing(Space::tight);
    lines->addWidget(row);
    for (const UploadJob& job : jobs) {
        QWidget* status = uploadStatus(*m_model, job, model.shareKit(), block);
        status->setContentsMargins(Space::mediumWide, 0, Space::mediumWide, 0);
        lines->addWidget(status);
    }
    return block;
}

// A row is as tall as the others unless upload lines hang under it; those few are measured.
int LibraryBrowse::listRowHeight(const LibraryTake& take, int width)
{
    // m_listJobPaths is filled by showList(), before the list asks for heights.
    if (!m_listJobPaths.count(take.path)) {
        // 0 stands for not measured yet. The first plain row is built, measured and thrown away,
        // and its height then serves the other plain rows, so a long list does not build a widget
        // per take to learn its length.
        if (m_listRowHeight == 0) {
            std::unique_ptr<QWidget> probe(buildListRow(take));
            m_listRowHeight = probe->sizeHint().height();
        }
        return m_listRowHeight;
    }
    // Upload lines may wrap, so the height is kept per path and width: "/a/b.mov" at 640 has the
    // key "/a/b.mov\n640". A new width is a new key and is measured once.
    const std::string key = take.path + '\n' + std::to_string(width);
    if (const auto found = m_listHeights.find(key); found != m_listHeights.end())
        return found->second;
    std::unique_ptr<QWidget> probe(buildListRow(take));
    // A row that does not depend on its width reports no height for it, so its size hint is used
    // instead.
    const int height = probe->hasHeightForWidth() ? probe->heightForWidth(width) : probe->sizeHint().height();
    m_listHeights.emplace(key, height);
    return height;
}

void LibraryBrowse::rebuildTakes(const std::shared_ptr<const ShownTakes>& shown)
{
    const LibraryPageModel& model = *m_model;
    const bool empty = shown->empty();
    // A library not read yet is not an empty one: the takes' place stays blank until its cards come.
    m_scroll->setVisible(!empty || !model.loaded());
    m_empty->setVisible(empty && model.loaded());
    m_takesLayout->setContentsMargins(
        Space::hair, Space::hair, Space::hair, model.pickedTakes().empty() ? restInset : pickedInset);
    // The words depend on the filters that led to nothing, and so does whether "Clear filters" is
    // offered.
    if (empty) {
        const LibraryPageTexts::EmptyState texts = LibraryPageTexts::emptyState(model.filterSet());
        m_emptyTitle->setText(pageText(texts.title));
        m_emptyText->setText(pageText(texts.text));
        m_clearFilters->setVisible(texts.clearFilters);
        QLayout* hints = m_hints->layout();
        clearLayout(*hints);
        // Without a catalogue there are no bindings to read, and recordHint() may also give
        // nothing; the record hint and its dot are then both left out.
        const std::optional<std::string> key
            = model.catalog() ? LibraryPageTexts::recordHint(RecordScreen::caption("Record", model.catalog()->bindings()))
                            : std::nullopt;
        if (key) {
            hints->addWidget(libraryLabel(pageText(*key), ZephylTheme::font(12), ZephylTheme::faint(), m_hints));
            hints->addWidget(libraryLabel(QStringLiteral("·"), ZephylTheme::font(12), ZephylTheme::faint(), m_hints));
        }
        hints->addWidget(libraryLabel(QStringLiteral("Takes in Unfiled can be moved here"), ZephylTheme::font(12),
            ZephylTheme::faint(), m_hints));
        // Both views are emptied, so neither holds on to cards for takes that are no longer shown.
        m_grid->setTakes({});
        showList({});
        return;
    }
    m_grid->setVisible(model.grid());
    m_list->setVisible(!model.grid());
    if (model.grid()) {
        m_grid->setTakes(shown);
        // The view that is hidden is emptied, so only one of the two keeps widgets for the takes.
        showList({});
        return;
    }
    m_grid->setTakes({});
    showList(shown);
}

// Order matters: the takes, the upload paths and the cleared heights have to be in place before
// setKeys(), because the list's callbacks read them.
void LibraryBrowse::showList(std::shared_ptr<const ShownTakes> shown)
{
    // A null pointer, which rebuildTakes() passes to empty the list, becomes an empty set, so the
    // callbacks can follow m_listTakes without a test.
    m_listTakes = shown ? std::move(shown) : std::make_shared<ShownTakes>();
    m_listJobPaths.clear();
    // The uploads may have changed since the last call, and with them the heights of the rows they
    // hang under. The height of a plain row in m_listRowHeight does not depend on them and is
    // kept.
    m_listHeights.clear();
    for (const UploadJob& job : m_model->uploads())
        m_listJobPaths.insert(job.path);
    // The function returns references into the takes, so it shares ownership of them; the paths
    // stay valid for as long as the function is held, even after m_listTakes has moved on to
    // another set.
    m_list->setKeys(m_listTakes->size(),
        [takes = m_listTakes](std::size_t index) -> const std::string& { return takes->takes[index]->path; });
}

} // namespace ostrel
