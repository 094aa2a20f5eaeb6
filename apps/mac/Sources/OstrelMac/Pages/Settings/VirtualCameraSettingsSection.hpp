// The "Ostrel Camera" section of the general settings pane: the virtual camera switch, the
// installer's state sentence, the actions that fit that state (install, try again, remove, or a
// spinner while a request runs), and, while frames are delivered, the output's problem line read
// once a second. It drives only the settings model, whose guards hold for every button, and it
// redraws on the studio controller's changes. No system page approves the camera on Linux, so
// "Open System Settings" is never offered. Main thread; nothing throws.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QTimer;

namespace ostrel {

class KitToggle;
class VirtualCameraController;
class VirtualCameraSettings;

class VirtualCameraSettingsSection final : public QWidget {
    Q_OBJECT
public:
    // `outputProblem` gives the output's failure text, empty for none.
    VirtualCameraSettingsSection(VirtualCameraController& camera, VirtualCameraSettings& model, std::function<std::string()> outputProblem,
        QWidget* parent = nullptr);

    void redraw();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildActions();
    void showProblem();

    VirtualCameraController& m_camera;
    VirtualCameraSettings& m_model;
    std::function<std::string()> m_outputProblem;
    KitToggle* m_switch;
    QLabel* m_state;
    QLabel* m_problem;
    QTimer* m_problemTimer;
    QWidget* m_actions;
    int m_shownActions = -1;
};

} // namespace ostrel
