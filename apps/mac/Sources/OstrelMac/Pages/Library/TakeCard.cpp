/*
 * Shows one take as a picture with a pick square, a title line with its marks, and a detail line.
 * renew() takes in a take, works out its picked state, marks and upload status from the page
 * model, then hands over to showPicture(), which fills the picture, the length badge and the
 * detail line. Clicks and menu choices go to the model as intents and change nothing on the card
 * directly; the card shows their outcome when it is next renewed. The menu is filled by a free
 * function that needs only a model and a take, not a card.
 */
#include "Pages/Library/TakeCard.hpp"

#include "Kit/ElidedLine.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/Paper.hpp"
#include "Kit/TakeThumbs.hpp"
#include "Library/LibraryCollection.hpp"
#include "Library/LibraryPageTexts.hpp"
#include "Pages/Library/LibraryLabel.hpp"
#include "Pages/Library/LibraryOffer.hpp"
#include "Pages/Library/LibraryPageModel.hpp"
#include "Pages/PageText.hpp"
#include "Share/UploadQueue.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

constexpr int thumbnailHeight = 140;

// The thumbnail: a dark card with the film mark until the kit's thumbnail cache gives a picture,
// and the signal border while the take is picked.
class Thumbnail final : public QAbstractButton {
public:
    explicit Thumbnail(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedHeight(thumbnailHeight);
        setMinimumWidth(220);
        setCursor(Qt::PointingHandCursor);
    }

    // Repaints only if something differs. Images are compared by cacheKey(), which copies of one
    // QImage share, so no pixels are looked at.
    void show(bool picked, const QImage& image, const QString& length)
    {
        if (picked == m_picked && image.cacheKey() == m_image.cacheKey() && length == m_length)
            return;
        m_picked = picked;
        m_image = image;
        m_length = length;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, QColor(17, 19, 22));
        if (!m_image.isNull()) {
            painter.save();
            painter.setClipPath(shape);
            // The picture is scaled until it covers the card, then centred, and the clip cuts what
            // hangs over. A 1600 x 900 image on a 220 x 140 card becomes 248 x 140 and is drawn
            // from x = (220 - 248) / 2 = -14, losing 14 on each side.
            const QSize filled = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(QRect(QPoint((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled),
                m_image);
            painter.restore();
        } else {
            const QRectF mark(width() / 2.0 - 14, height() / 2.0 - 14, 28, 28);
            KitSymbols::draw(painter, KitSymbol::video, mark, 22, ZephylTheme::faint());
        }
        if (!m_length.isEmpty()) {
            const QFont font = ZephylTheme::monoFont(11);
            const int textWidth = QFontMetrics(font).horizontalAdvance(m_length);
            // The badge stands 8 from the left and bottom edges, so on a card 140 high its top is
            // at 112. The extra 12 in width leaves 6 on each side of the centred text.
            const QRectF badge(8, height() - 8 - 20, textWidth + 12, 20);
            QPainterPath back;
            back.addRoundedRect(badge, 5, 5);
            painter.fillPath(back, QColor(12, 13, 15, 217));
            painter.setFont(font);
            painter.setPen(ZephylTheme::text());
            painter.drawText(badge, Qt::AlignCenter, m_length);
        }
        if (m_picked) {
            painter.setPen(QPen(ZephylTheme::signal(), 2));
            // A pen 2 wide reaches 1 to either side of its path. Insetting by 1 keeps the whole
            // border inside the widget, and radius 9 plus that 1 matches the card's corner of 10.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
        }
    }

private:
    bool m_picked = false;
    QImage m_image;
    QString m_length;
};

// The 20-point pick square, inset 8 in a 36-point hit area.
class PickToggle final : public QAbstractButton {
public:
    explicit PickToggle(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
    }

    void show(bool picked)
    {
        if (picked == m_picked)
            return;
        m_picked = picked;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(8, 8, 20, 20);
        QPainterPath shape;
        shape.addRoundedRect(box, 6, 6);
        if (m_picked) {
            painter.fillPath(shape, ZephylTheme::signal());
            KitSymbols::draw(painter, KitSymbol::checkmark, box, 10, ZephylTheme::onSignal());
            return;
        }
        painter.fillPath(shape, QColor(12, 13, 15, 140));
        painter.setPen(QPen(QColor(255, 255, 255, 128), 1));
        // The half-point inset keeps the 1-wide outline within the 20-point square, and its radius
        // shrinks by the same half, from 6 to 5.5.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
    }

private:
    bool m_picked = false;
};

// The states in which a job takes over the card's detail line. A failed job counts too, so the
// failure stays readable; a job in another state leaves the line to the take's own details.
bool isActive(const UploadJob& job)
{
    return job.state == "queued" || job.state == "uploading" || job.state == "failed";
}

} // namespace

// Each action holds its own copy of the take and a guarded pointer to the model, so it depends
// neither on the caller's take nor on the model outliving the menu.
void fillTakeMenu(QMenu& menu, LibraryPageModel& model, const LibraryTake& take)
{
    const QPointer<LibraryPageModel> target(&model);
    menu.addAction(QStringLiteral("Play"), &menu, [target, take] {
        if (target)
            target->openTake(take);
    });
    const auto& picked = model.pickedTakes();
    // The wording is settled while the menu is being filled, but the action itself toggles by
    // path, so it acts on the picked state at the time of the click.
    const bool isPicked = std::find(picked.begin(), picked.end(), take.path) != picked.end();
    menu.addAction(isPicked ? QStringLiteral("Unpick") : QStringLiteral("Pick"), &menu, [target, take] {
        if (target)
            target->togglePick(take.path);
    });
    QAction* rename = menu.addAction(QStringLiteral("Rename…"), &menu, [target, take] {
        if (target)
            target->nameTake(take, /*renaming=*/true);
    });
    offerChange(*rename, model.library());
    QMenu* move = menu.addMenu(QStringLiteral("Move to"));
    // The extra condition passes on whether there is any folder to move to; with none the submenu
    // has no entries.
    offerChange(*move->menuAction(), model.library(), !model.library().folders.empty());
    for (const LibraryFolder& folder : model.library().folders) {
        move->addAction(pageText(LibraryCollections::folderButtonLabel(folder)), &menu, [target, take, folder] {
            if (!target)
                return;
            // moveNamedTake() is given only the folder, so nameTake() has to tell the model which
            // take is meant first. Swapping the two calls would leave the move without this take.
            target->nameTake(take, /*renaming=*/false);
            target->moveNamedTake(folder);
        });
    }
    QAction* share = menu.addAction(QStringLiteral("Share"), &menu, [target, take] {
        if (target)
            target->shareTake(take);
    });
    share->setObjectName(QStringLiteral("shareTake"));
}

TakeCard::TakeCard(LibraryPageModel& model, LibraryTake take, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_take(std::move(take))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::medium);
    m_thumbnail = new Thumbnail(this);
    m_thumbnail->setObjectName(QStringLiteral("takeThumbnail"));
    column->addWidget(m_thumbnail);
    // The toggle is a child of the thumbnail and lies over its top left corner, so a click within
    // those 36 points picks the take and a click elsewhere on the picture opens it.
    m_pick = new PickToggle(m_thumbnail);
    m_pick->setObjectName(QStringLiteral("pickToggle"));
    m_pick->move(0, 0);

    auto* text = new QVBoxLayout;
    text->setSpacing(Space::lines);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(Space::regular);
    m_title = nameLine(ZephylTheme::font(14, ZephylTheme::Weight::semibold), ZephylTheme::text(), this);
    m_title->setObjectName(QStringLiteral("takeTitle"));
    titleRow->addWidget(m_title, 1);
    m_sharedMark = new SymbolView(KitSymbol::pin, 11, ZephylTheme::muted(), ZephylTheme::Weight::semibold, this);
    m_sharedMark->setToolTip(QStringLiteral("Shared"));
    m_sharedMark->setObjectName(QStringLiteral("sharedMark"));
    titleRow->addWidget(m_sharedMark);
    m_captions = libraryLabel(QStringLiteral("CC"), ZephylTheme::font(9, ZephylTheme::Weight::bold), ZephylTheme::muted(), this);
    m_captions->setObjectName(QStringLiteral("captionsBadge"));
    m_captions->setToolTip(QStringLiteral("Has captions"));
    m_captions->setContentsMargins(Space::tight, 0, Space::tight, 0);
    m_captions->setFixedHeight(16);
    titleRow->addWidget(m_captions);
    text->addLayout(titleRow);
    m_detail = libraryLabel({}, ZephylTheme::font(12), ZephylTheme::muted(), this);
    m_detail->setObjectName(QStringLiteral("takeDetail"));
    text->addWidget(m_detail);
    column->addLayout(text);

    // Both handlers read m_take at the moment of the click, so a card renewed with another take
    // needs no new connections.
    connect(m_thumbnail, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->openTake(m_take);
    });
    connect(m_pick, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->togglePick(m_take.path);
    });
    // The parameter is taken by value, so m_take is copied for the call and then moved back into
    // place; no line above needs to set texts or marks.
    renew(m_take);
}

// Puts a take on the card, whether it is the first one, the same one with new details or another
// altogether. Everything that depends on the model's state is worked out again; only the picture
// is kept while the path stays the same.
void TakeCard::renew(LibraryTake take)
{
    m_take = std::move(take);
    if (!m_model)
        return;
    LibraryPageModel& model = *m_model;
    // A card asks for its take's picture once; one the cache dropped since stays on it.
    if (m_picturePath != m_take.path) {
        // Cleared first, so the former take's picture and length don't stand under the new title
        // while the new ones are being read.
        m_picture = {};
        m_picturePath = m_take.path;
        // There may be no thumbnail cache, and a picture it already holds is not asked for again;
        // showPicture() below picks that one up at once.
        if (TakeThumbs* thumbs = model.thumbs(); thumbs && !thumbs->info(m_take.path))
            thumbs->load(m_take.path);
    }
    const auto& picked = model.pickedTakes();
    m_picked = std::find(picked.begin(), picked.end(), m_take.path) != picked.end();
    const QString line = pageText(model.takeLine(m_take));
    m_thumbnail->setAccessibleName(QStringLiteral("Play ").append(line));
    m_pick->setAccessibleName((m_picked ? QStringLiteral("Picked ") : QStringLiteral("Pick ")).append(line));
    setName(*m_title, pageText(model.shownTitle(m_take)));
    m_sharedMark->setVisible(model.linked(m_take.path));
    m_captions->setVisible(!m_take.transcript.empty());
    const std::vector<UploadJob> jobs = model.shownJobs(m_take.path);
    // The first active job in the model's order wins. With a finished job followed by one that is
    // uploading, the card shows the upload.
    const auto active = std::find_if(jobs.begin(), jobs.end(), isActive);
    // With no active job the status is emptied, which lets the detail line go back to the take's
    // own details.
    m_status = active != jobs.end() ? std::optional(*active) : std::nullopt;
    showPicture();
}

// Draws from m_picked and m_status as renew() left them, so both have to be set before this is
// called. It asks the cache for what it holds but starts no load.
void TakeCard::showPicture()
{
    if (!m_model)
        return;
    if (TakeThumbs* thumbs = m_model->thumbs()) {
        // A picture dropped from the cache stays on the card; it is read again only when the card
        // is made again.
        if (const TakeThumbs::Info* info = thumbs->info(m_take.path)) {
            m_picture.image = info->image;
            // A duration of 0 gives an empty text, and the thumbnail then paints no badge.
            m_picture.length = info->durationMs > 0 ? pageText(TakeThumbs::length(info->durationMs)) : QString();
        }
        // The date is known before the picture is: the page's order was read from it.
        m_picture.when = TakeThumbs::when(thumbs->date(m_take.path)).toStdString();
    }
    // The two casts hold because the constructor puts exactly these types in the members; both
    // widgets skip the repaint when nothing differs.
    static_cast<Thumbnail*>(m_thumbnail)->show(m_picked, m_picture.image, m_picture.length);
    static_cast<PickToggle*>(m_pick)->show(m_picked);
    if (m_status) {
        const QString status = pageText(UploadQueue::statusLine(*m_status));
        setElidedText(*m_detail, status, Qt::ElideRight);
        // A link that holds is what was done; a failure with no link left is the danger colour.
        const bool failed = m_status->state == "failed" && !UploadQueue::statusIsDone(*m_status);
        setLabelColor(*m_detail, failed ? Paper::danger() : ZephylTheme::noteColor(UploadQueue::statusIsDone(*m_status)));
        // An upload status replaces the details entirely, so the lines below must not run and
        // overwrite its text and colour.
        return;
    }
    setElidedText(*m_detail, pageText(LibraryPageTexts::cardMeta(m_model->library(), m_take, m_picture.when)), Qt::ElideRight);
    setLabelColor(*m_detail, ZephylTheme::muted());
}

void TakeCard::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_model)
        return;
    // Filled anew for each request, so the pick wording and the folder list match the model at
    // that moment. exec() returns only after the menu closes, which is why it can live on the
    // stack.
    QMenu menu;
    fillTakeMenu(menu, *m_model, m_take);
    menu.exec(event->globalPos());
}

} // namespace ostrel
