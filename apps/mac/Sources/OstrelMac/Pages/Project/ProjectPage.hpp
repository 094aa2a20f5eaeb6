// The project page of a studio window: the sources of a session that records one file per source
// (screens, windows and cameras as live tiles, microphones and the system sound as level rows),
// the add menu, the session bar with the record button, and the tracks inspector. It records
// nothing itself: the press goes through the controller, which also reads the stored source list
// when a session starts. State lives in ProjectPageModel; the page lays it out and redraws on the
// model's changes, the tiles at most 10 and the level bars 20 times a second in the key window.
// Main thread.
#pragma once

#include "Pages/Project/ProjectPageModel.hpp"
#include "Controllers/WindowStudio.hpp"

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QVBoxLayout;

namespace ostrel {

class ActiveWindowTimer;
class CaptureController;
struct ExtraFeedServices;
class InspectorSection;
class KitButton;
class NoteLine;
class OutputController;
class PageOpener;
class PaperCard;
class ProjectAudioRow;
class ProjectSourceControls;
class ProjectVideoTile;
class RecordControl;
class StudioChanges;
class WindowRegistry;

class ProjectPage final : public QWidget {
    Q_OBJECT
public:
    // The studio's concerns the page reaches; they live as long as the studio's change cue.
    struct Concerns {
        const WindowRegistry& windows;
        CaptureController& captures;
        const OutputController& output;
        PageOpener& pages;
        const StudioChanges& changes;
    };

    ProjectPage(WindowStudio studio, Concerns concerns, std::string windowID, const ExtraFeedServices& feeds,
        QWidget* parent = nullptr);

    [[nodiscard]] ProjectPageModel& model() { return *m_model; }
    [[nodiscard]] KitButton* addButton() const { return m_add; }
    // The add menu as it opens now.
    [[nodiscard]] QMenu* buildAddMenu(QWidget* parent);
    [[nodiscard]] bool showsPlaceholder() const;
    [[nodiscard]] QString sourceNoteText() const;
    [[nodiscard]] QString isoNoteText() const;
    [[nodiscard]] bool showsLockCaption() const;
    [[nodiscard]] QString tracksText() const;
    [[nodiscard]] QString codecText() const;
    [[nodiscard]] QString sessionTitle() const;
    // "V1 Display 1 · Screen": tag, label and detail of each track line, in order.
    [[nodiscard]] std::vector<QString> trackLines() const;
    [[nodiscard]] const std::vector<ProjectVideoTile*>& tiles() const { return m_tiles; }
    [[nodiscard]] const std::vector<ProjectAudioRow*>& rows() const { return m_rows; }
    [[nodiscard]] RecordControl* recordControl() const { return m_record; }
    // Redraws the pictures and levels as the timelines do.
    void redrawTiles();
    void redrawRows();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSources();
    QWidget* buildBottomBar();
    QWidget* buildInspector();
    void refresh();
    void rebuildSources();
    void placeTiles();
    void redrawBar();
    [[nodiscard]] ProjectSourceControls* controlsFor(const ResolvedSource& source);

    WindowStudio m_studio;
    Concerns m_concerns;
    QPointer<const StudioChanges> m_changes; // none once the studio is gone
    ProjectPageModel* m_model;
    std::vector<ResolvedSource> m_shownSources;
    KitButton* m_add = nullptr;
    PaperCard* m_placeholder = nullptr;
    NoteLine* m_sourceNote = nullptr;
    NoteLine* m_isoNote = nullptr;
    QLabel* m_lockCaption = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QVBoxLayout* m_rowStack = nullptr;
    std::vector<ProjectVideoTile*> m_tiles;
    std::vector<ProjectAudioRow*> m_rows;
    int m_columns = 0;
    QLabel* m_tracks = nullptr;
    QLabel* m_codec = nullptr;
    QWidget* m_sessionBar = nullptr;
    QWidget* m_eachSource = nullptr;
    QHBoxLayout* m_stats = nullptr;
    RecordControl* m_record = nullptr;
    QLabel* m_sessionTitle = nullptr;
    InspectorSection* m_trackSection = nullptr;
    std::vector<QWidget*> m_trackLines;
    NoteLine* m_captureNote = nullptr;
    ActiveWindowTimer* m_tileTimeline = nullptr;
    ActiveWindowTimer* m_rowTimeline = nullptr;
    ActiveWindowTimer* m_barTimeline = nullptr;
};

} // namespace ostrel
