// While a sequence plays, only the effects of the take under the playhead show: its clicks (with
// their zooms) and its motion presets, all in program time. Pure; any thread.
#pragma once

#include "Takes/ClickEvent.hpp"
#include "Takes/MotionSpec.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace ostrel::TakeSpans {

// A take's half-open program range.
struct Span {
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;
    bool operator==(const Span&) const = default;
};

struct Effects {
    std::vector<ClickEvent> events;
    std::vector<MotionInstance> motion;
    bool operator==(const Effects&) const = default;
};

// With fewer than two spans, everything; otherwise the effects inside the first span that ends
// after `atMs` (the last span once the time is past them all).
[[nodiscard]] Effects effects(const std::vector<ClickEvent>& events, const std::vector<MotionInstance>& motion,
    const std::vector<Span>& spans, std::uint64_t atMs);

} // namespace ostrel::TakeSpans
