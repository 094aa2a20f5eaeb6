// The look a studio preset carries: frame fit, bubble, cursor, system sound, noise reduction,
// output size, frame rate, quality and codec. Every field may be unset, meaning that the preset
// does not say; the background uses `off` for unset. A plain value; any thread.
#pragma once

#include "Composite/CameraBackground.hpp"
#include "Studio/FramePicture.hpp"
#include "Studio/OutputPick.hpp"
#include "Studio/RecordCodec.hpp"
#include "Studio/RecordPace.hpp"
#include "Takes/BubbleShape.hpp"

#include <optional>
#include <string>

namespace ostrel {

struct LookSetup {
    std::optional<FramePicture> frame;
    std::optional<BubbleShape> bubbleShape;
    std::optional<double> bubbleSize; // fraction of the canvas width
    std::optional<bool> bubbleBorder;
    std::optional<std::string> outlineColor; // "#" and six hexadecimal digits
    std::optional<double> outlineWidth;
    CameraBackground background;
    std::optional<bool> showsCursor;
    std::optional<bool> systemAudio;
    std::optional<bool> micNoiseReduction;
    std::optional<OutputPick> output;
    std::optional<RecordRate> rate;
    std::optional<RecordQuality> quality;
    std::optional<RecordCodec> codec;

    // Every field unset and the background off.
    [[nodiscard]] bool isEmpty() const { return *this == LookSetup {}; }
    // The bubble's own fields unset and the background off.
    [[nodiscard]] bool leavesBubbleAlone() const
    {
        return !bubbleShape && !bubbleSize && !bubbleBorder && !outlineColor && !outlineWidth
            && background == CameraBackground {};
    }

    bool operator==(const LookSetup&) const = default;
};

} // namespace ostrel
