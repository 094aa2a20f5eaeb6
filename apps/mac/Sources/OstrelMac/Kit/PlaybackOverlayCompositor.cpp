/*
 * Paints the overlay instruction in force at a program time onto a frame. Both compose and the
 * function from hook end in composeFrame, which looks the instruction up and wraps the frame's
 * bytes in an image. From there draw walks the stack in order and gives each piece to the painter
 * for a track's picture, a still image or a line of text. The instructions sit behind a shared
 * pointer to const, so a hook can outlive the compositor it came from.
 */
#include "Kit/PlaybackOverlayCompositor.hpp"

#include "Kit/CaptionPainter.hpp"
#include "Playback/PictureMotion.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {
namespace {

// Text lines stand 48 units apart by layer, 40 below the top edge on layer 0, in 36-unit type.
constexpr double lineStep = 48;
constexpr double lineTop = 40;
constexpr double lineSize = 36;
constexpr double bandInset = 24;
constexpr double bandHeight = 60;
constexpr double bandBelowBaseline = 16;
constexpr double bandAlpha = 0.45;
constexpr double textLeft = 40;

QTransform qtTransform(const MediaTransform& transform)
{
    return {transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty};
}

const PlayerFrame* frameFor(const OverlayPiece& piece, const std::vector<PlayerLayer>& layers)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. Null, here or
    // when no layer has a usable picture, makes draw go by the piece's kind instead.
    if (!piece.trackID || *piece.trackID < 0)
        return nullptr;
    const auto track = static_cast<std::size_t>(*piece.trackID);
    for (const auto& layer : layers) {
        if (layer.track == track && layer.frame && layer.frame->width > 0 && layer.frame->height > 0)
            return layer.frame;
    }
    return nullptr;
}

// Program seconds to milliseconds within the clip's take, 0 before the clip starts.
std::uint64_t localMs(double programSeconds, std::uint64_t startMs)
{
    if (!std::isfinite(programSeconds))
        return 0;
    const double ms = std::max(std::round(programSeconds * 1000.0), 0.0);
    // The bound is the largest double below 2^64. From there on the result saturates, because
    // casting a double of 2^64 or more to this type is undefined.
    const auto whole = ms >= 18446744073709549568.0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(ms);
    // With startMs 1000, 2.5 seconds gives 1500 and 0.4 seconds gives 0, where the unsigned
    // subtraction would wrap around.
    return whole < startMs ? 0 : whole - startMs;
}

bool isIdentity(const PicturePunch& punch)
{
    // Tiny rounding differences count as no zoom, so they do not bring in a second transform.
    constexpr double tolerance = 0.000001;
    return std::fabs(punch.scaleX - 1) <= tolerance && std::fabs(punch.scaleY - 1) <= tolerance
        && std::fabs(punch.shiftX) <= tolerance && std::fabs(punch.shiftY) <= tolerance;
}

void drawTake(QPainter& painter, const OverlayPiece& piece, const PlayerFrame& source, double programSeconds, QSize canvas)
{
    // The image borrows the source's bytes without a copy, so the source must stay alive until the
    // drawing is done. RGB32 ignores the fourth byte, so the picture is opaque whatever that byte
    // holds.
    const QImage frame(source.bgra.data(), source.width, source.height, static_cast<qsizetype>(source.bytesPerRow),
        QImage::Format_RGB32);
    PictureMotion::Frame look;
    const int width = frame.width();
    const int height = frame.height();
    const bool moves = !piece.clicks.empty() || !piece.motion.empty();
    if (moves)
        look = PictureMotion::frame(piece.clicks, piece.motion, localMs(programSeconds, piece.startMs), width, height);
    const auto place = qtTransform(piece.transform);
    // A take hides every piece below it: the canvas outside its placed picture is black.
    painter.fillRect(QRect(QPoint(0, 0), canvas), Qt::black);
    painter.save();
    painter.setTransform(place);
    // Set under the placement alone, before the zoom is added, so an enlarged picture is cut at
    // the edges of its placed frame instead of spreading over the canvas.
    painter.setClipRect(QRect(0, 0, width, height));
    if (moves && !isIdentity(look.punch) && width > 1 && height > 1) {
        const auto zoom = PictureZoom::affine(look.punch, {0, 0, static_cast<double>(width), static_cast<double>(height)},
            /*yDown=*/true);
        // The left factor applies first: a point is zoomed in the picture's own pixels and then
        // placed on the canvas. The other order would zoom around the wrong point.
        painter.setTransform(QTransform(zoom.scaleX, 0, 0, zoom.scaleY, zoom.tx, zoom.ty) * place);
    }
    // An untransformed picture is copied pixel for pixel and needs no smoothing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !painter.transform().isIdentity());
    painter.drawImage(QPointF(0, 0), frame);
    painter.restore();
    if (!moves)
        return;
    // Captions follow the layer's placement but are not zoomed.
    if (width > 1 && height > 1) {
        painter.save();
        painter.setTransform(place);
        painter.setClipRect(QRect(0, 0, width, height));
        CaptionPainter::paint(painter, look.look.captions, width, height, QSizeF(width, height), Qt::AlignHCenter);
        painter.restore();
    }
    // Painted last, so the shade darkens the captions too, and it covers the canvas beyond the
    // placed picture.
    if (look.look.fade > 0.001) {
        QColor shade(Qt::black);
        shade.setAlphaF(static_cast<float>(std::min(look.look.fade, 1.0)));
        painter.fillRect(QRect(QPoint(0, 0), canvas), shade);
    }
}

bool drawStill(QPainter& painter, const OverlayPiece& piece, QSize canvas)
{
    QImageReader reader(QString::fromStdString(piece.source));
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // Leaves before anything is painted, so the pieces below stay as they are.
    if (image.isNull())
        return false;
    const double width = canvas.width();
    const double height = canvas.height();
    // The fallback when the image or the canvas is at most one pixel wide or high: unscaled, at
    // the lower left corner.
    QRectF target(0, height - image.height(), image.width(), image.height());
    if (image.width() > 1 && image.height() > 1 && width > 1 && height > 1) {
        // The smaller ratio lets the whole image fit. One of 4000 by 3000 on a canvas of 1920 by
        // 1080 has ratios 0.48 and 0.36, so it is shown 1440 by 1080 with its left edge at 240.
        const double scale = std::min(width / image.width(), height / image.height());
        const double shownWidth = image.width() * scale;
        const double shownHeight = image.height() * scale;
        target = QRectF((width - shownWidth) * 0.5, (height - shownHeight) * 0.5, shownWidth, shownHeight);
    }
    painter.fillRect(QRect(QPoint(0, 0), canvas), Qt::black);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
    return true;
}

void drawLine(QPainter& painter, const OverlayPiece& piece, QSize canvas)
{
    // Measured down from the top: layer 0's baseline is 76 below the top edge and its band spans 32
    // to 92; each layer up moves both 48 lower.
    const double baseline = static_cast<double>(piece.layer) * lineStep + lineTop + lineSize;
    if (piece.kind != "text") {
        QColor band(Qt::black);
        band.setAlphaF(static_cast<float>(bandAlpha));
        painter.fillRect(QRectF(bandInset, baseline + bandBelowBaseline - bandHeight, canvas.width() - 2 * bandInset, bandHeight),
            band);
    }
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(ZephylTheme::font(lineSize));
    painter.setPen(Qt::white);
    painter.drawText(QPointF(textLeft, baseline), QString::fromStdString(piece.source));
    painter.restore();
}

} // namespace

// Without an instruction in force the frame stays black.
static void composeFrame(const OverlayInstructions& instructions, double programSeconds, const std::vector<PlayerLayer>& layers,
    PlayerFrame& out)
{
    const auto instruction = OverlayTimeline::at(instructions, programSeconds);
    if (!instruction || out.width <= 0 || out.height <= 0)
        return;
    // Wraps the frame's own memory, so painting writes straight into out and nothing is copied
    // back. The row length is passed because rows may be longer than their pixels.
    QImage canvas(out.bgra.data(), out.width, out.height, static_cast<qsizetype>(out.bytesPerRow), QImage::Format_ARGB32);
    PlaybackOverlayCompositor::draw(*instruction, programSeconds, layers, canvas);
}

PlaybackOverlayCompositor::PlaybackOverlayCompositor(OverlayInstructions instructions)
    : m_instructions(std::make_shared<const OverlayInstructions>(std::move(instructions)))
{
}

void PlaybackOverlayCompositor::draw(const OverlayInstruction& instruction, double programSeconds,
    const std::vector<PlayerLayer>& layers, QImage& canvas)
{
    QPainter painter(&canvas);
    const QSize size = canvas.size();
    for (const auto& piece : instruction.stack()) {
        // A track's picture takes precedence over the piece's kind. An image that cannot be read
        // falls through to the last test, which it does not match, and so paints nothing.
        if (const auto* frame = frameFor(piece, layers)) {
            drawTake(painter, piece, *frame, programSeconds, size);
            continue;
        }
        if (piece.kind == "image" && drawStill(painter, piece, size))
            continue;
        if (piece.kind == "text" || piece.kind == "card" || piece.kind == "overlay")
            drawLine(painter, piece, size);
    }
}

void PlaybackOverlayCompositor::compose(double programSeconds, const std::vector<PlayerLayer>& layers, PlayerFrame& out) const
{
    composeFrame(*m_instructions, programSeconds, layers, out);
}

MediaPlayer::Compositor PlaybackOverlayCompositor::hook() const
{
    // Captures the shared pointer and not this, which keeps the instructions alive for as long as
    // the function exists.
    return [instructions = m_instructions](double programSeconds, const std::vector<PlayerLayer>& layers, PlayerFrame& out) {
        composeFrame(*instructions, programSeconds, layers, out);
    };
}

} // namespace ostrel
