#include "BubblePicture.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/BubbleController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Controllers/WindowRegistry.hpp"
#include "Controllers/WindowStudio.hpp"
#include "Studio/BubbleDrag.hpp"
#include "Studio/StudioStage.hpp"
#include "Kit/PreviewPictures.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Platform/VirtualCamera/PixelImage.hpp"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

namespace ostrel {

namespace {

constexpr double wideAspect = 16.0 / 9.0;

// Whether every pixel of the picture is opaque: sixteen pixels at a time are and-ed into four
// vector registers, and a block with a see-through pixel ends the look.
bool isOpaque(const Compositor::PreviewImage& image)
{
    using Lanes = std::uint32_t __attribute__((vector_size(16)));
    constexpr std::uint32_t opaque = 0xFF000000u;
    constexpr std::size_t block = 4096;
    const std::uint8_t* const pixels = image.bgra.data();
    const std::size_t count = image.bgra.size() / 4;
    std::size_t index = 0;
    while (index + 16 <= count) {
        const std::size_t end = std::min(count, index + block) / 16 * 16;
        Lanes all[4] = {{opaque, opaque, opaque, opaque}, {opaque, opaque, opaque, opaque},
            {opaque, opaque, opaque, opaque}, {opaque, opaque, opaque, opaque}};
        for (; index < end; index += 16) {
            for (std::size_t lane = 0; lane < 4; ++lane) {
                Lanes four;
                std::memcpy(&four, pixels + (index + lane * 4) * 4, sizeof four);
                all[lane] &= four;
            }
        }
        const Lanes joined = all[0] & all[1] & all[2] & all[3];
        if (((joined[0] & joined[1] & joined[2] & joined[3]) & opaque) != opaque)
            return false;
    }
    for (; index < count; ++index)
        if (pixels[index * 4 + 3] != 0xFF)
            return false;
    return true;
}

} // namespace

// The picture area clear of the rounded corners, drawn opaque: a new frame is copied there as it is,
// and neither the view's clip nor the page beneath is painted again. It takes no pointer, focus or
// keys; the view beneath does.
class BubblePicture::Band final : public QWidget {
public:
    explicit Band(BubblePicture& picture)
        : QWidget(&picture)
        , m_picture(&picture)
    {
        setObjectName("pictureBand");
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_picture->drawPicture(painter, pos());
    }

private:
    BubblePicture* m_picture;
};

BubblePicture::BubblePicture(std::shared_ptr<DisplayPreview> preview, const WindowRegistry& windows,
    BubbleController& bubble, const StudioChanges& studio, bool fillsStage, QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_windows(&windows)
    , m_bubble(&bubble)
    , m_fillsStage(fillsStage)
    , m_frames(new QTimer(this))
    , m_band(new Band(*this))
{
    setObjectName(fillsStage ? "stagePicture" : "quickPicture");
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(fillsStage ? "Live scene preview" : "Camera bubble");
    setSizePolicy(QSizePolicy::Expanding, fillsStage ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    m_frames->setInterval(33);
    connect(m_frames, &QTimer::timeout, this, &BubblePicture::watchFrames);
    connect(&studio, &StudioChanges::changed, this, &BubblePicture::redraw);
}

void BubblePicture::watchFrames()
{
    if (m_preview->frameCount() == m_seenFrames && m_preview->changeCount() == m_seenChanges)
        return;
    m_seenFrames = m_preview->frameCount();
    m_seenChanges = m_preview->changeCount();
    const auto& image = m_preview->image();
    // Words that replace a missing picture change while there is still no picture.
    const bool reworded = m_preview->missingPicture() != m_watchedWords;
    m_watchedWords = m_preview->missingPicture();
    if (image == m_watched) {
        if (reworded)
            redraw();
        return;
    }
    const bool resized = !image || !m_watched || image->width != m_watched->width || image->height != m_watched->height;
    const bool same = image && m_watched && PreviewPictures::same(*image, *m_watched);
    m_watched = image;
    // The layout only needs asking again when the picture's aspect may have changed.
    if (resized) {
        updateGeometry();
        placeBand();
    }
    if (!same)
        redraw();
}

const QImage& BubblePicture::scaled(const std::shared_ptr<const Compositor::PreviewImage>& image, QSize size)
{
    // Made at the screen's own pixels, so drawing it is a copy with no second scale.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::lround(size.width() * ratio)), static_cast<int>(std::lround(size.height() * ratio)));
    if (image == m_scaledFrom && m_scaled.size() == pixels && m_scaled.devicePixelRatio() == ratio)
        return m_scaled;
    m_scaledFrom = image;
    // The picture of the last frame is drawn over: a new frame of the same size needs no new memory.
    if (m_scaled.size() != pixels || m_scaled.format() != QImage::Format_RGB32)
        m_scaled = QImage(pixels, QImage::Format_RGB32);
    m_scaled.setDevicePixelRatio(ratio);
    const int width = m_scaled.width();
    const int height = m_scaled.height();
    const auto stride = static_cast<std::size_t>(m_scaled.bytesPerLine());
    std::uint8_t* const bits = m_scaled.bits();
    const auto sourceStride = static_cast<std::size_t>(image->width) * 4;
    // Program pictures are opaque as a rule, so a quick look at the frame's own alpha comes first:
    // the scaler's rounding can leave an opaque picture a hair below 255, which is no see-through.
    const bool opaque = isOpaque(*image);
    if (width == image->width && height == image->height) {
        // The view is the picture's own size: a copy, made opaque as it goes when it is.
        if (opaque) {
            PixelImage::copyOpaqueBGRA(image->bgra.data(), sourceStride, bits, stride, width, height);
            return m_scaled;
        }
        for (int y = 0; y < height; ++y)
            std::memcpy(bits + stride * static_cast<std::size_t>(y), image->bgra.data() + sourceStride * static_cast<std::size_t>(y), sourceStride);
    } else if (!PixelImage::scaleBGRA(image->bgra.data(), image->width, image->height, sourceStride, bits, width,
                   height, stride)) {
        m_scaled.fill(Qt::black);
        return m_scaled;
    }
    if (opaque) {
        PixelImage::copyOpaqueBGRA(bits, stride, bits, stride, width, height);
        return m_scaled;
    }
    // Drawn as it would show over the black of the picture area: colour times alpha, then opaque.
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + stride * static_cast<std::size_t>(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = row[x];
            const std::uint32_t alpha = pixel >> 24;
            if (alpha == 0xFF)
                continue;
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
                out |= (((pixel >> shift) & 0xFF) * alpha / 255) << shift;
            row[x] = out;
        }
    }
    return m_scaled;
}

void BubblePicture::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_frames->start();
}

void BubblePicture::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_frames->stop();
}

double BubblePicture::aspect() const
{
    const std::int64_t width = m_preview->frameWidth();
    const std::int64_t height = m_preview->frameHeight();
    if (width < 1 || height < 1)
        return wideAspect;
    return static_cast<double>(width) / static_cast<double>(height);
}

QSize BubblePicture::sizeHint() const
{
    const int width = m_fillsStage ? 960 : 640;
    return {width, static_cast<int>(width / aspect())};
}

int BubblePicture::heightForWidth(int width) const
{
    return static_cast<int>(std::min(width, smallMaximumWidth) / aspect());
}

QRectF BubblePicture::pictureArea() const
{
    if (m_fillsStage)
        return QRectF(rect());
    const double widest = std::min<double>(width(), smallMaximumWidth);
    double areaWidth = widest;
    double areaHeight = areaWidth / aspect();
    if (areaHeight > height()) {
        areaHeight = height();
        areaWidth = areaHeight * aspect();
    }
    return QRectF((width() - areaWidth) / 2, (height() - areaHeight) / 2, areaWidth, areaHeight);
}

std::optional<QRectF> BubblePicture::handle() const
{
    const auto& image = m_preview->image();
    const std::optional<LayoutSlot> slot = m_preview->compositor().placedBubble();
    if (!m_fillsStage || !image || !slot)
        return std::nullopt;
    const QRectF area = pictureArea();
    const auto fitted = StudioStage::fitted(area.width(), area.height(), image->width, image->height);
    if (!fitted)
        return std::nullopt;
    const OutputFrame canvas = m_preview->compositor().canvasSize();
    const auto box = StudioStage::dragHandle(*fitted, canvas.width, canvas.height, *slot);
    if (!box)
        return std::nullopt;
    return QRectF(box->x, box->y, box->width, box->height);
}

std::optional<QRectF> BubblePicture::resizeHandle() const
{
    const auto& image = m_preview->image();
    const Compositor& compositor = m_preview->compositor();
    const std::optional<LayoutSlot> slot = compositor.placedBubble();
    if (!image || !slot || !m_bubble || !m_bubble->placesBubble())
        return std::nullopt;
    const QRectF area = pictureArea();
    const auto fitted = StudioStage::fitted(area.width(), area.height(), image->width, image->height);
    if (!fitted)
        return std::nullopt;
    const OutputFrame canvas = compositor.canvasSize();
    const OutputFrame camera = compositor.cameraExtent();
    const auto box = StudioStage::resizeHandle(*fitted, canvas.width, canvas.height, *slot, m_bubble->bubbleShape(),
        camera.width, camera.height);
    if (!box)
        return std::nullopt;
    return QRectF(box->x, box->y, box->width, box->height);
}

std::optional<BubblePicture::Resize> BubblePicture::resizeAt(QPointF at) const
{
    const auto handle = resizeHandle();
    if (!handle || !handle->contains(at))
        return std::nullopt;
    const Compositor& compositor = m_preview->compositor();
    const auto& image = m_preview->image();
    const std::optional<LayoutSlot> slot = compositor.placedBubble();
    const QRectF area = pictureArea();
    const auto fitted = StudioStage::fitted(area.width(), area.height(), image->width, image->height);
    if (!slot || !fitted)
        return std::nullopt;
    const OutputFrame canvas = compositor.canvasSize();
    const OutputFrame camera = compositor.cameraExtent();
    return Resize {m_bubble->bubbleSize(), at.x(), fitted->width,
        BubbleSize::gripEdge(*slot, m_bubble->bubbleShape(), camera.width, camera.height, canvas.width, canvas.height)};
}

bool BubblePicture::resizable() const
{
    return !isBusy(m_preview->compositor());
}

// The size follows the pointer; camera-bubbles.json is written once, at the release.
void BubblePicture::resizeStep(double x)
{
    if (!m_bubble || !m_resize || !resizable())
        return;
    if (m_bubble->resizeBubble(
            BubbleSize::resized(m_resize->startSize, m_resize->startX, x, m_resize->viewWidth, m_resize->edge)))
        m_resize->resized = true;
}

void BubblePicture::drawPicture(QPainter& painter, QPoint origin)
{
    painter.translate(-origin);
    const QRectF area = pictureArea();
    QRegion backdrop(area.toAlignedRect());
    const std::shared_ptr<const Compositor::PreviewImage>& image = m_preview->image();
    const bool shown = image && image->width > 0 && image->height > 0;
    if (shown) {
        if (const auto fitted = StudioStage::fitted(area.width(), area.height(), image->width, image->height)) {
            const QRect target = QRectF(area.x() + fitted->x, area.y() + fitted->y, fitted->width, fitted->height)
                                     .toAlignedRect()
                                     .intersected(area.toAlignedRect());
            if (!target.isEmpty()) {
                painter.drawImage(target.topLeft(), scaled(image, target.size()));
                backdrop -= target;
            }
        }
    }
    // Black only where the picture leaves the area bare, so each pixel is written once.
    for (const QRect& bare : backdrop)
        painter.fillRect(bare, Qt::black);
    if (const auto grip = shown ? resizeHandle() : std::nullopt) {
        // Two short diagonal strokes in the corner, light over the picture with a dark edge.
        const QRectF box = grip->translated(area.topLeft());
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (!resizable())
            painter.setOpacity(0.4);
        painter.setBrush(ZephylTheme::withOpacity(Qt::black, 0.45));
        painter.drawRoundedRect(box, 3, 3);
        painter.setPen(QPen(ZephylTheme::text(), 1.5, Qt::SolidLine, Qt::RoundCap));
        const QRectF inner = box.adjusted(3, 3, -3, -3);
        painter.drawLine(inner.bottomLeft(), inner.topRight());
        painter.drawLine(QPointF(inner.center().x(), inner.bottom()), QPointF(inner.right(), inner.center().y()));
        painter.restore();
    }
    // A screen that is lost or waits for the desktop is said on both forms; the wait for a first
    // frame of a screen that streams on the stage only.
    const std::optional<std::string>& missing = m_preview->missingPicture();
    if (!shown && (m_fillsStage || missing)) {
        painter.setPen(ZephylTheme::dim());
        painter.setFont(ZephylTheme::font(16));
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
            QString::fromStdString(missing.value_or("Waiting for a frame")));
    }
    painter.translate(origin);
}

void BubblePicture::redraw()
{
    // The band is opaque, so the view's own update leaves it alone.
    update();
    m_band->update();
}

void BubblePicture::placeBand()
{
    // Inside the area by the corner radius above and below, and clear of the small form's outline
    // at the sides; whole pixels only, so the band's edges never cut an edge pixel of the area.
    const QRectF area = pictureArea();
    const double radius = cornerRadius();
    const double side = m_fillsStage ? 0 : 2;
    const int left = static_cast<int>(std::ceil(area.left() + side));
    const int right = static_cast<int>(std::floor(area.right() - side));
    const int top = static_cast<int>(std::ceil(area.top() + radius));
    const int bottom = static_cast<int>(std::floor(area.bottom() - radius));
    if (right - left < 1 || bottom - top < 1) {
        m_band->hide();
        return;
    }
    m_band->setGeometry(left, top, right - left, bottom - top);
    m_band->lower();
    m_band->show();
}

void BubblePicture::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBand();
}

void BubblePicture::paintEvent(QPaintEvent*)
{
    // What lies outside the band: the rounded corners and the edges beside them. Only the four
    // corner squares take the rounded clip, each on its own, and the rest a rectangle, so no step
    // of the drawing spans more than a few dozen runs of pixels.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = pictureArea();
    const double radius = cornerRadius();
    const QRect whole = area.toAlignedRect();
    const int side = std::min({static_cast<int>(std::ceil(radius)) + 1, whole.width() / 2, whole.height() / 2});
    const std::array<QRect, 4> corners {QRect(whole.left(), whole.top(), side, side),
        QRect(whole.right() + 1 - side, whole.top(), side, side), QRect(whole.left(), whole.bottom() + 1 - side, side, side),
        QRect(whole.right() + 1 - side, whole.bottom() + 1 - side, side, side)};
    // The band's own pixels are left out too: each part left is then one rectangle of the pixels
    // painted here, which draws as a plain copy.
    QRegion straight(whole);
    for (const QRect& corner : corners)
        straight -= corner;
    if (m_band->isVisible())
        straight -= m_band->geometry();
    for (const QRect& part : straight) {
        painter.save();
        painter.setClipRect(part);
        drawPicture(painter, QPoint());
        painter.restore();
    }
    QPainterPath clip;
    clip.addRoundedRect(area, radius, radius);
    for (const QRect& corner : corners) {
        painter.save();
        painter.setClipPath(clip);
        painter.setClipRect(corner, Qt::IntersectClip);
        drawPicture(painter, QPoint());
        painter.restore();
    }
    if (!m_fillsStage) {
        painter.setPen(QPen(ZephylTheme::line(), ZephylTheme::hairline));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
}

void BubblePicture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const QPointF at = event->position() - pictureArea().topLeft();
    if (auto resize = resizeAt(at)) {
        if (resizable())
            m_resize = resize;
        event->accept();
        return;
    }
    if (m_fillsStage) {
        const auto box = handle();
        if (!box || !box->contains(at))
            return QWidget::mousePressEvent(event);
    }
    m_pressAt = at;
    dragStep(at, at);
    event->accept();
}

void BubblePicture::mouseMoveEvent(QMouseEvent* event)
{
    if (m_resize) {
        resizeStep(event->position().x() - pictureArea().left());
        event->accept();
        return;
    }
    if (!m_pressAt)
        return QWidget::mouseMoveEvent(event);
    dragStep(*m_pressAt, event->position() - pictureArea().topLeft());
    event->accept();
}

void BubblePicture::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_resize) {
        if (std::exchange(m_resize, std::nullopt)->resized && m_bubble)
            m_bubble->storeBubbleSize(SourceBoard::defaultHome());
        event->accept();
        return;
    }
    if (!m_pressAt)
        return QWidget::mouseReleaseEvent(event);
    m_pressAt.reset();
    dragEnded();
    event->accept();
}

void BubblePicture::dragStep(QPointF start, QPointF location)
{
    if (!m_bubble)
        return;
    if (start != m_dragStart) {
        m_dragStart = start;
        m_dragBegan = false;
        m_holding = false;
    }
    const auto studio = m_windows->current();
    if (!studio || !m_bubble->placesBubble())
        return;
    const auto& image = m_preview->image();
    if (!image)
        return;
    const Compositor& compositor = m_preview->compositor();
    OutputFrame canvas = compositor.canvasSize();
    if (canvas.width < 1)
        canvas.width = image->width;
    if (canvas.height < 1)
        canvas.height = image->height;
    const QRectF area = pictureArea();
    const auto picture = BubbleDrag::picturePoint(location.x(), location.y(), area.width(), area.height(), image->width,
        image->height, /*clamp=*/m_holding && m_fillsStage, /*past=*/m_holding && !m_fillsStage);
    const auto point = picture
        ? BubbleDrag::canvasPoint(picture->first, picture->second, image->width, image->height, canvas.width, canvas.height)
        : std::nullopt;
    if (!point) {
        m_dragBegan = true;
        return;
    }
    if (!m_dragBegan) {
        m_dragBegan = true;
        const std::optional<LayoutSlot> slot = compositor.placedBubble();
        if (!slot || !BubbleDrag::contains(point->first, point->second, *slot))
            return;
        m_grabX = point->first - static_cast<double>(slot->x);
        m_grabY = point->second - static_cast<double>(slot->y);
        m_bubbleWidth = slot->width;
        m_bubbleHeight = slot->height;
        m_holding = true;
    }
    if (!m_holding)
        return;
    LayoutSlot box;
    const OutputFrame camera = compositor.cameraExtent();
    if (m_bubble->bubbleShape() == BubbleShape::cutout && camera.width > 0 && camera.height > 0)
        box = BubbleDrag::picture(m_bubbleWidth, m_bubbleHeight, camera.width, camera.height);
    const BubbleLayouts::Point moved = BubbleDrag::corner(point->first - m_grabX, point->second - m_grabY,
        canvas.width, canvas.height, m_bubbleWidth, m_bubbleHeight, m_bubble->bubblePoint(), box.x, box.y, box.width,
        box.height);
    try {
        m_bubble->moveBubble(moved, *studio->preview, m_windows->studioDisplayID(), SourceBoard::defaultHome());
    } catch (const std::exception&) {
        // The controller reports its own failures; a drag goes on.
    }
}

void BubblePicture::dragEnded()
{
    m_dragStart.reset();
    m_dragBegan = false;
    m_holding = false;
}

void BubblePicture::keyPressEvent(QKeyEvent* event)
{
    if (!m_bubble || !m_bubble->placesBubble())
        return QWidget::keyPressEvent(event);
    const double step = event->modifiers() & Qt::ShiftModifier ? BubbleDrag::fastStep : BubbleDrag::step;
    double dx = 0;
    double dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    default: return QWidget::keyPressEvent(event);
    }
    m_bubble->nudgeBubble(dx, dy, SourceBoard::defaultHome());
    event->accept();
}

} // namespace ostrel
