// What the library page shows while the trash is chosen: the trash items with a restore button
// each, "Empty Trash" (confirmed by the page), and the page's message. Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace ostrel {

class KitButton;
class LibraryPageModel;
class NoteLine;

class LibraryTrashView final : public QWidget {
    Q_OBJECT
public:
    explicit LibraryTrashView(LibraryPageModel& model, QWidget* parent = nullptr);

    [[nodiscard]] KitButton* emptyButton() const { return m_empty; }
    [[nodiscard]] QLabel* emptyNote() const { return m_emptyNote; }
    [[nodiscard]] QWidget* rows() const { return m_rows; }

private:
    void refresh();

    QPointer<LibraryPageModel> m_model;
    KitButton* m_empty = nullptr;
    QLabel* m_emptyNote = nullptr;
    QWidget* m_rows = nullptr;
    NoteLine* m_message = nullptr;
};

} // namespace ostrel
