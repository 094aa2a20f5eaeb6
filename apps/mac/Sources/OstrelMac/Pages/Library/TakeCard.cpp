#include "Pages/Library/TakeCard.hpp"

#include "Kit/KitSymbols.hpp"
#include "Kit/Paper.hpp"
#include "Kit/TakeThumbs.hpp"
#include "Library/LibraryCollection.hpp"
#include "Library/LibraryPageTexts.hpp"
#include "Pages/Library/LibraryLabel.hpp"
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
    Thumbnail(bool picked, QImage image, QString length, QWidget* parent)
        : QAbstractButton(parent)
        , m_picked(picked)
        , m_image(std::move(image))
        , m_length(std::move(length))
    {
        setFixedHeight(thumbnailHeight);
        setMinimumWidth(220);
        setCursor(Qt::PointingHandCursor);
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
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
        }
    }

private:
    bool m_picked;
    QImage m_image;
    QString m_length;
};

// The 20-point pick square, inset 8 in a 36-point hit area.
class PickToggle final : public QAbstractButton {
public:
    PickToggle(bool picked, QWidget* parent)
        : QAbstractButton(parent)
        , m_picked(picked)
    {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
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
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
    }

private:
    bool m_picked;
};

bool isActive(const UploadJob& job)
{
    return job.state == "queued" || job.state == "uploading" || job.state == "failed";
}

} // namespace

void fillTakeMenu(QMenu& menu, LibraryPageModel& model, const LibraryTake& take)
{
    const QPointer<LibraryPageModel> target(&model);
    menu.addAction(QStringLiteral("Play"), &menu, [target, take] {
        if (target)
            target->openTake(take);
    });
    const auto& picked = model.pickedTakes();
    const bool isPicked = std::find(picked.begin(), picked.end(), take.path) != picked.end();
    menu.addAction(isPicked ? QStringLiteral("Unpick") : QStringLiteral("Pick"), &menu, [target, take] {
        if (target)
            target->togglePick(take.path);
    });
    menu.addAction(QStringLiteral("Rename…"), &menu, [target, take] {
        if (target)
            target->nameTake(take, /*renaming=*/true);
    });
    QMenu* move = menu.addMenu(QStringLiteral("Move to"));
    move->setEnabled(!model.library().folders.empty());
    for (const LibraryFolder& folder : model.library().folders) {
        move->addAction(pageText(LibraryCollections::folderButtonLabel(folder)), &menu, [target, take, folder] {
            if (!target)
                return;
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
    const auto& picked = model.pickedTakes();
    const bool isPicked = std::find(picked.begin(), picked.end(), m_take.path) != picked.end();
    const QString line = pageText(model.takeLine(m_take));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::medium);
    const TakeThumbs::Info* info = nullptr;
    if (TakeThumbs* thumbs = model.thumbs()) {
        info = thumbs->info(m_take.path);
        if (!info)
            thumbs->load(m_take.path);
    }
    const QString length = info && info->durationMs > 0 ? pageText(TakeThumbs::length(info->durationMs)) : QString();
    m_thumbnail = new Thumbnail(isPicked, info ? info->image : QImage(), length, this);
    m_thumbnail->setObjectName(QStringLiteral("takeThumbnail"));
    m_thumbnail->setAccessibleName(QStringLiteral("Play ").append(line));
    column->addWidget(m_thumbnail);
    m_pick = new PickToggle(isPicked, m_thumbnail);
    m_pick->setObjectName(QStringLiteral("pickToggle"));
    m_pick->setAccessibleName((isPicked ? QStringLiteral("Picked ") : QStringLiteral("Pick ")).append(line));
    m_pick->move(0, 0);

    auto* text = new QVBoxLayout;
    text->setSpacing(Space::lines);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(Space::regular);
    m_title = libraryLabel(pageText(model.shownTitle(m_take)), ZephylTheme::font(14, ZephylTheme::Weight::semibold),
        ZephylTheme::text(), this);
    m_title->setObjectName(QStringLiteral("takeTitle"));
    titleRow->addWidget(m_title, 1);
    if (model.linked(m_take.path)) {
        auto* mark = new SymbolView(KitSymbol::pin, 11, ZephylTheme::muted(), ZephylTheme::Weight::semibold, this);
        mark->setToolTip(QStringLiteral("Shared"));
        mark->setObjectName(QStringLiteral("sharedMark"));
        titleRow->addWidget(mark);
    }
    if (!m_take.transcript.empty()) {
        QLabel* badge = libraryLabel(QStringLiteral("CC"), ZephylTheme::font(9, ZephylTheme::Weight::bold),
            ZephylTheme::muted(), this);
        badge->setObjectName(QStringLiteral("captionsBadge"));
        badge->setToolTip(QStringLiteral("Has captions"));
        badge->setContentsMargins(Space::tight, 0, Space::tight, 0);
        badge->setFixedHeight(16);
        titleRow->addWidget(badge);
    }
    text->addLayout(titleRow);

    const std::vector<UploadJob> jobs = model.shownJobs(m_take.path);
    const auto active = std::find_if(jobs.begin(), jobs.end(), isActive);
    if (active != jobs.end()) {
        const QString status = pageText(UploadQueue::statusLine(*active));
        m_detail = libraryLabel(status, ZephylTheme::font(12),
            active->state == "failed" ? Paper::danger() : ZephylTheme::amber(), this);
        m_detail->setToolTip(status);
    } else {
        m_detail = libraryLabel(pageText(LibraryPageTexts::cardMeta(model.library(), m_take,
                          info ? TakeThumbs::when(info->date).toStdString() : std::string())),
            ZephylTheme::font(12), ZephylTheme::muted(), this);
    }
    m_detail->setObjectName(QStringLiteral("takeDetail"));
    text->addWidget(m_detail);
    column->addLayout(text);

    const QPointer<LibraryPageModel> target(&model);
    const LibraryTake shown = m_take;
    connect(m_thumbnail, &QAbstractButton::clicked, this, [target, shown] {
        if (target)
            target->openTake(shown);
    });
    connect(m_pick, &QAbstractButton::clicked, this, [target, shown] {
        if (target)
            target->togglePick(shown.path);
    });
}

void TakeCard::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_model)
        return;
    QMenu menu;
    fillTakeMenu(menu, *m_model, m_take);
    menu.exec(event->globalPos());
}

} // namespace ostrel
