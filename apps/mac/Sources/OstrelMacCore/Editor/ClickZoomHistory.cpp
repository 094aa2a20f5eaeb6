/*
 * Each operation works on a copy and returns it, so a caller must store the result for a change to
 * take effect.
 */
#include "Editor/ClickZoomHistory.hpp"

namespace ostrel {

ClickZoomHistory ClickZoomHistory::kept(const std::string& takePath) const
{
    if (path == takePath)
        return *this;
    ClickZoomHistory fresh;
    fresh.path = takePath;
    return fresh;
}

ClickZoomHistory ClickZoomHistory::remembering(const std::vector<ClickEvent>& events, const std::string& takePath,
    const MotionUndo& motionUndo) const
{
    // Switching takes first means both lists start empty together, and the paired pushes keep them
    // the same length.
    auto next = kept(takePath);
    next.stack.push_back(events);
    next.motion.push_back(motionUndo);
    return next;
}

ClickZoomHistory::Popped ClickZoomHistory::popped() const
{
    Popped result{*this, std::nullopt, std::nullopt};
    // The moves empty entries of the copy in result, not of this history, and each list is checked
    // on its own before back() is called.
    if (!result.history.stack.empty()) {
        result.events = std::move(result.history.stack.back());
        result.history.stack.pop_back();
    }
    if (!result.history.motion.empty()) {
        result.motion = std::move(result.history.motion.back());
        result.history.motion.pop_back();
    }
    return result;
}

} // namespace ostrel
