// The record status chip after the record page's title: READY, the controller's note, SAVING, or
// the running clock of the take on red. A note wider than the bar has room for is set closer and
// a size smaller, and shortened only where even that does not fit. Its clock moves twice a second
// while its window is the key window; the page also redraws it after each change of the
// controller. Main thread.
#pragma once

#include "App/StageReadings.hpp"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

namespace ostrel {

class ActiveWindowTimer;
class CaptureController;
class DisplayPreview;
class ElidedLine;
class PulsingDot;
class StatusDot;
class StudioChanges;

class StatusChip final : public QWidget {
    Q_OBJECT
public:
    StatusChip(std::shared_ptr<DisplayPreview> preview, const CaptureController& captures, const StudioChanges& studio,
        QWidget* parent = nullptr);
    void redraw(std::chrono::steady_clock::time_point now);
    [[nodiscard]] const StageReadings::ChipReading& reading() const { return m_reading; }
    // As drawn: in capitals.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] bool ticking() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The text in the usual face where the chip has room for it, closer and smaller where not.
    void fitText();

    std::shared_ptr<DisplayPreview> m_preview;
    QPointer<const CaptureController> m_captures;
    StageReadings::ChipReading m_reading;
    StatusDot* m_dot;
    PulsingDot* m_pulse;
    ElidedLine* m_text;
    ActiveWindowTimer* m_timeline;
};

} // namespace ostrel
