// The smart selection: the displays smart following may choose. The stored list is empty for
// every attached display, and otherwise names some but not all of them in attached order. Pure;
// any thread.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace ostrel {

struct SmartScreenChoice {
    struct Saved {
        std::vector<std::uint32_t> ids;
        bool operator==(const Saved&) const = default;
    };
    // The refusal to remove the last display.
    struct NeedsOne {
        bool operator==(const NeedsOne&) const = default;
    };
    std::variant<Saved, NeedsOne> value;
    bool operator==(const SmartScreenChoice&) const = default;
};

namespace SmartScreens {

// Never empty while a display is attached: a list naming only detached displays means all.
[[nodiscard]] std::vector<std::uint32_t> selection(const std::vector<std::uint32_t>& saved,
    const std::vector<std::uint32_t>& attached);
[[nodiscard]] bool included(std::uint32_t id, const std::vector<std::uint32_t>& saved,
    const std::vector<std::uint32_t>& attached);
[[nodiscard]] std::vector<std::uint32_t> stored(const std::vector<std::uint32_t>& selection,
    const std::vector<std::uint32_t>& attached);
[[nodiscard]] SmartScreenChoice toggle(std::uint32_t id, bool on, const std::vector<std::uint32_t>& saved,
    const std::vector<std::uint32_t>& attached);

} // namespace SmartScreens
} // namespace ostrel
