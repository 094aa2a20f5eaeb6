// Input on a Wayland desktop, which gives a client no global pointer, buttons or keys, and where
// Xwayland sees only its own clients (its pointer goes stale over Wayland windows, its buttons
// reach it only over X windows). So nothing here asks X11. The buttons come from the pointer
// devices this user may read (EvdevButtons); the pointer's position would come from the desktop's
// screen stream, which does not carry it here, so pointer() gives none and a click recorder hands
// nothing over: a take made here carries no clicks rather than wrong ones. Keys are not read, and
// the displays are not listed.
#pragma once

#include "Platform/InputState/EvdevButtons.hpp"
#include "Platform/InputState/InputState.hpp"

#include <filesystem>

namespace ostrel {

class WaylandInputState final : public InputState {
public:
    // `devices` and `sys` are where /dev and /sys are; tests point them elsewhere.
    explicit WaylandInputState(std::filesystem::path devices = "/dev", std::filesystem::path sys = "/sys");

    std::optional<PointerState> pointer() override;
    std::vector<bool> keysDown(const std::vector<std::uint32_t>& keysyms) override;
    std::vector<DisplayState> displays() override;
    // Opens the readable pointer devices as they are now. True even without one: the reader then
    // sleeps until it is woken, for there is nothing to sample either.
    bool watch(const std::vector<std::uint32_t>& keysyms) override;
    void unwatch() override;
    std::optional<std::vector<InputEvent>> waitForEvents() override;
    void wake() override;

    // The devices read since the last watch().
    [[nodiscard]] std::size_t reading() const { return m_buttons.reading(); }

private:
    std::filesystem::path m_devices;
    std::filesystem::path m_sys;
    EvdevButtons m_buttons;
};

} // namespace ostrel
