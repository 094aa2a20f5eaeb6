// The looks page of a studio window: the saved looks (the studio presets of the catalog) to load,
// with the active one named in the top bar where it can be saved over, loaded again, renamed or
// deleted, or the setup in use saved as a new look; beside them the live stage and the studio
// inspector in fold-out groups. Every change goes through the controller, which reports in its
// preset message; the page only reads the catalog to list the looks and keeps the window's source
// board told which look is active. Main thread.
#pragma once

#include "App/PresetRename.hpp"
#include "Pages/Record/LayoutRow.hpp"
#include "Studio/StudioPresetRecord.hpp"
#include "Controllers/WindowStudio.hpp"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QTimer;
class QVBoxLayout;

namespace ostrel {

class BubbleController;
class BubblePicture;
class CaptureController;
class KitButton;
class KitField;
class LookController;
class OutputController;
class PageOpener;
class PaperSegment;
class PresetController;
class StageFrame;
class StatusDot;
class StudioChanges;
class StudioFoldDesk;
class StudioFoldGroup;
class WindowRegistry;

class LooksPage final : public QWidget {
    Q_OBJECT
public:
    // The studio's concerns the page reaches; they live as long as the studio's change cue, on
    // which the page redraws.
    struct Concerns {
        const WindowRegistry& windows;
        BubbleController& bubble;
        LookController& looks;
        OutputController& output;
        const CaptureController& captures;
        PresetController& presets;
        PageOpener& pages;
        StudioFoldDesk& folds;
        const StudioChanges& changes;
    };

    LooksPage(WindowStudio studio, Concerns concerns, std::string windowID, LayoutRow::Desktop desktop = {},
        QWidget* parent = nullptr);

    [[nodiscard]] const StudioPresetList& list() const { return m_list; }
    [[nodiscard]] const PresetRename& rename() const { return m_rename; }
    void refresh();

    // The top bar's actions, as its buttons and field run them.
    void beginRename();
    void commitRename();
    void cancelRename();

    [[nodiscard]] KitButton* addButton() const { return m_add; }
    [[nodiscard]] KitButton* saveAsLook() const { return m_saveAs; }
    [[nodiscard]] KitField* renameField() const { return m_renameField; }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString messageText() const;
    [[nodiscard]] QString emptyText() const;
    // The rows of the list, in list order.
    [[nodiscard]] std::vector<QWidget*> rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void consumeRenameRequest();
    void rebuildRows();
    [[nodiscard]] const StudioPresetRecord* active() const;
    QWidget* buildLooks();
    QWidget* buildTopBar();
    QWidget* buildBarName(QWidget* bar);
    QWidget* buildBarActions(QWidget* bar);
    QWidget* buildCanvas();
    QWidget* buildInspector();

    WindowStudio m_studio;
    Concerns m_concerns;
    QPointer<const StudioChanges> m_changes; // none once the studio is gone
    std::string m_windowID;
    LayoutRow::Desktop m_desktop;
    StudioPresetList m_list;
    PresetRename m_rename;
    std::int64_t m_seenPresetRevision = -1;
    std::string m_seenActiveID;

    KitButton* m_add = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_listContent = nullptr;
    QLabel* m_explanation = nullptr;
    std::vector<QWidget*> m_rows;
    QLabel* m_title = nullptr;
    KitField* m_renameField = nullptr;
    QWidget* m_badge = nullptr;
    QLabel* m_message = nullptr;
    PaperSegment* m_aspect = nullptr;
    KitButton* m_saveAs = nullptr;
    // Rename, Delete, Revert and Save look: shown while a look is active.
    std::vector<KitButton*> m_activeButtons;
    KitButton* m_renameButton = nullptr;
    BubblePicture* m_picture = nullptr;
    StageFrame* m_frame = nullptr;
    StatusDot* m_liveDot = nullptr;
    QLabel* m_liveText = nullptr;
    std::vector<std::pair<StudioFoldGroup*, std::function<QString()>>> m_groups;
    QTimer* m_watch = nullptr;
};

} // namespace ostrel
