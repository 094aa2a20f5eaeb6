/*
 * Decides whether a picked window may be shown and supplies the message when it may not. The
 * decision finds the window's owner by id, then compares the owner's name with the hidden names.
 */
#include "Capture/WindowCapture.hpp"

#include "Support/Text.hpp"

namespace ostrel {

std::optional<std::string> status(WindowCapture capture)
{
    switch (capture) {
    case WindowCapture::show:
        return std::nullopt;
    case WindowCapture::gone:
        return "That window is gone.";
    case WindowCapture::hidden:
        return "That app is hidden from capture.";
    }
    // Reached only by a value outside the enumerators; it counts as show.
    return std::nullopt;
}

WindowCapture WindowCaptureDecision::decide(const CaptureChoice::Picture& picture,
    const std::vector<WindowOwner>& windows, const std::vector<std::string>& hidden)
{
    if (picture.kind != CaptureChoice::Picture::Kind::window)
        return WindowCapture::show;
    const WindowOwner* owner = nullptr;
    for (const WindowOwner& candidate : windows) {
        if (candidate.windowID == picture.id) {
            owner = &candidate;
            break;
        }
    }
    // A missing owner must be settled before the name is read below, so a closed window reports
    // gone even if its application is hidden.
    if (!owner)
        return WindowCapture::gone;
    const std::string ownerName = lowercased(trimmed(owner->appName));
    for (const std::string& name : hidden) {
        if (lowercased(trimmed(name)) == ownerName)
            return WindowCapture::hidden;
    }
    return WindowCapture::show;
}

} // namespace ostrel
