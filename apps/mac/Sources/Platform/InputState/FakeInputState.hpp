// Input state for tests: the pointer, the keys held down and the displays are set by the test;
// a missing pointer stands for a system that gives no event.
#pragma once

#include "Platform/InputState/InputState.hpp"

#include <mutex>
#include <set>

namespace ostrel {

class FakeInputState final : public InputState {
public:
    std::optional<PointerState> pointer() override;
    std::vector<bool> keysDown(const std::vector<std::uint32_t>& keysyms) override;
    std::vector<DisplayState> displays() override;

    void setPointer(std::optional<PointerState> pointer);
    void setKeysDown(std::set<std::uint32_t> keysyms);
    void setDisplays(std::vector<DisplayState> displays);
    // How many times the keys were read.
    [[nodiscard]] int keyReads() const;

private:
    mutable std::mutex m_mutex;
    std::optional<PointerState> m_pointer;
    std::set<std::uint32_t> m_keys;
    std::vector<DisplayState> m_displays;
    int m_keyReads = 0;
};

} // namespace ostrel
