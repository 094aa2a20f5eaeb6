// One take in the library grid: the thumbnail that opens and plays it, the pick toggle over its
// corner, the title with the shared mark and the captions badge, and the upload status or the
// take's details. Its context menu is the take menu. Made once while it is in view and changed in
// place as the model or the thumbnail cache changes. Main thread.
#pragma once

#include "Library/LibraryView.hpp"
#include "Share/UploadJob.hpp"

#include <QImage>
#include <QString>

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QAbstractButton;
class QLabel;
class QMenu;

namespace ostrel {

class ElidedLine;
class LibraryPageModel;

// The take menu of a card or a list row: Play, Pick/Unpick, Rename…, Move to, Share.
void fillTakeMenu(QMenu& menu, LibraryPageModel& model, const LibraryTake& take);

class TakeCard final : public QWidget {
    Q_OBJECT
public:
    TakeCard(LibraryPageModel& model, LibraryTake take, QWidget* parent = nullptr);

    // Shows the take's present state in the model; asks the thumbnail cache for the picture of a
    // take the card has not shown before when the cache holds none.
    void renew(LibraryTake take);
    // Shows what the thumbnail cache holds for the take now, asking for nothing.
    void showPicture();

    [[nodiscard]] const LibraryTake& take() const { return m_take; }
    [[nodiscard]] QAbstractButton* thumbnail() const { return m_thumbnail; }
    [[nodiscard]] QAbstractButton* pickToggle() const { return m_pick; }
    [[nodiscard]] ElidedLine* titleLabel() const { return m_title; }
    [[nodiscard]] QLabel* detailLabel() const { return m_detail; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<LibraryPageModel> m_model;
    LibraryTake m_take;
    QAbstractButton* m_thumbnail = nullptr;
    QAbstractButton* m_pick = nullptr;
    ElidedLine* m_title = nullptr;
    QLabel* m_detail = nullptr;
    QWidget* m_sharedMark = nullptr;
    QLabel* m_captions = nullptr;
    bool m_picked = false;
    std::optional<UploadJob> m_status;
    // The last picture, length and date the cache gave for `m_picturePath`, the take asked for.
    struct Picture {
        QImage image;
        QString length;
        std::string when;
    };
    Picture m_picture;
    std::string m_picturePath;
};

} // namespace ostrel
