// The one capture state of the application, shared by every studio window: nothing, a countdown,
// a start under way, a recording, or a finished quick take open for review. Plain values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ostrel {

enum class CaptureKind { quick, project };

[[nodiscard]] std::string_view rawValue(CaptureKind kind);

namespace CapturePhases {

// A start was ordered for `window`; `generation` is the studio controller's counter of start attempts.
struct Starting {
    CaptureKind kind = CaptureKind::quick;
    std::string window;
    std::uint64_t generation = 0;
    bool operator==(const Starting&) const = default;
};

struct Counting {
    CaptureKind kind = CaptureKind::quick;
    int secondsLeft = 3;
    std::uint64_t generation = 0;
    bool operator==(const Counting&) const = default;
};

struct Recording {
    CaptureKind kind = CaptureKind::quick;
    std::filesystem::path movie;
    bool operator==(const Recording&) const = default;
};

struct Review {
    std::filesystem::path movie;
    bool operator==(const Review&) const = default;
};

struct Idle {
    bool operator==(const Idle&) const = default;
};

} // namespace CapturePhases

using CapturePhase = std::variant<CapturePhases::Starting, CapturePhases::Counting, CapturePhases::Recording,
    CapturePhases::Review, CapturePhases::Idle>;

// The kind of a starting, counting or recording phase; none for review and idle.
[[nodiscard]] std::optional<CaptureKind> activeKind(const CapturePhase& phase);

} // namespace ostrel
