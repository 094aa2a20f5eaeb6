/*
 * Builds pieces of the library page from the model's present state: folder chips or a note put
 * into a caller's layout, a status box for one upload job, and small icons painted as paths. The
 * chips and the status box are snapshots that do not follow later changes, so a caller builds them
 * again when the folders, the named take or the job change. Clicks travel the other way, from a
 * button through a guarded pointer into LibraryPageModel, with a copy of the folder or job the
 * button was built for.
 */
#include "Pages/Library/LibraryPieces.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/ShareKitServices.hpp"
#include "Kit/ShareLinkRow.hpp"
#include "Library/LibraryCollection.hpp"
#include "Library/LibraryPageTexts.hpp"
#include "Pages/Library/LibraryLabel.hpp"
#include "Pages/Library/LibraryPageModel.hpp"
#include "Pages/PageText.hpp"
#include "Share/UploadJob.hpp"
#include "Share/UploadQueue.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

namespace ostrel {

namespace {

// An optional that holds an empty string counts as absent, so an empty link gives neither a link
// row nor a Revoke button.
bool present(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

} // namespace

void fillFolderMoves(LibraryPageModel& model, QLayout& chips, QWidget* parent)
{
    clearLayout(chips);
    // The refusal comes before the check for folders, so a library that cannot be edited gives its
    // reason instead of advice to add a folder.
    if (const auto refusal = LibraryPageTexts::editRefusal(model.library())) {
        auto* why = new NoteLine(pageText(*refusal), ZephylTheme::muted(), parent);
        why->setObjectName(QStringLiteral("folderMovesRefused"));
        why->setTextFormat(Qt::PlainText);
        chips.addWidget(why);
        return;
    }
    if (model.library().folders.empty()) {
        auto* none = new NoteLine(QStringLiteral("No folders yet. Plus beside Folders adds one."), ZephylTheme::muted(),
            parent);
        none->setTextFormat(Qt::PlainText);
        chips.addWidget(none);
        return;
    }
    // There may be no take at the naming path. The folder id then stays empty and every chip reads
    // "File in".
    const LibraryTake* named = model.takeAt(model.namingPath());
    const std::string filedIn = named ? named->folderID : std::string();
    const QPointer<LibraryPageModel> target(&model);
    for (const LibraryFolder& folder : model.library().folders) {
        // The test for an empty id keeps an unfiled take from matching a folder whose own id is
        // empty.
        const bool on = !filedIn.empty() && folder.id == filedIn;
        const std::string label = LibraryCollections::folderButtonLabel(folder);
        auto* chip = new KitButton(pageText(std::string(on ? "In " : "File in ").append(label)),
            TagChipStyle {on, 24, 9, 6}, parent);
        chip->setObjectName(QStringLiteral("folderChip"));
        chip->setAccessibleName(pageText(std::string("File in ").append(label)));
        // The folder is copied because the loop variable refers into the model's library, which
        // can change before the click. With the chip as context, the connection ends when the chip
        // is deleted.
        QObject::connect(chip, &QAbstractButton::clicked, chip, [target, folder] {
            if (target)
                target->moveNamedTake(folder);
        });
        chips.addWidget(chip);
    }
}

QWidget* uploadStatus(LibraryPageModel& model, const UploadJob& job, const ShareKitServices& services, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("uploadStatus"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::hair);
    const QString line = pageText(UploadQueue::statusLine(job));
    QLabel* status = libraryLabel(line, ZephylTheme::monoFont(11), ZephylTheme::muted(), box);
    status->setObjectName(QStringLiteral("uploadLine"));
    status->setAccessibleName(line);
    status->setWordWrap(true);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(status);
    if (present(job.shareLink))
        column->addWidget(new ShareLinkRow(pageText(*job.shareLink), services, box));
    // Cancel depends on the state alone and Revoke on the id and link alone, so a job can have
    // either, both or neither. A failed job that still has a video id and a link gets both
    // buttons.
    const bool cancels = job.state == "queued" || job.state == "uploading" || job.state == "failed";
    const bool revokes = present(job.videoId) && present(job.shareLink);
    if (cancels || revokes) {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(Space::regular);
        const OutlineButtonStyle small {26, 6, 12, ZephylTheme::Weight::medium, 12};
        const QPointer<LibraryPageModel> target(&model);
        if (cancels) {
            auto* cancel = new KitButton(QStringLiteral("Cancel"), small, box);
            cancel->setObjectName(QStringLiteral("cancelUpload"));
            cancel->setAccessibleName(QStringLiteral("Cancel upload"));
            // The handler keeps the job as it was when the box was built, since the reference
            // passed in need not outlive this call.
            QObject::connect(cancel, &QAbstractButton::clicked, cancel, [target, job] {
                if (target)
                    target->cancelUpload(job);
            });
            buttons->addWidget(cancel);
        }
        if (revokes) {
            auto* revoke = new KitButton(QStringLiteral("Revoke"), small, box);
            revoke->setObjectName(QStringLiteral("revokeUpload"));
            revoke->setAccessibleName(QStringLiteral("Revoke watch link"));
            QObject::connect(revoke, &QAbstractButton::clicked, revoke, [target, job] {
                if (target)
                    target->revokeUpload(job);
            });
            buttons->addWidget(revoke);
        }
        // The stretch takes the spare width, so the buttons stay at the left at their own size.
        buttons->addStretch(1);
        column->addLayout(buttons);
    }
    return box;
}

QIcon libraryIcon(LibraryGlyph glyph, double size)
{
    // Drawn on a 20-unit grid at twice the size, for sharp edges on dense screens.
    const int side = static_cast<int>(std::ceil(size * 2));
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Path coordinates below are grid units, not pixels. A size of 14 gives a side of 28 pixels
    // and a scale of 1.4, so the 1.6 pen comes out 2.24 pixels wide, or 1.12 points.
    painter.scale(side / 20.0, side / 20.0);
    QPen pen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (glyph) {
    case LibraryGlyph::chevronLeft:
        // The painter holds its own copy of the pen, so a new width counts only after setPen is
        // called again.
        pen.setWidthF(2.2);
        painter.setPen(pen);
        path.moveTo(12.5, 4);
        path.lineTo(6.5, 10);
        path.lineTo(12.5, 16);
        break;
    case LibraryGlyph::folder:
        path.moveTo(2.5, 5);
        path.lineTo(7.5, 5);
        path.lineTo(9.5, 7);
        path.lineTo(17.5, 7);
        path.lineTo(17.5, 16);
        path.lineTo(2.5, 16);
        path.closeSubpath();
        break;
    case LibraryGlyph::copy:
        // The front sheet is a whole outline. The back sheet is only its left and top edges, which
        // leaves the overlap free of crossing lines.
        path.addRoundedRect(QRectF(7, 6.5, 9, 11), 1.5, 1.5);
        path.moveTo(4, 13.5);
        path.lineTo(4, 3.5);
        path.lineTo(12, 3.5);
        break;
    case LibraryGlyph::trash:
        path.moveTo(3.5, 5.5);
        path.lineTo(16.5, 5.5);
        path.moveTo(8, 5.5);
        path.lineTo(8, 3);
        path.lineTo(12, 3);
        path.lineTo(12, 5.5);
        path.moveTo(5, 5.5);
        path.lineTo(6, 17);
        path.lineTo(14, 17);
        path.lineTo(15, 5.5);
        path.moveTo(8.5, 8.5);
        path.lineTo(8.8, 14);
        path.moveTo(11.5, 8.5);
        path.lineTo(11.2, 14);
        break;
    case LibraryGlyph::link:
        pen.setWidthF(2);
        painter.setPen(pen);
        // The two loops span 2 to 11 and 9 to 18, so they overlap by two units like links of a
        // chain.
        path.addRoundedRect(QRectF(2, 7, 9, 6), 3, 3);
        path.addRoundedRect(QRectF(9, 7, 9, 6), 3, 3);
        break;
    }
    painter.drawPath(path);
    painter.end();
    // The ratio is set after painting because a painter opened on a pixmap with ratio 2 would
    // double the scale above. From here on 28 pixels count as 14 points.
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

} // namespace ostrel
