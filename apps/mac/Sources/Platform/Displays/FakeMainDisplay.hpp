// A main display whose id the test chooses.
#pragma once

#include "Platform/Displays/MainDisplay.hpp"

#include <atomic>

namespace ostrel {

class FakeMainDisplay final : public MainDisplay {
public:
    explicit FakeMainDisplay(std::uint32_t id = 1) : m_id(id) {}

    [[nodiscard]] std::uint32_t id() const override { return m_id; }
    void setID(std::uint32_t id) { m_id = id; }

private:
    std::atomic<std::uint32_t> m_id;
};

} // namespace ostrel
