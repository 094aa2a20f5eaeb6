/*
 * Passes the event calls on to the button reader and answers the state calls with none, false or
 * empty.
 */
#include "Platform/InputState/WaylandInputState.hpp"

#include <utility>

namespace ostrel {

WaylandInputState::WaylandInputState(std::filesystem::path devices, std::filesystem::path sys)
    : m_devices(std::move(devices))
    , m_sys(std::move(sys))
{
}

std::optional<PointerState> WaylandInputState::pointer()
{
    return std::nullopt;
}

std::vector<bool> WaylandInputState::keysDown(const std::vector<std::uint32_t>& keysyms)
{
    return std::vector<bool>(keysyms.size(), false);
}

std::vector<DisplayState> WaylandInputState::displays()
{
    return {};
}

// The nodes are listed afresh on each call, so a mouse plugged in later is read only after another
// watch(). The keysyms are ignored: no key events come from here.
bool WaylandInputState::watch(const std::vector<std::uint32_t>&)
{
    (void)m_buttons.watch(EvdevPointers::list(m_devices, m_sys));
    return true;
}

void WaylandInputState::unwatch()
{
    m_buttons.unwatch();
}

std::optional<std::vector<InputEvent>> WaylandInputState::waitForEvents()
{
    return m_buttons.wait();
}

void WaylandInputState::wake()
{
    m_buttons.wake();
}

} // namespace ostrel
