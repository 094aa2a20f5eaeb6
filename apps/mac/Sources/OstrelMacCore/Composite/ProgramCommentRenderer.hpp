// Draws the on-program chat card: the platform and author on a header line and the message in up
// to three lines, white on a rounded dark card in the lower left of the canvas, premultiplied
// BGRA. The last card is cached while neither the card nor the canvas size changes, so a card
// left on the program costs one blend per frame. Cairo and Pango lay the text out, in Helvetica
// or the nearest sans-serif face the system has.
//
// render() takes the renderer's own lock (the compositor calls it under its lock); blend() is
// pure. Nothing throws: a card that cannot be drawn blends as nothing.
#pragma once

#include "Composite/ProgramCommentCard.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace ostrel {

class ProgramCommentRenderer {
public:
    struct Frame {
        std::vector<std::uint8_t> bytes; // premultiplied BGRA, width × height × 4
        std::int64_t x = 0;
        std::int64_t y = 0;
        std::int64_t width = 0;
        std::int64_t height = 0;
        bool operator==(const Frame&) const = default;
    };
    struct Key {
        ProgramCommentCard card;
        std::int64_t width = 0;
        std::int64_t height = 0;
        bool operator==(const Key&) const = default;
    };

    // The card laid out for the canvas; from the cache when the card and size are unchanged.
    [[nodiscard]] Frame render(const ProgramCommentCard& card, std::int64_t canvasWidth, std::int64_t canvasHeight);
    // Cache misses so far.
    [[nodiscard]] std::int64_t renders() const;

    // Premultiplied source-over of the card into a BGRA canvas of width × height; nothing when the
    // card does not lie wholly on the canvas or a byte count is off.
    static void blend(const Frame& card, std::vector<std::uint8_t>& canvas, std::int64_t width, std::int64_t height);
    // The card for a canvas, drawn anew.
    [[nodiscard]] static Frame make(const ProgramCommentCard& card, std::int64_t width, std::int64_t height);

private:
    mutable std::mutex m_lock;
    std::optional<Key> m_key;
    std::optional<Frame> m_cached;
    std::int64_t m_renders = 0;
};

} // namespace ostrel
