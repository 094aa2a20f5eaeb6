// The record page of a studio window: the mode bar, the stage (the program picture with the
// draggable bubble, the stage frame and the fit-and-fill switch), the source strip with the record
// control, and the inspector with its Layout, Camera, Output and Prompter tabs. It owns no
// settings: every control reads and writes the window's capture objects, the source board or the
// shared controller. The page rebuilds its readings after each change of the controller and of the
// window's preview or source board, and refreshes the preview's and the camera's frame-rate meters
// four times a second while shown. Main thread.
#pragma once

#include "Pages/Record/LayoutRow.hpp"
#include "Controllers/WindowStudio.hpp"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>

class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace ostrel {

class BubbleController;
class BubblePicture;
class BubbleShapeBar;
class BubbleSizeRow;
class CaptureController;
class CatalogController;
class FitFillOverlay;
class InspectorTabs;
class LookCard;
class LookController;
class NoteLine;
class OutputController;
class OutputSummaryCard;
class PageOpener;
class PrompterController;
class RecordModeBar;
class SourceStrip;
class StageFrame;
class StudioChanges;
class WindowRegistry;

class StudioPreview final : public QWidget {
    Q_OBJECT
public:
    enum class RecordTab { layout, camera, output, prompter };

    // The studio's concerns the page reaches; they live as long as the studio's change cue, on
    // which the page redraws.
    struct Concerns {
        const WindowRegistry& windows;
        BubbleController& bubble;
        LookController& looks;
        OutputController& output;
        CaptureController& captures;
        PrompterController& prompter;
        PageOpener& pages;
        const CatalogController& catalog;
        const StudioChanges& changes;
    };

    StudioPreview(WindowStudio studio, Concerns concerns, std::string windowID, LayoutRow::Desktop desktop = {},
        QWidget* parent = nullptr);

    [[nodiscard]] RecordTab tab() const { return m_tab; }
    void showTab(RecordTab tab);
    // Reads every model again (the page's answer to any change).
    void refresh();
    // One step of the meter refresh: both rates at the wall clock's seconds since 2001.
    void refreshStudioRates();
    [[nodiscard]] bool refreshesRates() const;

    [[nodiscard]] SourceStrip* strip() const { return m_strip; }
    [[nodiscard]] StageFrame* stageFrame() const { return m_frame; }
    [[nodiscard]] RecordModeBar* modeBar() const { return m_modeBar; }
    [[nodiscard]] InspectorTabs* tabs() const { return m_tabs; }
    [[nodiscard]] QWidget* stage() const { return m_stage; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTab();
    void placeOverlays();

    WindowStudio m_studio;
    Concerns m_concerns;
    QPointer<const StudioChanges> m_changes; // none once the studio is gone
    std::string m_windowID;
    LayoutRow::Desktop m_desktop;
    RecordTab m_tab = RecordTab::layout;

    RecordModeBar* m_modeBar;
    QWidget* m_stage;
    BubblePicture* m_picture;
    StageFrame* m_frame;
    FitFillOverlay* m_fitFill;
    SourceStrip* m_strip;
    InspectorTabs* m_tabs;
    QVBoxLayout* m_tabContent;
    QWidget* m_tabPage = nullptr;
    LookCard* m_lookCard = nullptr;
    BubbleShapeBar* m_shapeBar = nullptr;
    BubbleSizeRow* m_sizeRow = nullptr;
    OutputSummaryCard* m_output = nullptr;
    NoteLine* m_audioStatus;
    NoteLine* m_cameraStatus;
    NoteLine* m_microphoneStatus;
    QTimer* m_rates;
    std::uint64_t m_seenPreview = 0;
    std::uint64_t m_seenSources = 0;
    std::uint64_t m_seenDevices = 0;
};

} // namespace ostrel
