// The window's live program picture with the camera bubble that the presenter moves on it, by
// dragging it or with the arrow keys (Shift for a larger step). Two forms: the large stage
// (`fillsStage`), where only the bubble itself is a handle, and the small preview of the quick
// page, where the whole picture is the drag surface and a held bubble can be pushed past the
// picture's edge. On both, the grip in the bubble's corner resizes it while dragged sideways.
// Where the bubble may go is the bubble geometry's business; the view maps pointer
// positions into canvas pixels and hands the result to the controller.
//
// The picture redraws when the preview shows a frame that differs from the one on screen (looked at
// 30 times a second while the view is shown) and when the controller changes; each new frame is
// scaled once to the view's size in device pixels and kept, so a repaint is a plain copy. The part
// of the picture clear of the rounded corners is an opaque child band, so a new frame is copied
// there without the rounded clip, and nothing beneath it is painted again. Main thread; nothing
// throws.
#pragma once

#include "Composite/Compositor.hpp"
#include "Studio/BubbleSize.hpp"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QPainter;
class QTimer;

namespace ostrel {

class BubbleController;
class DisplayPreview;
class StudioChanges;
class WindowRegistry;

class BubblePicture final : public QWidget {
    Q_OBJECT
public:
    static constexpr int smallMaximumWidth = 920;

    BubblePicture(std::shared_ptr<DisplayPreview> preview, const WindowRegistry& windows, BubbleController& bubble,
        const StudioChanges& studio, bool fillsStage, QWidget* parent = nullptr);

    [[nodiscard]] bool fillsStage() const { return m_fillsStage; }
    // Where the picture area lies in the view: the preview's aspect (16:9 without a frame), fitted.
    [[nodiscard]] QRectF pictureArea() const;
    // The handle over the bubble on the large stage, in the picture area's coordinates.
    [[nodiscard]] std::optional<QRectF> handle() const;
    [[nodiscard]] bool holding() const { return m_holding; }
    // The bubble's resize grip, in the picture area's coordinates; none without a placed bubble or
    // where the bubble is too small for one.
    [[nodiscard]] std::optional<QRectF> resizeHandle() const;
    [[nodiscard]] bool resizing() const { return m_resize.has_value(); }
    // Whether the grip may change the size now: as the size row, not while the window records or
    // goes live (the grip is drawn dimmed then, and a press on it does nothing).
    [[nodiscard]] bool resizable() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return !m_fillsStage; }
    [[nodiscard]] int heightForWidth(int width) const override;

    // One step of a drag that began at `start`, the pointer now at `location` (both in the picture
    // area's coordinates); and its end.
    void dragStep(QPointF start, QPointF location);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Band;

    // A drag of the resize grip: the size it began at, where the pointer went down, the width of
    // the fitted picture and the side the grip is on.
    struct Resize {
        double startSize = 0;
        double startX = 0;
        double viewWidth = 0;
        BubbleSize::GripEdge edge = BubbleSize::GripEdge::right;
        bool resized = false; // some step changed the size, so the release stores it
    };
    [[nodiscard]] std::optional<Resize> resizeAt(QPointF at) const;
    void resizeStep(double x);

    [[nodiscard]] double cornerRadius() const { return m_fillsStage ? 14 : 8; }
    // Puts the band over the picture area, clear of the corners (and of the outline of the small form).
    void placeBand();
    // The view and its band, both painted again.
    void redraw();
    // The backdrop, the picture or the waiting text, in the view's coordinates moved by -origin.
    void drawPicture(QPainter& painter, QPoint origin);
    [[nodiscard]] double aspect() const;
    void watchFrames();
    // The preview's frame scaled to `size`, opaque, made again only when the frame or the size changed.
    const QImage& scaled(const std::shared_ptr<const Compositor::PreviewImage>& image, QSize size);

    std::shared_ptr<DisplayPreview> m_preview;
    QPointer<const WindowRegistry> m_windows;
    QPointer<BubbleController> m_bubble;
    bool m_fillsStage;
    QTimer* m_frames;
    Band* m_band;
    std::int64_t m_seenFrames = -1;
    std::uint64_t m_seenChanges = 0;
    // The frame the view last asked to paint, to tell a new picture from the same one again.
    std::shared_ptr<const Compositor::PreviewImage> m_watched;
    // The words drawn in place of a missing picture, as last drawn.
    std::optional<std::string> m_watchedWords;
    std::shared_ptr<const Compositor::PreviewImage> m_scaledFrom;
    QImage m_scaled;

    std::optional<QPointF> m_pressAt; // where the pointer went down, in the picture area
    std::optional<Resize> m_resize;
    std::optional<QPointF> m_dragStart;
    bool m_dragBegan = false;
    bool m_holding = false;
    double m_grabX = 0;
    double m_grabY = 0;
    std::int64_t m_bubbleWidth = 0;
    std::int64_t m_bubbleHeight = 0;
};

} // namespace ostrel
