/*
 * Draws the layers of a composition into one BGRA picture, each scaled on its own and copied over
 * those before it. A layer that has no picture, falls wholly outside the output or gets no scaler
 * is left out, and the rest are still drawn.
 */
#include "Platform/Media/MediaPlayer.hpp"

#include "Platform/Media/FFmpegDetail.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ostrel {

MediaPlayer::~MediaPlayer() = default;

// Scale and offset only: the transforms of a composition place upright pictures, so a turn never
// reaches the compositor.
void PlayerCompositing::composeLayers(const std::vector<PlayerLayer>& layers, PlayerFrame& out)
{
    // Drawn in list order; the layer number is not read here, so the list must already run from
    // lowest to highest.
    for (const auto& layer : layers) {
        const auto* frame = layer.frame;
        if (!frame || frame->width <= 0 || frame->height <= 0)
            continue;
        const auto& transform = layer.transform;
        const auto width = static_cast<int>(std::lround(std::fabs(transform.a) * frame->width));
        const auto height = static_cast<int>(std::lround(std::fabs(transform.d) * frame->height));
        const auto left = static_cast<int>(std::lround(transform.tx));
        const auto top = static_cast<int>(std::lround(transform.ty));
        // Tested after rounding: a picture scaled below half a pixel has size 0 and is dropped
        // before a scaler is asked for.
        if (width <= 0 || height <= 0 || left >= out.width || top >= out.height || left + width <= 0 || top + height <= 0)
            continue;
        SwsContext* scaler = sws_getContext(frame->width, frame->height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_BGRA,
            SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            continue;
        std::vector<std::uint8_t> scaled;
        detail::sizeScalerTarget(scaled, static_cast<std::size_t>(width) * height * 4);
        const std::uint8_t* sourcePlanes[4] = {frame->bgra.data(), nullptr, nullptr, nullptr};
        const int sourceStrides[4] = {static_cast<int>(frame->bytesPerRow), 0, 0, 0};
        std::uint8_t* targetPlanes[4] = {scaled.data(), nullptr, nullptr, nullptr};
        const int targetStrides[4] = {width * 4, 0, 0, 0};
        sws_scale(scaler, sourcePlanes, sourceStrides, 0, frame->height, targetPlanes, targetStrides);
        sws_freeContext(scaler);
        // With left −10, width 100 and an output 50 wide, fromX is 0 and toX 50: each row copies
        // 50 pixels, starting 10 into the scaled row.
        const int fromX = std::max(left, 0);
        const int toX = std::min(left + width, out.width);
        for (int y = std::max(top, 0); y < std::min(top + height, out.height); ++y) {
            // Pixels are replaced whole, alpha included; nothing is blended with the layers below.
            std::memcpy(out.bgra.data() + static_cast<std::size_t>(y) * out.bytesPerRow + static_cast<std::size_t>(fromX) * 4,
                scaled.data() + (static_cast<std::size_t>(y - top) * width + (fromX - left)) * 4,
                static_cast<std::size_t>(toX - fromX) * 4);
        }
    }
}

} // namespace ostrel
