// The whole look of a take's picture at one millisecond: the click-zoom punch, moved and
// tightened by active pans; the pan shift in pixels; the speed factor of speed ramps; the fade of
// transitions; and the captions (headlines, lower thirds, callouts, bubble moves) with their
// opacity and boxes. Also the player rate for a chosen speed under a ramp, the caption ink sizes,
// and the "Zoom on this click" rules of the event lists. Pure; the playback surface evaluates it on
// every repaint and a sequence's compositor for every composed frame; any thread.
#pragma once

#include "Playback/PictureZoom.hpp"
#include "Takes/ClickEvent.hpp"
#include "Takes/MotionSpec.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct PictureCaption {
    std::string kind; // "headline", "lower-third", "callout" or "bubble-move"
    std::string text;
    double opacity = 0;
    double x = 0; // box in picture pixels from the top-left; all 0 for headlines and lower thirds
    double y = 0;
    double w = 0;
    double h = 0;

    bool operator==(const PictureCaption&) const = default;
};

struct PictureMotionLook {
    double shiftX = 0; // pixels, summed pans
    double shiftY = 0;
    double rate = 1;   // speed factor
    double fade = 0;   // 0…1 of black over the picture
    std::vector<PictureCaption> captions;
    int width = 0;     // the picture size the look was computed for
    int height = 0;

    [[nodiscard]] static PictureMotionLook plain() { return {}; }
    [[nodiscard]] bool showsOverlay() const { return fade > 0.001 || !captions.empty(); }

    bool operator==(const PictureMotionLook&) const = default;
};

namespace PictureMotion {

struct Frame {
    PicturePunch punch;
    PictureMotionLook look;
    bool operator==(const Frame&) const = default;
};

struct CaptionInk {
    double font = 16;
    double padX = 12;
    double padY = 8;
    bool operator==(const CaptionInk&) const = default;
};

// The look and, for a picture of at least 2 × 2, the punch: the click zoom, or with a pan a crop
// inside it moved by the shift.
[[nodiscard]] Frame frame(const std::vector<ClickEvent>& events, const std::vector<MotionInstance>& motion, std::uint64_t timeMs,
    int width, int height);
[[nodiscard]] PictureMotionLook look(const std::vector<MotionInstance>& motion, std::uint64_t timeMs, int width, int height,
    const std::vector<ClickEvent>& markers);
[[nodiscard]] std::vector<PictureCaption> captions(const std::vector<MotionInstance>& motion, std::uint64_t timeMs, int width,
    int height, const std::vector<ClickEvent>& markers);
// manual × look within 0.25…4; the look rate alone when no speed was chosen (0).
[[nodiscard]] double playingRate(double manual, double look);
// A callout's ink scaled from the picture to the view; 16, 12 and 8 otherwise.
[[nodiscard]] CaptionInk captionInk(std::string_view kind, int sourceWidth, int sourceHeight, double viewWidth, double viewHeight);

} // namespace PictureMotion

namespace ZoomOnClick {

inline constexpr std::string_view label = "Zoom on this click";
// Every kind but "key" offers the action.
[[nodiscard]] bool offered(std::string_view kind);
// It would write: not a key and no zoom yet.
[[nodiscard]] bool writes(const ClickEvent& event);

} // namespace ZoomOnClick
} // namespace ostrel
