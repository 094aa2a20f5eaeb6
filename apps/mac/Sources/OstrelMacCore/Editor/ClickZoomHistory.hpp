// The undo history of the click-zoom and motion changes of the take on screen, as the editor and
// quick pages hold it: the click list as it was before each change and, beside it, what an undo
// must do to the take's motion file. Unbounded; it starts over whenever the take changes. Plain
// values; the pages keep them on the main thread.
#pragma once

#include "Takes/ClickEvent.hpp"
#include "Takes/MotionSpec.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The motion side of one undo step: the motion file's spec before the change, to write back, or
// that the change created the file, to delete.
struct MotionUndo {
    std::optional<MotionSpec> spec;
    bool createdSidecar = false;

    // A change that touched only the click list.
    [[nodiscard]] static MotionUndo clicksOnly() { return {}; }
    [[nodiscard]] bool restoresSpec() const { return createdSidecar || spec.has_value(); }

    bool operator==(const MotionUndo&) const = default;
};

struct ClickZoomHistory {
    std::string path; // the take movie the history belongs to
    std::vector<std::vector<ClickEvent>> stack; // oldest first
    std::vector<MotionUndo> motion;             // one per change, in the same order

    static constexpr std::string_view undoLabel = "Undo zoom";

    [[nodiscard]] static ClickZoomHistory empty() { return {}; }
    [[nodiscard]] bool canUndo() const { return !stack.empty(); }
    // This history for its own take, else an empty one for `takePath`.
    [[nodiscard]] ClickZoomHistory kept(const std::string& takePath) const;
    // Pushes one step, starting over first when the history belonged to another take.
    [[nodiscard]] ClickZoomHistory remembering(const std::vector<ClickEvent>& events, const std::string& takePath,
        const MotionUndo& motionUndo) const;

    struct Popped;
    // Without its last step, and that step's two parts (each none when its list is empty).
    [[nodiscard]] Popped popped() const;

    bool operator==(const ClickZoomHistory&) const = default;
};

struct ClickZoomHistory::Popped {
    ClickZoomHistory history;
    std::optional<std::vector<ClickEvent>> events;
    std::optional<MotionUndo> motion;
};

} // namespace ostrel
