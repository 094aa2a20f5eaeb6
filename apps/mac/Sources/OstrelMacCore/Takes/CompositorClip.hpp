// One layered clip of a multi-take sequence, as the editor document of the owning take keeps it:
// a take's picture and sound, an audio file, an image, a text, a card or an overlay, placed at a
// program time on a layer (higher drawn on top) with an audio gain. parse() throws
// EditorError("damaged") for a missing id, kind, start or duration; a bad layer reads 0 and a bad
// gain 1.0, and a duration of 0 reads as 1, as the constructor stores it.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

struct CompositorClip {
    std::string id;
    std::string kind; // one of kinds; another kind is kept and behaves as a silent picture
    std::int64_t layer = 0;
    std::uint64_t startMs = 0;
    std::uint64_t durationMs = 1; // never below 1
    std::string source;           // a media file's absolute path, or the text of "text", "card" and "overlay"
    double gain = 1.0;

    static constexpr std::array<std::string_view, 6> kinds = {"video", "audio", "image", "text", "card", "overlay"};

    CompositorClip() = default;
    CompositorClip(std::string id, std::string kind, std::int64_t layer, std::uint64_t startMs, std::uint64_t durationMs,
        std::string source, double gain);

    // startMs + durationMs, stopping at the largest value (only a damaged file gets there).
    [[nodiscard]] std::uint64_t endMs() const;
    // startMs <= t < endMs: the end instant belongs to whatever follows.
    [[nodiscard]] bool contains(std::uint64_t timeMs) const;
    [[nodiscard]] bool visible() const { return kind != "audio"; }
    [[nodiscard]] bool audible() const { return kind == "video" || kind == "audio"; }
    // What the program plays the sound of: an audible clip with a gain above 0. A gain of 0, a
    // negative gain and one that is not a number leave it out.
    [[nodiscard]] bool heard() const { return audible() && gain > 0; }

    [[nodiscard]] nlohmann::json json() const;
    [[nodiscard]] static CompositorClip parse(const nlohmann::json& value);

    bool operator==(const CompositorClip&) const = default;
};

} // namespace ostrel
