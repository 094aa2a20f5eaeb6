// The compositor of layered edits: for every frame the player asks for, it takes the overlay
// instruction in force and paints its stack, bottom first, onto the black render-size picture:
// take pictures (opaque over the whole canvas) with their click zoom, motion captions and fade;
// still images fitted and centred; text lines, and cards and overlays on their dark band. Still
// images are read with QImageReader under its allocation limit, so a huge or damaged file drops
// only its piece. A piece that cannot be drawn leaves the pieces below it visible.
//
// It runs on the player's threads: QImage and QPainter only, and the instructions are immutable
// and shared.
#pragma once

#include "Platform/Media/MediaPlayer.hpp"
#include "Playback/OverlayInstruction.hpp"

class QImage;

namespace ostrel {

class PlaybackOverlayCompositor {
public:
    explicit PlaybackOverlayCompositor(OverlayInstructions instructions);

    // Paints the frame at `programSeconds` into `out` (render size, black); `layers` carry the
    // pictures of the composition's tracks, found by the pieces' track indices.
    void compose(double programSeconds, const std::vector<PlayerLayer>& layers, PlayerFrame& out) const;
    // The player's hook, sharing these instructions.
    [[nodiscard]] MediaPlayer::Compositor hook() const;

    // One instruction painted onto `canvas` (ARGB32, already black).
    static void draw(const OverlayInstruction& instruction, double programSeconds, const std::vector<PlayerLayer>& layers,
        QImage& canvas);

private:
    std::shared_ptr<const OverlayInstructions> m_instructions;
};

} // namespace ostrel
