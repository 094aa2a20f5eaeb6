// The compositor's camera bubble: its state, the size and slot of each draw, the camera picture
// prepared with the cutout and background, the mask restarts of a look change, and the picture
// handed to a floating bubble.
#include "Composite/Compositor.hpp"

#include "Composite/BackgroundLibrary.hpp"
#include "Composite/CutoutMath.hpp"
#include "Composite/PersonCutout.hpp"
#include "Platform/PersonSegmentation/PersonSegmenter.hpp"
#include "Studio/BubbleMeasure.hpp"
#include "Studio/BubbleShapeLook.hpp"
#include "Studio/CameraMirrorMath.hpp"
#include "Studio/LayoutMath.hpp"
#include "Studio/OutputSizeMath.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

static bool isBubbleLayout(StudioLayout layout)
{
    return layout == StudioLayout::pip || layout == StudioLayout::smart || layout == StudioLayout::custom;
}

// The finite test comes first because std::clamp passes NaN straight through. For the bubble size,
// 0.9 becomes 0.60, 0.05 becomes 0.12, and NaN becomes the fallback 0.22.
static double clampedOr(double value, double low, double high, double fallback)
{
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

void Compositor::setBubblePoint(double x, double y)
{
    const std::lock_guard lock(m_mutex);
    // Values outside 0 to 1 are allowed: 1.4 is kept, 5 becomes 2, and NaN or infinity becomes 1.
    m_bubbleX = clampedOr(x, -1, 2, 1);
    m_bubbleY = clampedOr(y, -1, 2, 1);
}

void Compositor::setBubbleSize(double size, bool keepsPoints)
{
    const std::lock_guard lock(m_mutex);
    m_bubbleSize = clampedOr(size, 0.12, 0.60, 0.22);
    // A positive point size takes precedence over m_bubbleSize in bubbleGeometryLocked, so it must
    // be cleared for the new fraction to take effect. With keepsPoints the fraction is stored, but
    // the points still decide the span.
    if (!keepsPoints) {
        m_bubblePoints = 0;
        m_bubbleSourcePixels = 0;
    }
}

void Compositor::setBubblePoints(double points, std::int64_t scale, std::int64_t sourcePixels)
{
    const std::lock_guard lock(m_mutex);
    // Zero, negative, NaN or infinite points switch point sizing off, and the fraction in
    // m_bubbleSize applies again.
    if (std::isfinite(points) && points > 0) {
        m_bubblePoints = points;
        m_bubblePixelScale = std::max<std::int64_t>(1, scale);
        m_bubbleSourcePixels = std::max<std::int64_t>(0, sourcePixels);
        return;
    }
    m_bubblePoints = 0;
    m_bubbleSourcePixels = 0;
}

double Compositor::bubblePointSize() const
{
    const std::lock_guard lock(m_mutex);
    return m_bubblePoints;
}

void Compositor::setShapePaint(const BubbleShapeLook::Paint& paint)
{
    const std::lock_guard lock(m_mutex);
    m_shapePaint = BubbleShapeLook::clamp(paint);
}

Compositor::CameraBubble Compositor::cameraBubble() const
{
    const std::lock_guard lock(m_mutex);
    return {m_bubbleShape, m_bubbleSize, m_bubbleX, m_bubbleY, m_shapePaint};
}

void Compositor::setBubbleShape(BubbleShape shape)
{
    const std::lock_guard lock(m_mutex);
    if (shape == m_bubbleShape)
        return;
    // The shape and the look's cutout flag change together under one lock, so no draw sees a
    // cutout shape with the flag still off. The rest of the look is kept.
    CutoutLook look = m_cutout;
    look.cutout = shape == BubbleShape::cutout;
    setCutoutLocked(look, shape);
}

void Compositor::setCutout(const CutoutLook& look)
{
    const std::lock_guard lock(m_mutex);
    setCutoutLocked(look, std::nullopt);
}

CutoutLook Compositor::cutoutLook() const
{
    const std::lock_guard lock(m_mutex);
    return m_cutout;
}

CutoutMask Compositor::cutoutMask() const
{
    const std::lock_guard lock(m_mutex);
    return m_cutoutMask;
}

bool Compositor::segmentationNeededLocked() const
{
    return CameraBackground::needsSegmentation(m_bubbleShape, m_cutout);
}

// Stores a new look, and a new shape if one is given, then restarts the mask when the change calls
// for it. The caller holds m_mutex. Both public setters end here, so the restart rules live in one
// place.
void Compositor::setCutoutLocked(const CutoutLook& look, std::optional<BubbleShape> shape)
{
    const BubbleShape nextShape = shape.value_or(m_bubbleShape);
    // Must be worked out before m_cutout and m_bubbleShape are overwritten, or the comparison
    // below would see the new state twice.
    const bool neededBefore = segmentationNeededLocked();
    const bool neededAfter = CameraBackground::needsSegmentation(nextShape, look);
    // A stored failure describes the old background, so it goes when the background changes and
    // stays when only something like the feather does.
    if (!(look.background == m_cutout.background))
        m_backgroundFailure.clear();
    const bool cutoutChanged = look.cutout != m_cutout.cutout;
    m_cutout = look;
    m_bubbleShape = nextShape;
    // A change of feather alone keeps the current mask. The picture is still rebuilt, because
    // cameraReadyLocked compares the look too.
    if (neededBefore == neededAfter && !cutoutChanged)
        return;
    ++m_segmentationEpoch;
    // The new generation makes the cached picture in cameraReadyLocked stale, even if the camera
    // frame is the same.
    ++m_maskGeneration;
    if (!neededAfter) {
        m_cutoutMask = CutoutMask::plane();
        return;
    }
    if (!m_segmentPeople)
        return;
    // Without a model no mask will ever come, so an absent mask would hide the presenter for good.
    const bool hides = look.cutout && PersonCutout::isAvailable();
    // An absent mask is used only for a cutout with a model available. A replaced or otherwise
    // treated background starts from the plain plane.
    m_cutoutMask = hides ? CutoutMask::absent() : CutoutMask::plane();
}

std::string Compositor::segmentationProblem() const
{
    {
        // The inner scope releases the lock before the availability check, which needs no
        // compositor state.
        const std::lock_guard lock(m_mutex);
        if (!segmentationNeededLocked())
            return "";
    }
    return PersonCutout::isAvailable() ? std::string() : std::string(PersonSegmenter::unavailableNote);
}

void Compositor::setCutoutQuality(CutoutQuality quality)
{
    const std::lock_guard lock(m_mutex);
    m_personQuality = quality;
}

CutoutQuality Compositor::cutoutQuality() const
{
    const std::lock_guard lock(m_mutex);
    return m_personQuality;
}

void Compositor::setSegmentsPeople(bool segments)
{
    const std::lock_guard lock(m_mutex);
    m_segmentPeople = segments;
}

void Compositor::setLayout(StudioLayout layout)
{
    const std::lock_guard lock(m_mutex);
    m_layout = layout;
}

StudioLayout Compositor::layout() const
{
    const std::lock_guard lock(m_mutex);
    return m_layout;
}

void Compositor::setCameraEnabled(bool enabled)
{
    const std::lock_guard lock(m_mutex);
    m_cameraEnabled = enabled;
}

bool Compositor::isCameraEnabled() const
{
    const std::lock_guard lock(m_mutex);
    return m_cameraEnabled;
}

void Compositor::setBubbleHidden(bool hidden)
{
    const std::lock_guard lock(m_mutex);
    m_bubbleHidden = hidden;
}

bool Compositor::isBubbleHidden() const
{
    const std::lock_guard lock(m_mutex);
    return m_bubbleHidden;
}

void Compositor::setCameraMirrored(bool mirrored)
{
    const std::lock_guard lock(m_mutex);
    m_cameraMirrored = mirrored;
}

bool Compositor::isCameraMirrored() const
{
    const std::lock_guard lock(m_mutex);
    return m_cameraMirrored;
}

void Compositor::setFillsFrame(bool fills)
{
    const std::lock_guard lock(m_mutex);
    // Changes only the fit and leaves the crop as it was, whereas setFrame replaces the whole
    // picture setting.
    m_picture.fit = fills ? FrameFit::fill : FrameFit::fit;
}

bool Compositor::isFillingFrame() const
{
    const std::lock_guard lock(m_mutex);
    return m_picture.fit == FrameFit::fill;
}

void Compositor::setFrame(const FramePicture& picture)
{
    const std::lock_guard lock(m_mutex);
    m_picture = picture;
}

FramePicture Compositor::framePicture() const
{
    const std::lock_guard lock(m_mutex);
    return m_picture;
}

std::optional<LayoutSlot> Compositor::placedBubble() const
{
    const std::lock_guard lock(m_mutex);
    return m_bubbleSlot;
}

OutputFrame Compositor::cameraExtent() const
{
    const std::lock_guard lock(m_mutex);
    // Until a camera frame is held the extent is 0 by 0, so callers must not divide by it
    // unchecked.
    if (!m_cameraFrame)
        return {0, 0};
    return {m_cameraFrame->frame->width, m_cameraFrame->frame->height};
}

void Compositor::setProgramComment(const std::optional<ProgramCommentCard>& card)
{
    const std::lock_guard lock(m_mutex);
    m_programComment = card;
}

std::int64_t Compositor::programCommentRenders() const
{
    return m_programCommentRenderer.renders();
}

// Works out the bubble's size and slot for one canvas without storing either. Size comes from the
// fraction, or from a pixel span when a point size is set. The caller holds m_mutex. With no
// camera, or in a layout without a bubble, the slot stays at its default while the size or span is
// still filled in.
Compositor::BubbleGeometry Compositor::bubbleGeometryLocked(std::int64_t canvasWidth, std::int64_t canvasHeight,
    const ProgramFrame* camera) const
{
    BubbleGeometry geometry;
    const bool bubbleLayout = isBubbleLayout(m_layout);
    const bool cutoutBubble = m_bubbleShape == BubbleShape::cutout && camera && bubbleLayout;
    geometry.keepFraction = cutoutBubble;
    geometry.size = m_bubbleSize;
    if (m_bubblePoints <= 0) {
        if (cutoutBubble)
            geometry.size = BubbleShapeLook::cutoutCanvasSize(m_bubbleSize, m_shapePaint.scale, canvasWidth, canvasHeight);
    } else {
        // The paint scale enlarges or shrinks only the cutout; other shapes use 1.0, so a scale
        // left over from a cutout can't resize a circle or rectangle.
        const double shapeScale = m_bubbleShape == BubbleShape::cutout ? m_shapePaint.scale : 1.0;
        geometry.span = BubbleMeasure::spanPixels(m_bubblePoints, std::max<std::int64_t>(1, m_bubblePixelScale),
            shapeScale, canvasWidth, canvasHeight, m_bubbleSourcePixels);
    }
    if (camera && bubbleLayout) {
        geometry.slot = LayoutMath::frames(m_layout, canvasWidth, canvasHeight, camera->width, camera->height, true,
            m_bubbleX, m_bubbleY, geometry.size, m_bubbleShape, geometry.keepFraction, geometry.span, m_shapePaint.radius)
                            .camera;
    }
    return geometry;
}

// Returns the camera picture to draw: null without a frame, the raw frame when no segmentation is
// needed, otherwise a prepared copy that is reused until an input changes. The caller holds
// m_mutex throughout, since the frame reference points into m_cameraFrame.
ProgramFrameRef Compositor::cameraReadyLocked()
{
    if (!m_cameraFrame) {
        m_preparedCamera.reset();
        return nullptr;
    }
    const ProgramFrameRef& frame = m_cameraFrame->frame;
    if (!segmentationNeededLocked())
        return frame;
    // Each input to the preparation is part of this test. A new input needs a matching check here
    // and a matching store below, or draws would go on showing the old picture.
    const bool cached = m_preparedCamera && m_preparedCameraGeneration == m_cameraGeneration
        && m_preparedMaskGeneration == m_maskGeneration && m_preparedFeather == m_cutout.feather
        && m_preparedLook == m_cutout && m_preparedCamera->width == frame->width && m_preparedCamera->height == frame->height;
    if (cached)
        return m_preparedCamera;
    std::optional<std::vector<std::uint8_t>> replacement;
    // A cutout takes precedence over a replacement image, so nothing is decoded for it. The image
    // is decoded at the camera frame's size to match it pixel for pixel. If decoding fails, the
    // problem is recorded and the preparation goes ahead with a null replacement.
    if (!m_cutout.cutout && m_cutout.background.kind() == CameraBackground::Kind::replace) {
        replacement = m_backgrounds->decode(m_cutout.background.imageID(), frame->width, frame->height);
        m_backgroundFailure = replacement ? "" : std::string(BackgroundLibrary::unreadable);
    } else {
        m_backgroundFailure.clear();
    }
    // A fresh frame is made rather than reusing the cached one, because a caller may still hold
    // the earlier reference and its pixels must not change.
    auto prepared = std::make_shared<ProgramFrame>();
    prepared->width = frame->width;
    prepared->height = frame->height;
    prepared->bytes = CutoutMath::prepareBackground(frame->bytes, frame->width, frame->height, m_cutout, m_cutoutMask,
        replacement ? &*replacement : nullptr);
    m_preparedCamera = prepared;
    m_preparedCameraGeneration = m_cameraGeneration;
    m_preparedMaskGeneration = m_maskGeneration;
    m_preparedFeather = m_cutout.feather;
    m_preparedLook = m_cutout;
    return prepared;
}

// Builds a standalone picture from the raw camera frame, not the one prepared by
// cameraReadyLocked. The steps run as mirror, scale, then crop. Returns nothing when there is no
// usable frame, scaling fails or the crop is empty.
std::optional<Compositor::CameraImage> Compositor::copyCameraImage(std::int64_t longEdge, std::int64_t slotWidth,
    std::int64_t slotHeight) const
{
    ProgramFrameRef frame;
    bool mirror = false;
    FramePicture picture;
    BubbleShape shape = BubbleShape::widescreen;
    BubbleShapeLook::Paint paint;
    {
        // Only the settings and a frame reference are taken under the lock; the pixel work below
        // runs without it, so drawing isn't held up.
        const std::lock_guard lock(m_mutex);
        if (m_cameraFrame)
            frame = m_cameraFrame->frame;
        // The full layout is never mirrored here, whatever the setting.
        mirror = m_cameraMirrored && m_layout != StudioLayout::full;
        picture = m_picture;
        shape = m_bubbleShape;
        paint = m_shapePaint;
    }
    if (!frame || frame->width <= 1 || frame->height <= 1)
        return std::nullopt;
    // The frame is shared with other holders, so the edits are made on a copy.
    std::vector<std::uint8_t> bytes = frame->bytes;
    if (mirror) {
        // If the flip gives nothing, the picture goes on unmirrored instead of being dropped.
        if (auto flipped = CameraMirrorMath::flip(bytes, frame->width, frame->height))
            bytes = std::move(*flipped);
    }
    // A long edge below 2 is raised to 2, so a request of 0 or -5 still asks for a real size.
    const OutputFrame size = OutputSizeMath::fit(frame->width, frame->height, std::max<std::int64_t>(2, longEdge));
    if (size.width != frame->width || size.height != frame->height) {
        auto scaled = OutputSizeMath::scale(bytes, frame->width, frame->height, size);
        if (!scaled)
            return std::nullopt;
        bytes = std::move(*scaled);
    }
    const std::int64_t w = size.width;
    const std::int64_t h = size.height;
    // The window is computed from the scaled size, so it is in scaled pixels and has to be applied
    // after scaling.
    const LiveBubble::Sample sample
        = LiveBubble::cameraSample(w, h, slotWidth, slotHeight, picture.fit, picture.crop, shape, paint);
    const FrameWindow& window = sample.window;
    const LiveBubble::Draw draw = sample.draw;
    std::int64_t outWidth = w;
    std::int64_t outHeight = h;
    // With no cut returned, the whole scaled picture is used and the output size stays w by h.
    if (auto cut = LiveBubble::crop(bytes, w, h, window)) {
        if (cut->width < 1 || cut->height < 1)
            return std::nullopt;
        bytes = std::move(cut->bytes);
        outWidth = cut->width;
        outHeight = cut->height;
    }
    CameraImage result;
    result.image.width = static_cast<int>(outWidth);
    result.image.height = static_cast<int>(outHeight);
    result.image.bgra = std::move(bytes);
    result.draw = draw;
    return result;
}

} // namespace ostrel
