// The library section of a studio window: the sidebar beside the main area, which shows the open
// take's pane, the trash, or the browse column, with the bulk bar floating over its bottom while
// takes are picked. The page draws the window's LibraryPageModel, which outlives it; showing the
// page starts the model's refresh and hiding it pauses the player. Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

class QMessageBox;
class QStackedWidget;

namespace ostrel {

class LibraryBrowse;
class LibraryBulkBar;
class LibraryPageModel;
class LibrarySidebar;
class LibraryTrashView;
class LibraryPlayerPane;

class LibraryPage final : public QWidget {
    Q_OBJECT
public:
    explicit LibraryPage(LibraryPageModel& model, QWidget* parent = nullptr);

    [[nodiscard]] LibrarySidebar* sidebar() const { return m_sidebar; }
    [[nodiscard]] LibraryBrowse* browse() const { return m_browse; }
    [[nodiscard]] LibraryTrashView* trashView() const { return m_trash; }
    [[nodiscard]] LibraryBulkBar* bulkBar() const { return m_bulkBar; }
    [[nodiscard]] LibraryPlayerPane* playerPane() const { return m_pane; }
    [[nodiscard]] QWidget* shownArea() const;
    // The Empty Trash confirmation while it is shown, else none.
    [[nodiscard]] QMessageBox* trashConfirmation() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeBulkBar();

    QPointer<LibraryPageModel> m_model;
    LibrarySidebar* m_sidebar = nullptr;
    QStackedWidget* m_main = nullptr;
    LibraryBrowse* m_browse = nullptr;
    LibraryTrashView* m_trash = nullptr;
    LibraryPlayerPane* m_pane = nullptr;
    LibraryBulkBar* m_bulkBar = nullptr;
    QPointer<QMessageBox> m_confirm;
};

} // namespace ostrel
