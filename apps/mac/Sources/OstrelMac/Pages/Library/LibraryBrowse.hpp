// The library page's main column while no take is open and the trash is not chosen: the header
// (collection title, count, length and storage folder, view switch, sort and "More" menus, record
// button), the category and tag filters, the recovery banner, the catalog note, the rename bar,
// the takes as a grid of cards or a list (or the empty state) and the page's message. Main thread.
#pragma once

#include "Pages/Library/ShownTakes.hpp"

#include "Library/LibraryView.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class QHBoxLayout;

namespace ostrel {

class AmberNotice;
class KitButton;
class LazyItems;
class KitField;
class LibraryPageModel;
class NoteLine;
class PaperSegment;
class RecoveryBanner;
class TakeGrid;

class LibraryBrowse final : public QWidget {
    Q_OBJECT
public:
    LibraryBrowse(LibraryPageModel& model, QWidget* parent = nullptr);

    [[nodiscard]] QLabel* title() const { return m_title; }
    [[nodiscard]] QLabel* subtitle() const { return m_subtitle; }
    [[nodiscard]] TakeGrid* grid() const { return m_grid; }
    [[nodiscard]] LazyItems* list() const { return m_list; }
    [[nodiscard]] QWidget* emptyState() const { return m_empty; }
    [[nodiscard]] QLabel* emptyTitle() const { return m_emptyTitle; }
    [[nodiscard]] KitButton* clearFiltersButton() const { return m_clearFilters; }
    [[nodiscard]] KitButton* recordButton() const { return m_record; }
    [[nodiscard]] QWidget* renameBar() const { return m_renameBar; }
    [[nodiscard]] KitField* nameField() const { return m_nameField; }
    [[nodiscard]] NoteLine* messageLine() const { return m_message; }
    [[nodiscard]] QWidget* filterRow() const { return m_filterRow; }
    [[nodiscard]] KitField* categoryField() const { return m_categoryField; }

private:
    [[nodiscard]] QHBoxLayout* buildHeader();
    [[nodiscard]] QWidget* buildFilterRow();
    [[nodiscard]] QScrollArea* buildTakes();
    void refresh();
    void showSubtitle();
    void showThumbnail(const std::string& path);
    void showLengths(const std::vector<std::string>& paths);
    // The replaced move log's notice, made again only when its text changed.
    void showReplacedLog();
    void rebuildFilters();
    void rebuildTakes(const std::shared_ptr<const ShownTakes>& shown);
    void showList(std::shared_ptr<const ShownTakes> shown);
    [[nodiscard]] int listRowHeight(const LibraryTake& take, int width);
    void rebuildFolderChips();
    QWidget* buildEmptyState();
    QWidget* buildRenameBar();
    QWidget* buildListRow(const LibraryTake& take);

    QPointer<LibraryPageModel> m_model;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    PaperSegment* m_viewSwitch = nullptr;
    KitButton* m_sort = nullptr;
    KitButton* m_more = nullptr;
    KitButton* m_record = nullptr;
    QWidget* m_filterRow = nullptr;
    QHBoxLayout* m_filters = nullptr;
    KitField* m_categoryField = nullptr;
    RecoveryBanner* m_banner = nullptr;
    // The replaced move log's notice, made while the model says it (with the text it was made of).
    AmberNotice* m_replacedLog = nullptr;
    std::string m_replacedLogShown;
    NoteLine* m_note = nullptr;
    QWidget* m_renameBar = nullptr;
    KitField* m_nameField = nullptr;
    KitButton* m_rename = nullptr;
    QWidget* m_folderChips = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_takes = nullptr;
    QVBoxLayout* m_takesLayout = nullptr;
    TakeGrid* m_grid = nullptr;
    LazyItems* m_list = nullptr;
    std::shared_ptr<const ShownTakes> m_listTakes = std::make_shared<ShownTakes>();
    // Takes of the list with upload lines under their row (their rows are measured), and the
    // height of a row without.
    std::unordered_set<std::string> m_listJobPaths;
    std::unordered_map<std::string, int> m_listHeights;
    int m_listRowHeight = 0;
    // The header's count of the shown takes.
    std::size_t m_shownCount = 0;
    QTimer* m_subtitleLater = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyText = nullptr;
    KitButton* m_clearFilters = nullptr;
    QWidget* m_hints = nullptr;
    NoteLine* m_message = nullptr;
};

} // namespace ostrel
