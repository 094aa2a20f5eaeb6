// What the editor page has picked while it shows several takes at once: a clip of the timeline and
// a caption line, each remembering the take it belongs to. Same take as in EditSequence: equal
// paths once "." and ".." are resolved. Plain values on the main thread.
#pragma once

#include "Takes/EditSequence.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

struct ClipPick {
    std::optional<std::filesystem::path> take;
    std::string id; // empty: nothing is picked

    [[nodiscard]] static ClipPick none() { return {}; }
    // This pick when it belongs to `focused`, else none().
    [[nodiscard]] ClipPick focused(const std::optional<std::filesystem::path>& focusedTake) const;
    // The picked id when the pick belongs to `forTake`, else "".
    [[nodiscard]] std::string idFor(const std::optional<std::filesystem::path>& forTake) const;

    bool operator==(const ClipPick&) const = default;
};

struct LinePick {
    std::filesystem::path take;
    int line = 0;

    // The pick's take's place in a sequence of several takes (none when it is not in it); else 0
    // when the open take is the pick's, else none.
    [[nodiscard]] std::optional<std::size_t> takeIndex(const std::optional<EditSequence>& sequence,
        const std::optional<std::filesystem::path>& open) const;

    bool operator==(const LinePick&) const = default;
};

} // namespace ostrel
