// The floating bar over the library's column while takes are picked: the count, Tag (with its
// field), Move to…, Share, Trash and clearing the picks. Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace ostrel {

class KitButton;
class KitField;
class LibraryPageModel;

class LibraryBulkBar final : public QWidget {
    Q_OBJECT
public:
    explicit LibraryBulkBar(LibraryPageModel& model, QWidget* parent = nullptr);

    [[nodiscard]] QLabel* countLabel() const { return m_count; }
    [[nodiscard]] KitButton* tagButton() const { return m_tag; }
    [[nodiscard]] KitField* tagField() const { return m_tagField; }
    [[nodiscard]] KitButton* tagSelectedButton() const { return m_tagSelected; }
    [[nodiscard]] KitButton* moveButton() const { return m_move; }
    [[nodiscard]] KitButton* trashButton() const { return m_trash; }
    [[nodiscard]] KitButton* clearButton() const { return m_clear; }
    [[nodiscard]] QWidget* tagPopover() const { return m_popover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRow();
    void buildTagPopover();
    void connectActions();
    void refresh();

    QPointer<LibraryPageModel> m_model;
    QLabel* m_count = nullptr;
    KitButton* m_tag = nullptr;
    KitButton* m_move = nullptr;
    KitButton* m_share = nullptr;
    KitButton* m_trash = nullptr;
    KitButton* m_clear = nullptr;
    QWidget* m_popover = nullptr;
    KitField* m_tagField = nullptr;
    KitButton* m_tagSelected = nullptr;
    bool m_closedOverTag = false; // the popover closed under a press on Tag
};

} // namespace ostrel
