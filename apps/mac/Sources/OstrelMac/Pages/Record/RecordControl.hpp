// The record button with its elapsed clock and one-line status, at the end of the source strip
// and in the project page's bottom bar. It decides nothing about recording: its button runs the
// `press` its page hands in, and each redraw reads the controller's note and the compositor afresh
// for the moment the caller's timeline gives. It keeps no timer of its own. Main thread.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QVariantAnimation;

namespace ostrel {

class CaptureController;
class DisplayPreview;
class RecordStatusLine;

// What the page wants the record button to show and do.
struct RecordAction {
    bool recording = false;
    std::optional<int> counting; // the count-down's number; none while none runs
    std::string caption;         // shown in place of "Ready"
    std::function<void()> press;
};

// The round face: the brand ring (turning while recording) round the red dot or the stop square.
class RecordButtonShape final : public QAbstractButton {
    Q_OBJECT
public:
    explicit RecordButtonShape(double side, QWidget* parent = nullptr);
    void show(bool recording, double angle);
    [[nodiscard]] bool recording() const { return m_recording; }
    [[nodiscard]] double angle() const { return m_angle; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;

private:
    double m_side;
    bool m_recording = false;
    double m_angle = 0;
    bool m_hovering = false;
    // 0: the idle dot shows, 1: the stop square; springs between them.
    QVariantAnimation* m_swap;
};

class RecordControl final : public QWidget {
    Q_OBJECT
public:
    RecordControl(std::shared_ptr<DisplayPreview> preview, const CaptureController& captures, QWidget* parent = nullptr);
    void setAction(RecordAction action);
    [[nodiscard]] const RecordAction& action() const { return m_action; }
    // Reads everything afresh for `now` (monotonic, the recording's picture clock).
    void redraw(std::chrono::steady_clock::time_point now);

    [[nodiscard]] QString clockText() const;
    // The whole status line; it is drawn on two lines, and shortened past them, where it is wider
    // than the room its container leaves.
    [[nodiscard]] QString statusText() const;
    // The width with the status line held to the clock's, and the width its row has to spare
    // beside it, which the status line may take beyond the clock's.
    [[nodiscard]] int narrowWidth() const;
    void setStatusRoom(int spare);
    [[nodiscard]] RecordButtonShape* button() const { return m_button; }

private:
    // The status line as wide as the clock and the spare width allow.
    void holdStatus();

    std::shared_ptr<DisplayPreview> m_preview;
    QPointer<const CaptureController> m_captures;
    RecordAction m_action;
    QLabel* m_clock;
    RecordStatusLine* m_status;
    int m_statusSpare = 0;
    RecordButtonShape* m_button;
};

} // namespace ostrel
