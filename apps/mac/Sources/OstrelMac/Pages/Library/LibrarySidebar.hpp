// The library page's left column: transcript search, the fixed collections, the folders with the
// field that adds one, the tags of live takes, the trash row and the storage box. It shows the
// page model and sends it intents; choosing a row also closes an open take. Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace ostrel {

class CollectionRow;
class KitButton;
class KitField;
class LibraryPageModel;
class StorageBar;

class LibrarySidebar final : public QWidget {
    Q_OBJECT
public:
    explicit LibrarySidebar(LibraryPageModel& model, QWidget* parent = nullptr);

    // The six swatches, by position mod 6.
    [[nodiscard]] static QColor folderColor(std::size_t position);

    [[nodiscard]] KitField* searchField() const { return m_search; }
    [[nodiscard]] KitField* folderField() const { return m_folderField; }
    [[nodiscard]] KitButton* addFolderButton() const { return m_addFolder; }
    [[nodiscard]] QLabel* storageLine() const { return m_storageLine; }
    [[nodiscard]] QLabel* storageFolder() const { return m_storageFolder; }

private:
    [[nodiscard]] QWidget* buildSearch();
    [[nodiscard]] QVBoxLayout* buildFolders();
    [[nodiscard]] QVBoxLayout* buildStorage();
    void refresh();
    void rebuildRows();

    QPointer<LibraryPageModel> m_model;
    KitField* m_search = nullptr;
    KitButton* m_clearSearch = nullptr;
    QVBoxLayout* m_fixed = nullptr;
    KitButton* m_addFolder = nullptr;
    KitField* m_folderField = nullptr;
    QLabel* m_noFolders = nullptr;
    QWidget* m_folderScroll = nullptr;
    QVBoxLayout* m_folders = nullptr;
    QWidget* m_tagsBlock = nullptr;
    QWidget* m_tagChips = nullptr;
    CollectionRow* m_trashRow = nullptr;
    QVBoxLayout* m_trashSlot = nullptr;
    QLabel* m_storageFolder = nullptr;
    QLabel* m_storageLine = nullptr;
    StorageBar* m_bar = nullptr;
};

} // namespace ostrel
