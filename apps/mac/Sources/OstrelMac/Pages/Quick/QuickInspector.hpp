// The right-hand column of the quick page: the Bubble tab (the count-down switch, the bubble's
// memory per layout and its corner) and the Look tab (the bubble's shape, size, outline and
// sliders, and the microphone's noise reduction with its test), then the controller's bubble and
// capture notes and what a quick take does. Every control writes to the controller or is a studio
// control that does; the column keeps only its tab and reads the rest again on every refresh.
// Main thread.
#pragma once

#include "Controllers/WindowStudio.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace ostrel {

class BubbleController;
class BubbleCornerPad;
class BubbleLookSliders;
class BubbleShapeBar;
class BubbleSizeRow;
class CaptureController;
class InspectorTabs;
class LookController;
class MicMonitorPlayer;
class NoteLine;
class OutlineSwitch;
class StudioChanges;
class SwitchRow;
class WindowRegistry;

class QuickInspector final : public QWidget {
    Q_OBJECT
public:
    enum class QuickTab { bubble, look };

    // The studio's concerns the inspector reaches; they live as long as the studio's change cue,
    // on which it redraws.
    struct Concerns {
        CaptureController& captures;
        BubbleController& bubble;
        LookController& looks;
        const WindowRegistry& windows;
        const StudioChanges& changes;
    };

    QuickInspector(WindowStudio studio, Concerns concerns, std::shared_ptr<MicMonitorPlayer> microphoneTest,
        QWidget* parent = nullptr);
    [[nodiscard]] QuickTab tab() const { return m_tab; }
    void showTab(QuickTab tab);
    void refresh();

    [[nodiscard]] InspectorTabs* tabs() const { return m_tabs; }
    [[nodiscard]] SwitchRow* countdownSwitch() const { return m_countdown; }
    [[nodiscard]] BubbleCornerPad* cornerPad() const { return m_corner; }
    [[nodiscard]] BubbleShapeBar* shapeBar() const { return m_shape; }
    [[nodiscard]] QString captureNoteText() const;

private:
    void buildTab();

    WindowStudio m_studio;
    Concerns m_concerns;
    QPointer<const StudioChanges> m_changes; // none once the studio is gone
    std::shared_ptr<MicMonitorPlayer> m_microphoneTest;
    QuickTab m_tab = QuickTab::bubble;
    InspectorTabs* m_tabs;
    QVBoxLayout* m_sections;
    QWidget* m_tabPage = nullptr;
    SwitchRow* m_countdown = nullptr;
    SwitchRow* m_remember = nullptr;
    BubbleCornerPad* m_corner = nullptr;
    BubbleShapeBar* m_shape = nullptr;
    BubbleSizeRow* m_size = nullptr;
    OutlineSwitch* m_outline = nullptr;
    BubbleLookSliders* m_sliders = nullptr;
    NoteLine* m_bubbleNote;
    NoteLine* m_captureNote;
};

} // namespace ostrel
