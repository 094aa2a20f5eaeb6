// The compositor's camera bubble state: the plain setters and getters the studio's bubble commands
// use. Drawing the bubble from them is the program composition's work.
#include "Composite/Compositor.hpp"

#include "Studio/BubbleLayouts.hpp"
#include "Studio/BubbleSize.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

double bubbleCoordinate(double value)
{
    if (!std::isfinite(value))
        return 1;
    return std::clamp(value, BubbleLayouts::lowest, BubbleLayouts::highest);
}

} // namespace

void Compositor::setBubblePoint(double x, double y)
{
    std::lock_guard lock(m_mutex);
    m_bubbleX = bubbleCoordinate(x);
    m_bubbleY = bubbleCoordinate(y);
}

void Compositor::setBubbleSize(double size, bool keepsPoints)
{
    std::lock_guard lock(m_mutex);
    m_bubbleSize = BubbleSize::clamp(size);
    if (!keepsPoints) {
        m_bubblePoints = 0;
        m_bubbleSourcePixels = 0;
    }
}

void Compositor::setBubblePoints(double points, std::int64_t scale, std::int64_t sourcePixels)
{
    std::lock_guard lock(m_mutex);
    if (!std::isfinite(points) || points <= 0) {
        m_bubblePoints = 0;
        m_bubbleSourcePixels = 0;
        return;
    }
    m_bubblePoints = points;
    m_bubblePixelScale = std::max<std::int64_t>(1, scale);
    m_bubbleSourcePixels = std::max<std::int64_t>(0, sourcePixels);
}

double Compositor::bubblePointSize() const
{
    std::lock_guard lock(m_mutex);
    return m_bubblePoints;
}

void Compositor::setShapePaint(const BubbleShapeLook::Paint& paint)
{
    std::lock_guard lock(m_mutex);
    m_shapePaint = BubbleShapeLook::clamp(paint);
}

Compositor::CameraBubble Compositor::cameraBubble() const
{
    std::lock_guard lock(m_mutex);
    return CameraBubble {m_bubbleShape, m_bubbleSize, m_bubbleX, m_bubbleY, m_shapePaint};
}

void Compositor::setBubbleShape(BubbleShape shape)
{
    std::lock_guard lock(m_mutex);
    if (shape == m_bubbleShape)
        return;
    m_bubbleShape = shape;
    m_cutout.cutout = shape == BubbleShape::cutout;
}

void Compositor::setCutout(const CutoutLook& look)
{
    std::lock_guard lock(m_mutex);
    if (look.background != m_cutout.background)
        m_backgroundFailure.clear();
    m_cutout = look;
}

CutoutLook Compositor::cutoutLook() const
{
    std::lock_guard lock(m_mutex);
    return m_cutout;
}

void Compositor::setBubbleHidden(bool hidden)
{
    std::lock_guard lock(m_mutex);
    m_bubbleHidden = hidden;
}

bool Compositor::isBubbleHidden() const
{
    std::lock_guard lock(m_mutex);
    return m_bubbleHidden;
}

std::optional<LayoutSlot> Compositor::placedBubble() const
{
    std::lock_guard lock(m_mutex);
    return m_bubbleSlot;
}

OutputFrame Compositor::canvasSize() const
{
    std::lock_guard lock(m_mutex);
    return m_canvas;
}

OutputFrame Compositor::cameraExtent() const
{
    std::lock_guard lock(m_mutex);
    if (!m_cameraFrame)
        return {};
    return {m_cameraFrame->width, m_cameraFrame->height};
}

std::string Compositor::backgroundProblem() const
{
    std::lock_guard lock(m_mutex);
    return m_backgroundFailure;
}

} // namespace ostrel
