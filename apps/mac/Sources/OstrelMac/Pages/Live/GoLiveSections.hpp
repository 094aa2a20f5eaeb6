// Three sections of the go-live page's content column: the program picture with its badge
// ("Bubble · 1080p30"), the statistics card (output size, frame rate, quality, uptime) and the
// pre-flight row (ffmpeg, destinations on, camera frames, picture). They keep no state but
// the program's last picture: each redraw reads the preview, its compositor, the camera feed and
// the page's destinations and clock again. Main thread.
#pragma once

#include "Composite/Compositor.hpp"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QTimer;

namespace ostrel {

class CameraMicFeed;
class DisplayPreview;
class ProgramBadge;
struct StreamPresetRecord;

namespace GoLiveTexts {
// "Bubble · 1080p30".
[[nodiscard]] std::string badgeDetail(const DisplayPreview& preview);
// "1080p30 · Standard", "4K60 · High".
[[nodiscard]] std::string qualityRow(const DisplayPreview& preview);
// "00:01:05"; "00:00:00" without a start or before it.
[[nodiscard]] std::string uptime(std::optional<std::chrono::steady_clock::time_point> since,
    std::chrono::steady_clock::time_point now);

// The pre-flight's destinations check: "2 destinations on" passes; a destination turned on whose
// last test found no server fails it with its state ("2 destinations on · B: Server
// unreachable."); none on fails with "0 destinations on".
struct DestinationsCheck {
    bool passes = false;
    std::string text;
    bool operator==(const DestinationsCheck&) const = default;
};
[[nodiscard]] DestinationsCheck destinationsCheck(const std::vector<StreamPresetRecord>& presets);
} // namespace GoLiveTexts

class GoLiveProgram final : public QWidget {
    Q_OBJECT
public:
    explicit GoLiveProgram(std::shared_ptr<DisplayPreview> preview, QWidget* parent = nullptr);
    void redraw();
    [[nodiscard]] ProgramBadge* badge() const { return m_badge; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return width * 9 / 16; }
    [[nodiscard]] QSize sizeHint() const override { return {640, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The picture drawn last, fitted to the view.
    const QImage& fitted();

    std::shared_ptr<DisplayPreview> m_preview;
    ProgramBadge* m_badge;
    QTimer* m_frames;
    std::shared_ptr<const Compositor::PreviewImage> m_drawn;
    std::shared_ptr<const Compositor::PreviewImage> m_fittedFrom;
    QImage m_fitted;
    // Whether the frame was last drawn as live; none before the first paint.
    std::optional<bool> m_drawnLive;
};

class GoLiveStats final : public QWidget {
    Q_OBJECT
public:
    explicit GoLiveStats(std::shared_ptr<DisplayPreview> preview, QWidget* parent = nullptr);
    void redraw(std::optional<std::chrono::steady_clock::time_point> liveSince, std::chrono::steady_clock::time_point now);
    // The frame rate measured at the program encoder (while live; the chosen rate otherwise) and
    // how often the encoder was started again.
    void setEncoder(std::optional<double> measuredFramesPerSecond, int restarts);
    // The four values as shown: output, frame rate, quality, uptime.
    [[nodiscard]] QStringList values() const;
    // "0 encoder restarts", "1 encoder restart".
    [[nodiscard]] QString restartsText() const;
    // Two by two, the narrowest the tiles stand, whichever way they stand now: a page that laid
    // them out in a row of four can still be made narrower than that row.
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // One row of four where the four figures fit the width, else two by two: again at every width
    // the tiles get, when they come on screen and whenever a figure changed at the same width (the
    // first picture's size, the restarts counted up).
    void fit();
    void place(bool oneRow);

    std::shared_ptr<DisplayPreview> m_preview;
    QGridLayout* m_grid = nullptr;
    QWidget* m_cells[4] = {};
    QWidget* m_lines[3] = {};
    bool m_oneRow = true;
    QLabel* m_values[4];
    QLabel* m_restarts = nullptr;
    std::optional<double> m_measured;
};

class GoLivePreflight final : public QWidget {
    Q_OBJECT
public:
    GoLivePreflight(std::shared_ptr<DisplayPreview> preview, std::shared_ptr<CameraMicFeed> devices,
        QWidget* parent = nullptr);
    void redraw(const std::vector<StreamPresetRecord>& presets);
    // The checks' texts as shown, in order.
    [[nodiscard]] QStringList checks() const;

private:
    std::shared_ptr<DisplayPreview> m_preview;
    std::shared_ptr<CameraMicFeed> m_devices;
    QWidget* m_checks[4];
};

} // namespace ostrel
