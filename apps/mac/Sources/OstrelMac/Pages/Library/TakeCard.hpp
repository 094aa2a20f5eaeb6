// One take in the library grid: the thumbnail that opens and plays it, the pick toggle over its
// corner, the title with the shared mark and the captions badge, and the upload status or the
// take's details. Its context menu is the take menu. Built afresh from the model on every change.
// Main thread.
#pragma once

#include "Library/LibraryView.hpp"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QMenu;

namespace ostrel {

class LibraryPageModel;

// The take menu of a card or a list row: Play, Pick/Unpick, Rename…, Move to, Share.
void fillTakeMenu(QMenu& menu, LibraryPageModel& model, const LibraryTake& take);

class TakeCard final : public QWidget {
    Q_OBJECT
public:
    TakeCard(LibraryPageModel& model, LibraryTake take, QWidget* parent = nullptr);

    [[nodiscard]] const LibraryTake& take() const { return m_take; }
    [[nodiscard]] QAbstractButton* thumbnail() const { return m_thumbnail; }
    [[nodiscard]] QAbstractButton* pickToggle() const { return m_pick; }
    [[nodiscard]] QLabel* titleLabel() const { return m_title; }
    [[nodiscard]] QLabel* detailLabel() const { return m_detail; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<LibraryPageModel> m_model;
    LibraryTake m_take;
    QAbstractButton* m_thumbnail = nullptr;
    QAbstractButton* m_pick = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
};

} // namespace ostrel
