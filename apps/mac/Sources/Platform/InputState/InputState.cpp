#include "Platform/InputState/InputState.hpp"

#include "Platform/InputState/XcbInputState.hpp"

namespace ostrel {

InputState::~InputState() = default;

bool InputState::watch(const std::vector<std::uint32_t>&)
{
    return false;
}

void InputState::unwatch() {}

std::optional<std::vector<InputEvent>> InputState::waitForEvents()
{
    return std::nullopt;
}

void InputState::wake() {}

std::unique_ptr<InputState> InputState::makeStandard()
{
    return std::make_unique<XcbInputState>();
}

} // namespace ostrel
