// Noise reduction of the studio microphone and the five-second microphone test ("Hear it"). The
// switch shows the compositor's filter, which is not observable, so the row reads it again four
// times a second while shown, and with it whether a microphone is there (asked of the host each
// time, so "Hear it" follows a microphone that comes or goes); the test is the studio's one shared
// MicMonitorPlayer, which the host hands in (none: the test cannot start). Leaving the screen
// stops a running test. Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QTimer;

namespace ostrel {

class Compositor;
class KitButton;
class LookController;
class MicMonitorPlayer;
class NoteLine;
class SwitchRow;

class MicNoiseReductionRow final : public QWidget {
    Q_OBJECT
public:
    MicNoiseReductionRow(LookController& looks, Compositor& compositor, std::shared_ptr<MicMonitorPlayer> test,
        std::function<bool()> microphoneAvailable, const QString& help, QWidget* parent = nullptr);
    ~MicNoiseReductionRow() override;
    void refresh();
    [[nodiscard]] SwitchRow* noiseSwitch() const { return m_switch; }
    [[nodiscard]] KitButton* hearButton() const { return m_hear; }
    [[nodiscard]] KitButton* stopButton() const { return m_stop; }
    [[nodiscard]] QString problemText() const;
    [[nodiscard]] QString testText() const;

protected:
    // The row looks at the compositor and the test only while it shows.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<LookController> m_looks;
    Compositor& m_compositor;
    std::shared_ptr<MicMonitorPlayer> m_test;
    std::function<bool()> m_microphoneAvailable;
    SwitchRow* m_switch;
    NoteLine* m_problem;
    KitButton* m_hear;
    KitButton* m_stop;
    NoteLine* m_testNote;
    QTimer* m_timeline;
};

} // namespace ostrel
