/*
 * Picks the capture backend the whole process shares and decides which windows a content filter
 * leaves out. A filter's factory sets its kind and the one id that goes with it. The exclusion
 * questions look at the kind first, so the exclusion sets count for display filters only.
 */
#include "Platform/ScreenCapture/ScreenCapture.hpp"

#include "Platform/ScreenCapture/DesktopSession.hpp"
#include "Platform/ScreenCapture/PortalScreenCapture.hpp"
#include "Platform/ScreenCapture/XcbScreenCapture.hpp"
#include "Platform/UserDefaults/UserDefaults.hpp"

namespace ostrel {

ScreenStreamOutput::~ScreenStreamOutput() = default;

void ScreenStreamOutput::streamIsWaiting(const std::string&) noexcept {}

ScreenStream::~ScreenStream() = default;
ScreenCapture::~ScreenCapture() = default;

ScreenCapture& ScreenCapture::standard()
{
    // Chosen once, at the first use: on Wayland an X11 grab would give black frames.
    static ScreenCapture& capture = []() -> ScreenCapture& {
        // Only the backend for this session is constructed; a session kind that changes later does
        // not alter the choice.
        if (currentDesktopSessionKind() == DesktopSessionKind::wayland) {
            static PortalScreenCapture portal(UserDefaults::standard());
            return portal;
        }
        static XcbScreenCapture x11;
        return x11;
    }();
    return capture;
}

ScreenContentFilter ScreenContentFilter::display(std::uint32_t displayID)
{
    ScreenContentFilter filter;
    filter.kind = Kind::display;
    filter.displayID = displayID;
    return filter;
}

ScreenContentFilter ScreenContentFilter::window(std::uint32_t windowID)
{
    ScreenContentFilter filter;
    filter.kind = Kind::window;
    filter.windowID = windowID;
    return filter;
}

bool ScreenContentFilter::excludesAnything() const
{
    // False for a window filter, although excludes() still turns away every other window there.
    return kind == Kind::display && (!excludedProcessIDs.empty() || !excludedWindowIDs.empty());
}

bool ScreenContentFilter::excludes(std::uint32_t windowID, std::int32_t processID) const
{
    if (kind == Kind::window)
        return windowID != this->windowID;
    if (excludedWindowIDs.count(windowID) != 0)
        return true;
    // Exceptions lift the process rule only: with process 40 kept out, excepted window 7 stays,
    // but not if excludedWindowIDs names it too. A negative process id matches no process.
    return processID >= 0 && excludedProcessIDs.count(processID) != 0 && exceptedWindowIDs.count(windowID) == 0;
}

} // namespace ostrel
