// Turns the pointer samples and key presses of one recording into click events: single and double
// clicks, drag starts and ends, keys. Positions are those the caller pushes (pixels of the recorded
// frame); distances are Chebyshev distances in them. One sampler per recording; every operation
// takes the sampler's own lock, so the polling thread and the stop path may call it concurrently.
// Nothing throws.
#pragma once

#include "Takes/ClickEvent.hpp"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel {

class ClickSampler {
public:
    // One pointer sample at `timeMs` of the picture clock; bit j of `buttons` is button j held
    // (left, right, other). `inside` is false for a point outside the captured area.
    void push(std::uint64_t timeMs, std::int32_t x, std::int32_t y, std::uint32_t displayId, std::uint8_t buttons,
        bool inside);
    // A newly pressed key; a blank name is ignored, others are stored trimmed.
    void noteKey(std::uint64_t timeMs, std::string_view name);
    // While the capture is held: buttons held now will end without an event.
    void suspend(std::uint8_t pressed);
    // Releases the buttons still held at their last inside position and returns every event so far.
    [[nodiscard]] std::vector<ClickEvent> finish();

private:
    struct ButtonTrack {
        bool down = false;
        std::uint64_t downMs = 0;
        std::int32_t downX = 0;
        std::int32_t downY = 0;
        std::uint32_t displayId = 0;
        bool dragging = false;
        bool startedOutside = false;
        std::uint64_t lastMs = 0;
        std::int32_t lastX = 0;
        std::int32_t lastY = 0;
        std::optional<std::uint64_t> lastClickMs;
        std::int32_t lastClickX = 0;
        std::int32_t lastClickY = 0;
    };

    void release(std::uint8_t button, std::uint64_t timeMs, std::int32_t x, std::int32_t y, std::uint32_t displayId);
    void produce(std::uint64_t timeMs, std::int32_t x, std::int32_t y, std::uint32_t displayId, std::uint8_t button,
        const char* kind, std::optional<std::string> key = std::nullopt);

    std::mutex m_mutex;
    std::uint64_t m_nextID = 1;
    std::array<ButtonTrack, 3> m_buttons;
    std::vector<ClickEvent> m_events;
};

} // namespace ostrel
